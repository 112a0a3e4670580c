#include "vqtslookup.h"

namespace vqts::lookup {

const char *version()
{
    return VQTS_VERSION;
}

} // namespace vqts::lookup
