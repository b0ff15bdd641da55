#include "FontconfigStart.h"

#include <fontconfig/fontconfig.h>
#include <mutex>

namespace FontconfigStart {

void ensure()
{
    static std::once_flag started;
    std::call_once(started, [] { FcInit(); });
}

} // namespace FontconfigStart
