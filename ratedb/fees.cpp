/*
 * Reads and writes the fee rows of the three levels (spedition, tarif, zone). Each level has its
 * own table and owner column, and both are derived from the level name and put into the SQL text.
 * Fees keep a per-owner sort value that fixes their order: inserts append at the end, and moving a
 * fee writes two sort values together in one transaction. Readers open the caller's query, walk it
 * and close it before returning.
 */
#include "ratedb/fees.h"

#include "ratedb/rules.h"
#include "ratedb/sql.h"

#include <QStringList>

#include <stdexcept>

namespace tarvio {

namespace {

QString OwnerColumn(const QString &level)
{
    // For example, "zone" gives "zone_id", the column naming the fee's owner.
    return level + QStringLiteral("_id");
}

} // namespace

QString FeeTable(const QString &level)
{
    // The level becomes part of table and column names in the SQL text, so only the three known
    // levels are accepted. Anything else throws before any SQL is built; "zone" gives
    // dbx_zone_has_fee.
    if (level != QLatin1String("spedition") && level != QLatin1String("tarif") && level != QLatin1String("zone"))
        throw std::logic_error("FeeTable: not a fee level");
    return QStringLiteral("dbx_") + level + QStringLiteral("_has_fee");
}

std::vector<TFeeRow> ReadFees(TQuery &query, const QString &level, qint32 ownerID)
{
    // Fees with equal sort values fall back to id order, so the list order never depends on
    // chance.
    query.setSql(QStringLiteral("SELECT id, name, amount, unit, basis FROM ") + FeeTable(level) +
                     QStringLiteral(" WHERE ") + OwnerColumn(level) + QStringLiteral(" = '%d' ORDER BY sort, id;"),
                 {ownerID});
    query.open();
    std::vector<TFeeRow> fees;
    while (!query.eof()) {
        fees.push_back({query.fieldAsInt(QStringLiteral("id")), query.fieldAsString(QStringLiteral("name")),
                        query.fieldAsDouble(QStringLiteral("amount")), query.fieldAsInt(QStringLiteral("unit")),
                        query.fieldAsInt(QStringLiteral("basis"))});
        query.next();
    }
    query.close();
    return fees;
}

std::optional<TFeeRow> ReadFee(TQuery &query, const QString &level, qint32 feeID, TFeeRules *rules)
{
    std::optional<TFeeRow> fee;
    // Selects every column so that ReadFeeRuleFields can read the rule columns from the same row.
    query.setSql(QStringLiteral("SELECT * FROM ") + FeeTable(level) + QStringLiteral(" WHERE id = '%d' LIMIT 1;"),
                 {feeID});
    query.open();
    if (!query.eof()) {
        fee = TFeeRow{feeID, query.fieldAsString(QStringLiteral("name")), query.fieldAsDouble(QStringLiteral("amount")),
                      query.fieldAsInt(QStringLiteral("unit")), query.fieldAsInt(QStringLiteral("basis"))};
        // rules may be null when the caller wants only the fee itself; it is left untouched when
        // no row matches.
        if (rules)
            *rules = ReadFeeRuleFields(query);
    }
    query.close();
    return fee;
}

void InsertFee(TQuery &query, const QString &level, qint32 ownerID, const TFeeRow &fee)
{
    // A new fee goes after the owner's other fees: with one value for all of them the
    // order of percentages on the running total would be left to chance, and moving a
    // fee (which swaps two values) could never change anything.
    const QString table = FeeTable(level);
    const QString owner = OwnerColumn(level);
    // The subquery gives the owner's highest sort plus one, and COALESCE makes it 1 for an owner
    // with no fees yet. With sorts 1, 2 and 5 present, the new fee gets 6.
    query.setSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ( ") + owner
                     + QStringLiteral(", name, amount, unit, basis, sort ) VALUES ( '%d', '%s', '%f', '%d', "
                                      "'%d', ( SELECT COALESCE(MAX(sort), 0) + 1 FROM ")
                     + table + QStringLiteral(" WHERE ") + owner + QStringLiteral(" = '%d' ) );"),
                 {ownerID, EscapeSQL(fee.fName), fee.fAmount, fee.fUnit, fee.fBasis, ownerID});
    query.execSql();
}

void SaveFee(TQuery &query, const QString &level, const TFeeRow &fee)
{
    query.setSql(QStringLiteral("UPDATE ") + FeeTable(level)
                     + QStringLiteral(" SET name = '%s', amount = '%f', unit = '%d', basis = '%d' "
                                      "WHERE id = '%d';"),
                 {EscapeSQL(fee.fName), fee.fAmount, fee.fUnit, fee.fBasis, fee.fID});
    query.execSql();
}

void DeleteFees(TQuery &query, const QString &level, const QList<qint32> &feeIDs)
{
    const QString table = FeeTable(level);
    QStringList statements;
    // Each id gets its own DELETE, and all of them run as one text in a single execSql call.
    for (const qint32 id : feeIDs)
        statements << FormatSQL(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = '%d';"), {id});
    query.setText(statements.join(QLatin1Char('\n')));
    // An empty id list sends nothing to the database.
    if (!statements.isEmpty())
        query.execSql();
}

int ReadFeeSort(TQuery &query, const QString &level, qint32 feeID)
{
    query.setSql(QStringLiteral("SELECT sort FROM ") + FeeTable(level) + QStringLiteral(" WHERE id = '%d' LIMIT 1;"),
                 {feeID});
    query.open();
    // A fee that is gone reads as sort 0.
    const int sort = query.eof() ? 0 : query.fieldAsInt(QStringLiteral("sort"));
    query.close();
    return sort;
}

void SaveFeeSorts(TQuery &query, const QString &level, qint32 firstID, int firstSort, qint32 secondID, int secondSort)
{
    const QString update =
        QStringLiteral("UPDATE ") + FeeTable(level) + QStringLiteral(" SET sort = '%d' WHERE id = '%d';");
    // Both UPDATEs run in one transaction: if execSql throws, the transaction rolls back when it
    // goes out of scope, so the two fees never end up with only one of their sorts changed. To
    // swap sorts 1 and 2, pass firstSort 2 and secondSort 1.
    TTransaction transaction(query.connection());
    query.setText(FormatSQL(update, {firstSort, firstID}) + QLatin1Char('\n')
                  + FormatSQL(update, {secondSort, secondID}));
    query.execSql();
    transaction.commit();
}

} // namespace tarvio
