/*
 * Reads and writes the optional pricing-rule columns of tariff, zone and fee records. The Read
 * functions take the current row of an already opened query and fill a rules record one field at a
 * time through the query's by-name accessors. Dates go through ReadRuleDate, so any text other
 * than a ten-character "yyyy-MM-dd" date reads as an invalid, open date. The Save functions pass
 * one UPDATE template per record to TQuery::setSql and run it at once with execSql. Every value
 * sits in a quoted placeholder, and open dates are written as the empty text.
 */
#include "ratedb/rules.h"

#include "ratedb/query.h"
#include "ratedb/sql.h"

namespace tarvio {

QDate ReadRuleDate(const QString &text)
{
    // exactly the stored form: "2026-1-5" or a date with a time is not one
    if (text.size() != 10)
        return QDate();
    // A well-formed text that names no real day, such as "2026-02-30", also gives an invalid
    // QDate, which callers read as open.
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

bool IsRuleDateText(const QString &text)
{
    // The empty text is the stored form of an open date, so it passes. Other text must parse:
    // "2026-1-5" reads as open through ReadRuleDate but is rejected here.
    return text.isEmpty() || ReadRuleDate(text).isValid();
}

namespace {

QString StoredDate(const QDate &date)
{
    // An open date is stored as the empty text, which ReadRuleDate reads back as open, so a save
    // and a read keep it open.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Text that is no date reads as open, as the calculation reads it.
QDate ReadDate(const TQuery &query, const QString &column)
{
    return ReadRuleDate(query.fieldAsString(column));
}

} // namespace

TTarifRules ReadTarifRules(const TQuery &query)
{
    TTarifRules rules;
    // The raw integer is kept as read. SaveTarifRules writes Pricing(), so an unknown value such
    // as 7 goes back to the file as 0.
    rules.pricing = query.fieldAsInt(QStringLiteral("pricing"));
    rules.roundUp = query.fieldAsDouble(QStringLiteral("round_up"));
    // Only exactly 1 counts as true; 2 or -1 read as false. Saving writes back 1 or 0.
    rules.pricePerWeight = query.fieldAsInt(QStringLiteral("price_per_weight")) == 1;
    rules.maxPieceWeight = query.fieldAsDouble(QStringLiteral("max_piece_weight"));
    rules.maxLength = query.fieldAsDouble(QStringLiteral("max_length"));
    rules.maxGirth = query.fieldAsDouble(QStringLiteral("max_girth"));
    rules.validFrom = ReadDate(query, QStringLiteral("valid_from"));
    rules.validTo = ReadDate(query, QStringLiteral("valid_to"));
    return rules;
}

TZoneRules ReadZoneRules(const TQuery &query)
{
    TZoneRules rules;
    rules.minPrice = query.fieldAsDouble(QStringLiteral("min_price"));
    rules.extraWeight = query.fieldAsDouble(QStringLiteral("extra_weight"));
    rules.extraPrice = query.fieldAsDouble(QStringLiteral("extra_price"));
    return rules;
}

TFeeRules ReadFeeRuleFields(const TQuery &query)
{
    TFeeRules rules;
    rules.chargePer = query.fieldAsInt(QStringLiteral("charge_per"));
    rules.minAmount = query.fieldAsDouble(QStringLiteral("min_amount"));
    rules.maxAmount = query.fieldAsDouble(QStringLiteral("max_amount"));
    rules.validFrom = ReadDate(query, QStringLiteral("valid_from"));
    rules.validTo = ReadDate(query, QStringLiteral("valid_to"));
    return rules;
}

void SaveTarifRules(TQuery &query, qint32 id, const TTarifRules &rules)
{
    // Every value is inside quotes, so setSql binds it and the same prepared statement serves the
    // next record. The date texts are escaped because '%s' values are given as they would stand in
    // the literal.
    query.setSql(QStringLiteral("UPDATE dbx_tarif SET pricing = '%d', round_up = '%f', price_per_weight = '%d', "
                                "max_piece_weight = '%f', max_length = '%f', max_girth = '%f', valid_from = '%s', "
                                "valid_to = '%s' WHERE id = '%d';"),
                 {rules.Pricing(), rules.roundUp, rules.pricePerWeight ? 1 : 0, rules.maxPieceWeight, rules.maxLength,
                  rules.maxGirth, EscapeSQL(StoredDate(rules.validFrom)), EscapeSQL(StoredDate(rules.validTo)), id});
    query.execSql();
}

void SaveZoneRules(TQuery &query, qint32 id, const TZoneRules &rules)
{
    query.setSql(QStringLiteral("UPDATE dbx_zone SET min_price = '%f', extra_weight = '%f', extra_price = '%f' "
                                "WHERE id = '%d';"),
                 {rules.minPrice, rules.extraWeight, rules.extraPrice, id});
    query.execSql();
}

void SaveFeeRules(TQuery &query, const QString &table, qint32 id, const TFeeRules &rules)
{
    // The table name is concatenated into the template rather than bound, so each fee table yields
    // its own template. The values are still bound.
    query.setSql(QStringLiteral("UPDATE ") + table +
                     QStringLiteral(" SET charge_per = '%d', min_amount = '%f', max_amount = '%f', valid_from = "
                                    "'%s', valid_to = '%s' WHERE id = '%d';"),
                 {rules.chargePer, rules.minAmount, rules.maxAmount, EscapeSQL(StoredDate(rules.validFrom)),
                  EscapeSQL(StoredDate(rules.validTo)), id});
    query.execSql();
}

} // namespace tarvio
