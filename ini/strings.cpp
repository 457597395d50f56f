// String values: stored escaped or raw, handed out decoded or as stored.
#include "model.h"

int Ini_PutRawString(IniFile ini, const char *section, const char *tag, const char *value) {
    if (!ini)
        return IniError_NullArgument;
    return ini::PutItem(ini, section, tag, value, ini->addQuotes);
}

int Ini_GetPointerToRawString(IniFile ini, const char *section, const char *tag, const char **value) {
    return ini::LookupItem(ini, section, tag, value);
}
