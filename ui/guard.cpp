/*
 * Turns a caught exception into message text, giving file problems their own composed sentence.
 */
#include "ui/guard.h"

#include "foundation/errors.h"

namespace tarvio {

QString ErrorText(const std::exception &e)
{
    if (const auto *problem = dynamic_cast<const TFileProblem *>(&e))
        return ErrorSentence(*problem);
    return QString::fromUtf8(e.what());
}

} // namespace tarvio
