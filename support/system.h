#pragma once

#include <QString>

namespace vqts::sys {

// The login name of the user running the program.
QString userName();

// The application folder: the folder of the executable, or the folder named by
// the environment variable VQTS_APP_DIR when it is set and not empty.
QString applicationFolder();

// An environment variable looked up ignoring letter case, as Windows does
// ("temp" finds TEMP). An exact match wins over one that differs in case.
QString environmentIgnoringCase(const QString &name);

} // namespace vqts::sys
