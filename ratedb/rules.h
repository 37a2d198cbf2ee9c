#pragma once

// The columns of the optional pricing rules of tariffs, zones and fees, as the editors
// read and write them. A file from before the rules lacks them (HasOptionalColumns):
// neither read nor write them there.

#include <QString>

namespace tarvio {

class TQuery;
struct TFeeRules;
struct TTarifRules;
struct TZoneRules;

// Read a record's rules from the current row of a SELECT * of its table.
TTarifRules ReadTarifRules(const TQuery &query);
TZoneRules ReadZoneRules(const TQuery &query);
TFeeRules ReadFeeRuleFields(const TQuery &query);

// Write the rules' columns of one record.
void SaveTarifRules(TQuery &query, qint32 id, const TTarifRules &rules);
void SaveZoneRules(TQuery &query, qint32 id, const TZoneRules &rules);
// `table`: one of the three fee tables (FeeTable).
void SaveFeeRules(TQuery &query, const QString &table, qint32 id, const TFeeRules &rules);

} // namespace tarvio
