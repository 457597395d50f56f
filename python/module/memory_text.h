// INI text held in memory, read and written through the library's caller
// line functions: the text is cut into lines by the library's own line
// reader, as a file is, and the writer's lines are joined with a chosen
// line end.
#pragma once

#include <setwick/ini.h>

#include <string>

namespace setwick::python {

// Adds the text's sections and items to ini as Ini_ReadFromFile adds a
// file's.  0 or the library's negative code.
int ReadText(IniFile ini, const std::string &text);

// The object's text, each line ended by newline; the lines of a stored
// comment block, which reach the line writer joined by CR LF, are each ended
// by it too.  0 or the library's negative code.
int WriteText(IniFile ini, const std::string &newline, std::string &text);

} // namespace setwick::python
