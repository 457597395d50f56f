/*
 * Turns Python text arguments into byte strings and C strings back into Python objects. BytesOf
 * first reduces a path object to str or bytes, then copies the bytes out; a Python error at any
 * step leaves as a C++ exception.
 */
#include "texts.h"

#include <cstring>

namespace setwick::python {

namespace {

// Copies by length, not up to the first NUL, so that BytesOf can still find an embedded one.
std::string Owned(py::handle bytes) {
    char *data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(bytes.ptr(), &data, &size) != 0)
        throw py::error_already_set();
    return std::string(data, static_cast<std::size_t>(size));
}

} // namespace

std::string BytesOf(py::handle text, const char *what) {
    py::object source = py::reinterpret_borrow<py::object>(text);
    if (!PyUnicode_Check(source.ptr()) && !PyBytes_Check(source.ptr()) &&
        PyObject_HasAttrString(source.ptr(), "__fspath__"))
        source = py::module_::import("os").attr("fspath")(source);
    std::string bytes;
    if (PyUnicode_Check(source.ptr())) {
        // The encoder returns a new reference, hence steal; it fails on surrogates outside U+DC80
        // to U+DCFF.
        py::object encoded =
            py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(source.ptr(), "utf-8", "surrogateescape"));
        if (!encoded)
            throw py::error_already_set();
        bytes = Owned(encoded);
    } else if (PyBytes_Check(source.ptr())) {
        bytes = Owned(source);
    } else {
        throw py::type_error(std::string(what) + " must be str or bytes, not " +
                             std::string(py::str(py::type::handle_of(source).attr("__name__"))));
    }
    if (bytes.find('\0') != std::string::npos)
        throw py::value_error(std::string(what) + " holds a NUL character, which INI text cannot carry");
    return bytes;
}

py::object TextOf(const char *text, bool asBytes) {
    std::size_t size = std::strlen(text);
    if (asBytes)
        return py::bytes(text, size);
    // Byte 0xFF, for example, becomes U+DCFF, which BytesOf encodes back to 0xFF.
    PyObject *decoded = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(size), "surrogateescape");
    if (!decoded)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
}

} // namespace setwick::python
