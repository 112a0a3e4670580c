#pragma once

#include <QLocale>

namespace vqts {

// The locale whose collation orders the lookup's texts: the user's, or
// Spanish when the system gives none (the C or POSIX locale), so "Épsilon"
// and "Ñandú" sort among the other letters and not after "zeta".
QLocale collationLocale();

} // namespace vqts
