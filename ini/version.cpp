// The library's version, as its header gives it.
#include <setwick/ini.h>

const char *Ini_GetVersion(void) { return SETWICK_INI_VERSION; }
