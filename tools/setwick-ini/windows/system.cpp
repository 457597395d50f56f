#include "system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

int OpenToRead(const char *path) { return _open(path, _O_RDONLY | _O_BINARY); }

std::string SystemCharacterSet() {
    UINT codePage = GetACP();
    return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}
