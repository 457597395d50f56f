// Texts between Python and the library.  The library sees NUL-terminated
// bytes; Python hands in str (taken as UTF-8) or bytes.  A str holding a lone
// surrogate, as the "surrogateescape" error handler makes of a byte that is
// no UTF-8, goes back to that byte, so any text the module hands out comes
// back in unchanged.  A NUL would cut the text short without a word, so a
// text holding one is refused.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace setwick::python {

namespace py = pybind11;

// Arguments that are texts, or paths, for pybind11: the types it accepts for
// them, and the names under which signatures show them.
class TextArgument : public py::object {
  public:
    PYBIND11_OBJECT_DEFAULT(TextArgument, object, IsText)
    static int IsText(PyObject *object) { return PyUnicode_Check(object) || PyBytes_Check(object); }
};

class PathArgument : public py::object {
  public:
    PYBIND11_OBJECT_DEFAULT(PathArgument, object, IsPath)
    static int IsPath(PyObject *object) {
        return TextArgument::IsText(object) || PyObject_HasAttrString(object, "__fspath__");
    }
};

// The bytes of a str, bytes or os.PathLike argument (`what` names it in the
// message of the TypeError or ValueError it raises otherwise).
std::string BytesOf(py::handle text, const char *what);

// A str decoded as UTF-8 with "surrogateescape", or bytes when `asBytes`.
py::object TextOf(const char *text, bool asBytes);

} // namespace setwick::python

namespace pybind11::detail {
template <> struct handle_type_name<setwick::python::TextArgument> {
    static constexpr auto name = const_name("str | bytes");
};
template <> struct handle_type_name<setwick::python::PathArgument> {
    static constexpr auto name = const_name("str | bytes | os.PathLike");
};
} // namespace pybind11::detail
