#pragma once

// The package templates (table dbx_paket): a name and the four measures a package line
// is filled with. Reading, saving and deleting them; the statements are the only ones
// that touch the table from the window.

#include "ratedb/query.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvio {

struct TPackageTemplate {
    qint32 fID = -1;
    QString fName;
    double fLength = 0.0;
    double fWidth = 0.0;
    double fHeight = 0.0;
    double fWeight = 0.0;
};

// Every template, ordered by name as the database compares them (code points).
std::vector<TPackageTemplate> ReadPackageTemplates(TQuery &query);
// The template with `id`; none when it is gone.
std::optional<TPackageTemplate> ReadPackageTemplate(TQuery &query, qint32 id);
// Adds `package` (its id is not used) and returns the new row's id, -1 when the
// database gives none back.
qint32 InsertPackageTemplate(TQuery &query, const TPackageTemplate &package);
// Writes name and measures of the template `package.fID`.
void SavePackageTemplate(TQuery &query, const TPackageTemplate &package);
void DeletePackageTemplate(TQuery &query, qint32 id);

} // namespace tarvio
