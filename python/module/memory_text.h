// INI text held in memory: read as the bytes of a file are, and written
// through the library's caller line function, its lines joined with a
// chosen line end.
#pragma once

#include <setwick/ini.h>

#include <string>

namespace setwick::python {

// Adds the text's sections and items to ini as Ini_ReadFromFile adds a
// file's; an object keeping its layout keeps the text's bytes, as a
// file's.  0 or the library's negative code.
int ReadText(IniFile ini, const std::string &text);

// The object's text, each line ended by newline; the lines of a stored
// comment block, which reach the line writer joined by CR LF, are each ended
// by it too.  0 or the library's negative code.
int WriteText(IniFile ini, const std::string &newline, std::string &text);

} // namespace setwick::python
