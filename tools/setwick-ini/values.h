// Values as the command line gives and takes them: strings escaped or raw,
// and the library's typed values in their canonical text.
#pragma once

#include <setwick/ini.h>

#include <string>

#include "command_line.h"

// A value for set, checked before any file is touched.
struct PreparedValue {
    ValueType type = ValueType::kString;
    bool raw = false;
    std::string text;    // strings; data bytes
    bool quoted = false; // strings: written between double quotes (unless --no-quotes)
    long long integer = 0;
    unsigned long long unsignedInteger = 0;
    double real = 0;
};

// Throws a usage Failure for a value the type refuses.  `text` is the
// command line's VALUE (for data, the bytes already read).
PreparedValue PrepareValue(const Options &options, std::string text);

// The library's put for the value: 0 or a negative code.
int PutValue(IniFile ini, const char *section, const char *tag, const PreparedValue &value);

// Whether the item reads already as the value, as get with the same
// options prints it: a set then has nothing to change.
bool HoldsValue(IniFile ini, const char *section, const char *tag, const Options &options, const PreparedValue &value);

// Puts a stored text (escapes and all) as merge copies it: without quotes
// whenever it reads back so under the command line's options.
int PutStoredText(IniFile ini, const char *section, const char *tag, const char *stored, const Options &options);

// The library's get as the command line asks: 1 and the text to print (data:
// the bytes), 0 when missing (or blank, for the typed gets), or a negative
// code.
int GetValue(IniFile ini, const char *section, const char *tag, const Options &options, std::string *printed);
