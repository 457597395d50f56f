// What the tool asks of the system beyond standard C++, one implementation
// per system: posix/ or windows/.
#pragma once

#include <string>

// Standard input and output carry the bytes as they are: Windows opens them
// in text mode, which would turn each CR LF written into CR CR LF, and end a
// read at a Ctrl-Z.
void UseBinaryStandardStreams();

enum class ReadOutcome { kRead, kMissing, kNotOpened, kReadFailed };

// Appends every byte of the file at path, or of standard input for a null
// path, to bytes, as they are (binary on Windows; the file not inherited by
// child processes on POSIX).  kMissing: no such file.  Throws
// std::bad_alloc when the bytes outgrow memory.
ReadOutcome ReadWholeFile(const char *path, std::string *bytes);

// The character set of text when INI_CODEPAGE does not name one: the
// locale's (LC_CTYPE) on POSIX, "CP" and the ANSI code page on Windows.
std::string SystemCharacterSet();
