#pragma once

// The fees of carriers, tariffs and zones: the three tables dbx_spedition_has_fee,
// dbx_tarif_has_fee and dbx_zone_has_fee, named by their level word ("spedition",
// "tarif", "zone"), each row with its owner in the column <level>_id. The statements
// the fee lists of the editors send.

#include "ratedb/query.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace tarvio {

struct TFeeRules;

struct TFeeRow {
    qint32 fID = -1;
    QString fName;
    double fAmount = 0.0;
    int fUnit = 0;
    int fBasis = 0;
};

// "dbx_" + level + "_has_fee". Only the three level words make a table: any other is a
// programming error and throws std::logic_error, so it never reaches a statement.
QString FeeTable(const QString &level);

// The fees of owner `ownerID`, in the order in which they count: by sort value, equal
// values by id (the calculation does the same).
std::vector<TFeeRow> ReadFees(TQuery &query, const QString &level, qint32 ownerID);
// The fee with `feeID`; none when it is gone. With `rules`, the rules' columns of the
// row are read into it as well (only for a file that has them).
std::optional<TFeeRow> ReadFee(TQuery &query, const QString &level, qint32 feeID, TFeeRules *rules = nullptr);
// Adds `fee` (its id is not used) after the owner's other fees: its sort value is one
// above their largest. The new id comes from GetLastInsertID.
void InsertFee(TQuery &query, const QString &level, qint32 ownerID, const TFeeRow &fee);
// Writes name, amount, unit and basis of fee `fee.fID`.
void SaveFee(TQuery &query, const QString &level, const TFeeRow &fee);
// One statement per fee, sent together; nothing is sent for no fees.
void DeleteFees(TQuery &query, const QString &level, const QList<qint32> &feeIDs);

// The sort value of fee `feeID`; 0 when it is gone.
int ReadFeeSort(TQuery &query, const QString &level, qint32 feeID);
// Gives fee `firstID` the sort value `firstSort` and fee `secondID` `secondSort`, both
// or neither: a half swap would leave two fees with one value. A DatabaseError comes
// after the rollback.
void SaveFeeSorts(TQuery &query, const QString &level, qint32 firstID, int firstSort, qint32 secondID, int secondSort);

} // namespace tarvio
