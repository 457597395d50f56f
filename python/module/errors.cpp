/*
 * Builds the exception in Python through error_for of setwick._errors and throws it as pybind11's
 * error_already_set, so the caller must hold the interpreter's lock.
 */
#include "errors.h"

#include <setwick/ini.h>

namespace setwick::python {

void RaiseFor(int code, FileUse use, const std::string &path) {
    py::object errors = py::module_::import("setwick._errors");
    py::object filename = use == FileUse::None ? py::object(py::none()) : py::object(py::bytes(path));
    py::object error = errors.attr("error_for")(code, Ini_GetErrorString(code), filename, use == FileUse::Writing);
    PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

} // namespace setwick::python
