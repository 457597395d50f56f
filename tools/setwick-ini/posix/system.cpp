#include "system.h"

#include <fcntl.h>
#include <langinfo.h>

void UseBinaryStandardStreams() {}

int OpenToRead(const char *path) { return open(path, O_RDONLY | O_CLOEXEC); }

std::string SystemCharacterSet() { return nl_langinfo(CODESET); }
