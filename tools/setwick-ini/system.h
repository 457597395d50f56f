// What the tool asks of the system beyond standard C++, one implementation
// per system: posix/ or windows/.
#pragma once

#include <string>

// Standard input and output carry the bytes as they are: Windows opens them
// in text mode, which would turn each CR LF written into CR CR LF, and end a
// read at a Ctrl-Z.
void UseBinaryStandardStreams();

// A file opened for reading, as a descriptor of the C runtime (binary on
// Windows, not inherited by child processes on POSIX); -1 with errno set on
// failure.
int OpenToRead(const char *path);

// The character set of text when INI_CODEPAGE does not name one: the
// locale's (LC_CTYPE) on POSIX, "CP" and the ANSI code page on Windows.
std::string SystemCharacterSet();
