// The library's negative codes as the exceptions of setwick._errors.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace setwick::python {

namespace py = pybind11;

// How a failing call touched a file, so that the exception can tell a missing
// file or a refused access apart the way Python's own file calls do.
enum class FileUse { None, Reading, Writing };

// Raises the module's exception for `code` (negative).  `path` names the file
// of a read or a write.
[[noreturn]] void RaiseFor(int code, FileUse use = FileUse::None, const std::string &path = {});

// `result` when it is 0 or more; otherwise raises as RaiseFor does.
inline int Checked(int result, FileUse use = FileUse::None, const std::string &path = {}) {
    if (result < 0)
        RaiseFor(result, use, path);
    return result;
}

} // namespace setwick::python
