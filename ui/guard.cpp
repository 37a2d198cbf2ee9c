#include "ui/guard.h"

#include "ratedb/connection.h"

namespace tarvio {

QString ErrorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DatabaseError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace tarvio
