/*
 * Uses the user's locale, or Spanish of Spain when it names no language.
 */
#include "lookup/listview/collation.h"

namespace vqts {

QLocale collationLocale()
{
    const QLocale user;
    if (user.language() == QLocale::C || user.language() == QLocale::AnyLanguage)
        return QLocale(QLocale::Spanish, QLocale::Spain);
    return user;
}

} // namespace vqts
