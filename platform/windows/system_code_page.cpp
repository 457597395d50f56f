// The process's ANSI code page: the one the "A" functions of the system, and
// so the paths and registry names the library passes them, are in.
#include <windows.h>

#include "platform/codepage.h"

namespace setwick::detail::platform {

int SystemCodePage() { return static_cast<int>(GetACP()); }

} // namespace setwick::detail::platform
