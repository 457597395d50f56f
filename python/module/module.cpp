// setwick._setwick: the library's IniFile for Python, one method per
// operation of <setwick/ini.h>.  The configparser-like face and the
// exceptions live in the pure-Python part of the package.
#include <setwick/ini.h>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "errors.h"
#include "ini_object.h"
#include "memory_text.h"
#include "texts.h"

namespace setwick::python {

namespace {

using Name = TextArgument; // converted by BytesOf
using Default = py::object;

// A text, or None when the library found nothing.
py::object TextOrDefault(IniObject &self, int found, const char *text, const Default &fallback) {
    // Callers pass the result through Checked first: a negative code reaching this line would come
    // out as the fallback instead of an exception.
    return found == 1 && text ? TextOf(text, self.AsBytes()) : fallback;
}

// Frees a block the library allocated with malloc.
struct FreeBlock {
    void operator()(void *block) const { std::free(block); }
};
// unique_ptr does not call its deleter for null, so a library call that left its pointer null
// needs no case of its own.
template <typename T> using Block = std::unique_ptr<T, FreeBlock>;

// Runs put with the object's add-quotes setting switched to `quoted` and
// puts the setting back, so that one put decides its own quoting.
template <typename Put> int PutQuoted(IniFile ini, bool quoted, Put put) {
    // The setter answers the setting it replaces, which is what gets restored below. Both switches
    // and the put must run under one hold of the object's lock, or another thread's put would see
    // the borrowed setting. put has to report failure by its result: an exception would skip the
    // restoring call.
    int previous = Ini_SetAddQuotesToStrings(ini, quoted ? 1 : 0);
    int result = put();
    Ini_SetAddQuotesToStrings(ini, previous);
    return result;
}

// The shortest text that reads back as exactly this double ("0.1",
// "0.30000000000000004", "1e+20", "inf", "nan").
std::string ExactText(double value) {
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
    // so 64 leave room to spare.
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the string is built from the two ends. It also
    // ignores the locale: the decimal sign is a point everywhere.
    return std::string(text, error == std::errc() ? end : text);
}

// Sets the pattern of the file calls: arguments become C++ strings while the interpreter's lock is
// held, the library call runs without that lock, and Checked raises only after the lock is back.
// Moving the conversion or the check into the lambda would touch Python objects without the lock.
void ReadFile(IniObject &self, const PathArgument &path) {
    std::string file = BytesOf(path, "path");
    int result = self.WithoutInterpreter([&](IniFile ini) { return Ini_ReadFromFile(ini, file.c_str()); });
    Checked(result, FileUse::Reading, file);
}

void WriteFile(IniObject &self, const PathArgument &path) {
    std::string file = BytesOf(path, "path");
    int result = self.WithoutInterpreter([&](IniFile ini) { return Ini_WriteToFile(ini, file.c_str()); });
    // The path goes along as bytes for the exception's filename, and Writing tells error_for that
    // the file was a target, not a source.
    Checked(result, FileUse::Writing, file);
}

void ReadString(IniObject &self, const TextArgument &text) {
    std::string bytes = BytesOf(text, "text");
    // The text is parsed from the copy in bytes, so the caller's Python object is not needed while
    // other Python threads run.
    Checked(self.WithoutInterpreter([&](IniFile ini) { return ReadText(ini, bytes); }));
}

py::object ToString(IniObject &self, const std::string &newline) {
    std::string text;
    // text is filled without the interpreter's lock and becomes a Python object only below, once
    // the lock is held again.
    Checked(self.WithoutInterpreter([&](IniFile ini) { return WriteText(ini, newline, text); }));
    if (self.AsBytes())
        return py::bytes(text);
    // surrogateescape turns each byte that is no valid UTF-8 into a lone surrogate, 0xE9 into
    // U+DCE9 for instance, so no text fails to decode for its bytes. The length is passed on, so
    // the text need not end at a zero byte.
    PyObject *decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (!decoded)
        throw py::error_already_set();
    // The decoder hands over a new reference; steal takes it without counting it again, where
    // borrow would leak the string.
    return py::reinterpret_steal<py::object>(decoded);
}

py::list Sections(IniObject &self) {
    // The count and every name are read under one hold of the lock, so no other thread can remove
    // a section midway and shift the positions. Positions run from 1 to count inclusive.
    return self.With([&](IniFile ini) {
        py::list names;
        int count = Checked(Ini_NumberOfSections(ini));
        for (int position = 1; position <= count; ++position) {
            const char *name = nullptr;
            Ini_NthSectionName(ini, position, &name);
            // The name is borrowed from the object, so it has to become a Python object here,
            // before the lock is let go.
            names.append(TextOf(name, self.AsBytes()));
        }
        return names;
    });
}

py::list Tags(IniObject &self, Name section) {
    std::string name = BytesOf(section, "section");
    return self.With([&](IniFile ini) {
        py::list tags;
        // The count does not pass through Checked: with 0 or less the loop does not run and the
        // caller gets an empty list, not an exception.
        int count = Ini_NumberOfItems(ini, name.c_str());
        for (int position = 1; position <= count; ++position) {
            const char *tag = nullptr;
            Ini_NthItemName(ini, name.c_str(), position, &tag);
            tags.append(TextOf(tag, self.AsBytes()));
        }
        return tags;
    });
}

py::object SectionAt(IniObject &self, int position) {
    return self.With([&](IniFile ini) -> py::object {
        const char *name = nullptr;
        int line = 0, items = 0;
        // Three outcomes: a negative code raises inside Checked, 1 fills the outputs, and anything
        // else means no section at that position and gives None. The lambda names its return type
        // because None and the tuple are different C++ types.
        if (Checked(Ini_NthSection(ini, position, &name, &line, &items)) != 1)
            return py::none();
        return py::make_tuple(TextOf(name, self.AsBytes()), line, items);
    });
}

py::object ItemAt(IniObject &self, int sectionPosition, int itemPosition) {
    return self.With([&](IniFile ini) -> py::object {
        const char *tag = nullptr, *value = nullptr;
        int line = 0, quoted = 0;
        if (Checked(Ini_NthItem(ini, sectionPosition, itemPosition, &tag, &value, &line, &quoted)) != 1)
            return py::none();
        // Both texts are borrowed and are converted under the lock. The value is the stored form,
        // with escapes not decoded; Unescape does that on request.
        return py::make_tuple(TextOf(tag, self.AsBytes()), TextOf(value, self.AsBytes()), line, quoted != 0);
    });
}

py::object LineOf(IniObject &self, Name section, Name tag) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    return self.With([&](IniFile ini) -> py::object {
        // The lookup is made for its side effect as well: it sets the line that
        // Ini_LineOfLastAccess answers next. Both calls share one hold of the lock, since a lookup
        // by another thread between them would change that line.
        if (Checked(Ini_ItemExists(ini, s.c_str(), t.c_str())) != 1)
            return py::none();
        return py::int_(Ini_LineOfLastAccess(ini));
    });
}

// An empty section: the C API makes sections only through puts, so a put
// makes it and the removal of that one item leaves it empty.
bool AddSection(IniObject &self, Name section) {
    std::string name = BytesOf(section, "section");
    return self.With([&](IniFile ini) {
        // The test and the put share one hold of the lock, so of two threads adding the same name
        // only one gets True. An existing section is left as it is, which also keeps the removal
        // below away from a "placeholder" item of the user's own.
        if (Ini_SectionExists(ini, name.c_str()))
            return false;
        Checked(Ini_PutRawString(ini, name.c_str(), "placeholder", ""));
        Ini_RemoveItem(ini, name.c_str(), "placeholder");
        return true;
    });
}

using OptionalText = std::optional<TextArgument>;

// The bytes of a text argument, or nothing for None.
std::optional<std::string> BytesOrNothing(const OptionalText &text, const char *what) {
    // Keeps None apart from an empty text: None becomes nullopt, while "" becomes an empty string
    // that the callers handle as a given value.
    return text ? std::optional<std::string>(BytesOf(*text, what)) : std::nullopt;
}

void SetTokens(IniObject &self, const OptionalText &sectionStart, const OptionalText &sectionEnd,
               const OptionalText &separator, const OptionalText &commentMarker) {
    // Answers 0 for None, which the library takes as "keep the present token". The length is
    // counted in bytes, so an empty text is refused and so is a character that takes two bytes in
    // UTF-8, such as "é".
    auto character = [](const OptionalText &token, const char *what) {
        std::optional<std::string> text = BytesOrNothing(token, what);
        if (!text)
            return 0;
        if (text->size() != 1)
            throw py::value_error(std::string(what) + " must be one character");
        // Through unsigned char, a byte from 0x80 up stays positive: 0xA7 becomes 167, where a
        // signed char would give -89.
        return static_cast<int>(static_cast<unsigned char>((*text)[0]));
    };
    int start = character(sectionStart, "section_start"), end = character(sectionEnd, "section_end");
    std::optional<std::string> sep = BytesOrNothing(separator, "separator"),
                               marker = BytesOrNothing(commentMarker, "comment_marker");
    self.With([&](IniFile ini) {
        // The pointers lead into sep and marker, which outlive the call; null stands for None and
        // keeps the present token.
        return Checked(
            Ini_SetTokens(ini, start, end, sep ? sep->c_str() : nullptr, marker ? marker->c_str() : nullptr));
    });
}

void PutInt(IniObject &self, Name section, Name tag, const py::int_ &value) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    int overflow = 0;
    // Chooses among three ranges. A value that fits long long leaves overflow at 0; one above it,
    // such as 2**63, sets overflow to 1 and is read again as unsigned; one below -2**63 sets it to
    // -1 and is refused.
    long long signedValue = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    // -1 is both a legal value and the mark of a failure, so only the pending Python error tells
    // them apart. An overflow answers -1 too but sets no error, and goes on to the branches below.
    if (signedValue == -1 && PyErr_Occurred())
        throw py::error_already_set();
    unsigned long long unsignedValue = 0;
    if (overflow > 0) {
        unsignedValue = PyLong_AsUnsignedLongLong(value.ptr());
        // From 2**64 up the unsigned conversion fails as well, and Python's own OverflowError goes
        // to the caller.
        if (PyErr_Occurred())
            throw py::error_already_set();
    } else if (overflow < 0) {
        throw py::value_error("integer below -9223372036854775808 has no INI text of the library");
    }
    Checked(self.With([&](IniFile ini) {
        // A negative overflow has already thrown, so a nonzero overflow here means the value lies
        // between 2**63 and 2**64-1 and is held in unsignedValue.
        return overflow ? Ini_PutUInt64(ini, s.c_str(), t.c_str(), unsignedValue)
                        : Ini_PutInt64(ini, s.c_str(), t.c_str(), signedValue);
    }));
}

py::object GetInt(IniObject &self, Name section, Name tag, const Default &fallback) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    return self.With([&](IniFile ini) -> py::object {
        long long signedValue = 0;
        // The signed reading comes first and covers negative numbers and everything up to 2**63-1;
        // the unsigned one is tried only where the signed one finds the number invalid.
        int result = Ini_GetInt64(ini, s.c_str(), t.c_str(), &signedValue);
        if (result == 1)
            return py::int_(signedValue);
        unsigned long long unsignedValue = 0;
        // For a stored 18446744073709551615 the signed getter reports an invalid number and this
        // one succeeds. If it fails too, result still holds the signed getter's code, which
        // Checked raises below.
        if (result == IniError_InvalidIntegerNumber && Ini_GetUInt64(ini, s.c_str(), t.c_str(), &unsignedValue) == 1)
            return py::int_(unsignedValue);
        // Only a result of 0 gets past this line, so the fallback stands for a missing or blank
        // item and not for a malformed one.
        Checked(result);
        return fallback;
    });
}

void PutFloat(IniObject &self, Name section, Name tag, double value) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    std::string text = ExactText(value);
    Checked(self.With([&](IniFile ini) {
        // Quoting is off for this one put, so the number is stored bare whatever set_add_quotes
        // says. The raw put suits it because the text of a number holds nothing to escape.
        return PutQuoted(ini, false, [&] { return Ini_PutRawString(ini, s.c_str(), t.c_str(), text.c_str()); });
    }));
}

py::object GetFloat(IniObject &self, Name section, Name tag, const Default &fallback) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    return self.With([&](IniFile ini) -> py::object {
        double value = 0;
        // Malformed text raises in Checked; the fallback is returned only when the library answers
        // 0. The caller's fallback object comes back as it is, of whatever type.
        return Checked(Ini_GetDouble(ini, s.c_str(), t.c_str(), &value)) == 1 ? py::float_(value) : fallback;
    });
}

void PutBool(IniObject &self, Name section, Name tag, bool value) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    Checked(self.With([&](IniFile ini) { return Ini_PutBoolean(ini, s.c_str(), t.c_str(), value ? 1 : 0); }));
}

py::object GetBool(IniObject &self, Name section, Name tag, const Default &fallback) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    return self.With([&](IniFile ini) -> py::object {
        int value = 0;
        return Checked(Ini_GetBoolean(ini, s.c_str(), t.c_str(), &value)) == 1 ? py::bool_(value != 0) : fallback;
    });
}

void PutBytes(IniObject &self, Name section, Name tag, const py::bytes &data) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    // Copies the bytes with their length, so zero bytes inside the block are kept, and the copy is
    // made before the object's lock is taken.
    std::string block = data;
    Checked(self.With([&](IniFile ini) {
        return Ini_PutData(ini, s.c_str(), t.c_str(), reinterpret_cast<const unsigned char *>(block.data()),
                           static_cast<long>(block.size()));
    }));
}

py::object GetBytes(IniObject &self, Name section, Name tag, const Default &fallback) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    return self.With([&](IniFile ini) -> py::object {
        unsigned char *data = nullptr;
        long size = 0;
        int result = Checked(Ini_GetData(ini, s.c_str(), t.c_str(), &data, &size));
        // Takes charge of the library's block before anything else can return or throw, so it is
        // freed on the fallback path and also when making the bytes object fails.
        Block<unsigned char> owned(data);
        if (result != 1)
            return fallback;
        // The size is passed on because the block may hold zero bytes; py::bytes copies it, so
        // freeing it afterwards does no harm.
        return py::bytes(reinterpret_cast<const char *>(data), static_cast<std::size_t>(size));
    });
}

void PutString(IniObject &self, Name section, Name tag, Name value, bool raw, std::optional<bool> quoted) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag"), v = BytesOf(value, "value");
    Checked(self.With([&](IniFile ini) {
        // raw chooses between storing the text as given and storing it with escapes. The choice is
        // wrapped in a lambda so that the same put can run either directly, under the object's own
        // quoting setting, or inside PutQuoted.
        auto put = [&] {
            return raw ? Ini_PutRawString(ini, s.c_str(), t.c_str(), v.c_str())
                       : Ini_PutString(ini, s.c_str(), t.c_str(), v.c_str());
        };
        return quoted ? PutQuoted(ini, *quoted, put) : put();
    }));
}

// The texts are borrowed from the object, and turned into Python objects
// while its lock is still held.
py::object GetString(IniObject &self, Name section, Name tag, const Default &fallback, bool raw) {
    std::string s = BytesOf(section, "section"), t = BytesOf(tag, "tag");
    return self.With([&](IniFile ini) -> py::object {
        const char *text = nullptr;
        // Both getters lend a pointer into the object instead of allocating, so there is nothing
        // to free here.
        int found = Checked(raw ? Ini_GetPointerToRawString(ini, s.c_str(), t.c_str(), &text)
                                : Ini_GetPointerToString(ini, s.c_str(), t.c_str(), &text));
        return TextOrDefault(self, found, text, fallback);
    });
}

py::object Unescape(Name stored, bool asBytes) {
    std::string text = BytesOf(stored, "stored");
    char *value = nullptr;
    // Works on the text alone, without an IniFile, so no object's lock is involved. The decoded
    // copy belongs to the caller, hence the owning block on the next line.
    Checked(Ini_UnescapeStringCopy(text.c_str(), &value));
    Block<char> owned(value);
    return TextOf(value, asBytes);
}

// Both objects are locked, the one at the lower address first, so that two
// threads copying in opposite directions cannot wait for each other.
void CopySection(IniObject &source, const OptionalText &section, IniObject &destination, const OptionalText &newSection,
                 bool overwrite) {
    std::optional<std::string> from = BytesOrNothing(section, "section"),
                               to = BytesOrNothing(newSection, "new_section");
    // Refused before any lock is taken: without a section every section is copied, and they could
    // not all go under one new name.
    if (to && !from)
        throw py::value_error("new_section needs a section to copy");
    // Takes the handles as source, then destination, whatever order they were locked in. A new
    // name selects the Ex call; otherwise a null section name asks the library for all sections.
    auto copy = [&](IniFile sourceIni, IniFile destinationIni) {
        return to ? Ini_CopySectionEx(sourceIni, from->c_str(), destinationIni, to->c_str(), overwrite)
                  : Ini_CopySection(sourceIni, from ? from->c_str() : nullptr, destinationIni, overwrite);
    };
    // The mutex is not recursive, so nesting With on one object would have the thread wait for
    // itself. One hold serves as both source and destination.
    if (&source == &destination) {
        Checked(source.With([&](IniFile ini) { return copy(ini, ini); }));
        return;
    }
    // std::less orders any two pointers consistently, which the plain < does not promise for
    // unrelated objects. With A below B, copying A to B and copying B to A both lock A first, so
    // neither thread can hold the one the other needs.
    IniObject &first = std::less<IniObject *>()(&source, &destination) ? source : destination;
    IniObject &second = &first == &source ? destination : source;
    Checked(first.With([&](IniFile firstIni) {
        return second.With([&](IniFile secondIni) {
            // Undoes the swap made for locking: when the destination has the lower address,
            // firstIni is the destination's handle and secondIni the source's.
            return &first == &source ? copy(firstIni, secondIni) : copy(secondIni, firstIni);
        });
    }));
}

// The IniFile that hands out bytes: a type of its own, so that type hints
// can tell the two apart.
struct BytesIniObject : IniObject {
    // Only the last argument differs from a plain IniObject: AsBytes() then answers true, and the
    // functions above, which take an IniObject reference, hand out bytes without any code of their
    // own for this type.
    BytesIniObject(bool sorted, bool keepLayout) : IniObject(sorted, keepLayout, true) {}
};

} // namespace

} // namespace setwick::python

namespace py = pybind11;
using setwick::python::IniObject;
using namespace setwick::python;

PYBIND11_MODULE(_setwick, m) {
    m.doc() = "The compiled core of setwick: IniFile, one method per operation of the C library.";
    // These argument descriptions are shared by the definitions below, so the keyword names are
    // the same in each method that uses them.
    auto section = py::arg("section");
    auto tag = py::arg("tag");
    // A getter called without a default answers None for a missing item. The keyword in Python is
    // "default", which C++ reserves as a word.
    auto fallback = py::arg("default") = py::none();

    py::class_<IniObject> ini(m, "IniFile", R"(An INI object of the library: sections of tag/value items in file order.

Names compare case-insensitively and without surrounding white space.  Texts
are str (UTF-8; bytes that are no UTF-8 come out as lone surrogates and go
back in unchanged) or bytes.  Methods raise setwick.Error (or a subclass) for
the library's failures and ValueError once the object is closed.  An object
may be shared between threads: each call holds the object's lock.)");
    // A factory lambda fixes asBytes at false. Binding the three-argument constructor directly
    // would let Python callers set it and get an IniFile that hands out bytes.
    ini.def(py::init(
                [](bool sorted, bool keepLayout) { return std::make_unique<IniObject>(sorted, keepLayout, false); }),
            py::arg("sorted") = false, py::arg("keep_layout") = false,
            "A new empty object; sorted=True keeps sections and items in name order; keep_layout=True keeps the "
            "text it reads: unchanged, it is written back byte for byte, and a change rewrites only its own lines.")
        .def("close", &IniObject::Close, "Frees the object; later calls raise ValueError.  Closing twice is harmless.")
        .def_property_readonly("closed", &IniObject::Closed, "True once close() ran.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](IniObject &self, py::args) { self.Close(); })
        .def("read_file", &ReadFile, py::arg("path"),
             "Adds the sections and items of the file (str, bytes or os.PathLike) to the object.")
        .def("read_string", &ReadString, py::arg("text"), "Adds the sections and items of an INI text.")
        .def("write_file", &WriteFile, py::arg("path"),
             "Replaces the file safely: temporary file, sync, rename; mode and owner kept.")
        .def("to_string", &ToString, py::arg("newline") = "\n",
             "The text write_file writes, with each line ended by newline.")
        .def("sections", &Sections, "The section names, in the object's order (duplicates included).")
        .def(
            "has_section",
            [](IniObject &self, Name s) {
                std::string name = BytesOf(s, "section");
                // Only an answer of exactly 1 counts as found; any other result reads as False.
                return self.With([&](IniFile i) { return Ini_SectionExists(i, name.c_str()) == 1; });
            },
            section)
        .def("add_section", &AddSection, section, "Makes an empty section; False when one of that name exists.")
        .def(
            "remove_section",
            [](IniObject &self, Name s) {
                std::string name = BytesOf(s, "section");
                return self.With([&](IniFile i) { return Ini_RemoveSection(i, name.c_str()) == 1; });
            },
            section, "Removes the first section of that name with its items; False when there is none.")
        .def("tags", &Tags, section, "The tags of the section, in its order; empty when it is missing.")
        .def(
            "has_item",
            [](IniObject &self, Name s, Name t) {
                std::string a = BytesOf(s, "section"), b = BytesOf(t, "tag");
                // Checked comes before the comparison: comparing a negative code with 1 would turn
                // a failure into a plain False.
                return self.With([&](IniFile i) { return Checked(Ini_ItemExists(i, a.c_str(), b.c_str())) == 1; });
            },
            section, tag)
        .def(
            "remove_item",
            [](IniObject &self, Name s, Name t) {
                std::string a = BytesOf(s, "section"), b = BytesOf(t, "tag");
                // A failure raises; False is left to mean that there was nothing to remove.
                return self.With([&](IniFile i) { return Checked(Ini_RemoveItem(i, a.c_str(), b.c_str())) == 1; });
            },
            section, tag, "Removes every item of the tag; False when there was none.")
        .def("line_of", &LineOf, section, tag,
             "The line the item was read from (0 for one put since), or None when it is missing.")
        .def("section_at", &SectionAt, py::arg("position"),
             "(name, line, item count) of the section at a position from 1, or None.")
        .def("item_at", &ItemAt, py::arg("section_position"), py::arg("item_position"),
             "(tag, stored value, line, quoted) of an item by positions from 1, or None.")
        .def("set_tokens", &SetTokens, py::arg("section_start") = py::none(), py::arg("section_end") = py::none(),
             py::arg("separator") = py::none(), py::arg("comment_marker") = py::none(),
             "Sets the tokens of the text format; None keeps one.")
        .def(
            "set_keep_layout",
            [](IniObject &self, bool on) {
                // The setter answers the setting it replaces, so True here means that layouts were
                // being kept before the call, not that the call succeeded.
                return self.With([&](IniFile i) { return Checked(Ini_SetKeepLayout(i, on)) == 1; });
            },
            py::arg("keep"), "Keeps the layout of the text read from now on.  The previous setting.")
        .def(
            "set_duplicate_checking",
            [](IniObject &self, bool on) {
                return self.With([&](IniFile i) { return Checked(Ini_SetDuplicateChecking(i, on)) == 1; });
            },
            py::arg("check"), "A put onto an existing tag replaces it (True, the default).  The previous setting.")
        .def(
            "set_add_quotes",
            [](IniObject &self, bool on) {
                return self.With([&](IniFile i) { return Checked(Ini_SetAddQuotesToStrings(i, on)) == 1; });
            },
            py::arg("add_quotes"), "String puts write their values between double quotes.  The previous setting.")
        .def(
            "set_max_value_line_length",
            [](IniObject &self, int length) {
                // Unlike the switches above, the answer is a number and is returned as such; a
                // negative code raises first.
                return self.With([&](IniFile i) { return Checked(Ini_SetMaxValueLineLength(i, length)); });
            },
            py::arg("length"), "The longest value written on one line (0 to 1024).  The previous length.")
        .def(
            "put_string", [](IniObject &self, Name s, Name t, Name v) { PutString(self, s, t, v, false, {}); }, section,
            tag, py::arg("value"), "Stores a text with backslash escapes, so any text survives a file.")
        .def(
            "get_string",
            [](IniObject &self, Name s, Name t, const Default &d) { return GetString(self, s, t, d, false); }, section,
            tag, fallback, "The text of put_string, escapes decoded; default when missing.")
        .def("put_raw", &PutString, section, tag, py::arg("value"), py::arg("raw") = true,
             py::arg("quoted") = py::none(),
             "Stores the text as it is; quoted=True/False overrides set_add_quotes for this put.")
        .def(
            "get_raw", [](IniObject &self, Name s, Name t, const Default &d) { return GetString(self, s, t, d, true); },
            section, tag, fallback, "The stored text as it is; default when missing.")
        .def("put_int", &PutInt, section, tag, py::arg("value"),
             "Stores an integer from -2**63 to 2**64-1 as decimal text.")
        .def("get_int", &GetInt, section, tag, fallback,
             "The integer (-2**63 to 2**64-1); default when missing or blank.")
        .def("put_float", &PutFloat, section, tag, py::arg("value"),
             "Stores a float as the shortest text that reads back exactly.")
        .def("get_float", &GetFloat, section, tag, fallback, "The float; default when missing or blank.")
        .def("put_bool", &PutBool, section, tag, py::arg("value"), "Stores True or False.")
        .def("get_bool", &GetBool, section, tag, fallback,
             "True or False (the words, any case); default when missing or blank.")
        .def("put_bytes", &PutBytes, section, tag, py::arg("data"), "Stores a byte block as printable text.")
        .def("get_bytes", &GetBytes, section, tag, fallback, "The byte block of put_bytes; default when missing.")
        .def(
            "line_of_last_access",
            [](IniObject &self) { return self.With([&](IniFile i) { return Ini_LineOfLastAccess(i); }); },
            "The line of the item the last successful lookup found: -1 before any, 0 for a put item.")
        .def(
            "sort",
            [](IniObject &self) {
                self.With([&](IniFile i) {
                    Ini_Sort(i);
                    // The 0 goes nowhere: the outer lambda returns nothing, so Python sees None.
                    return 0;
                });
            },
            "Sorts sections and items by name and keeps them so.")
        .def(
            "disable_sorting",
            [](IniObject &self) {
                self.With([&](IniFile i) {
                    Ini_DisableSorting(i);
                    return 0;
                });
            },
            "Keeps the present order; later names go at the end.")
        .def(
            "sort_internally",
            [](IniObject &self) { self.With([&](IniFile i) { return Checked(Ini_SortInternally(i)); }); },
            "Builds name-ordered indexes for lookups, leaving the written order alone.")
        .def(
            "disable_internal_sorting",
            [](IniObject &self) {
                self.With([&](IniFile i) {
                    Ini_DisableInternalSorting(i);
                    return 0;
                });
            },
            "Drops the indexes of sort_internally().")
        .def("copy_section", &CopySection, py::arg("section"), py::arg("destination"),
             py::arg("new_section") = py::none(), py::arg("overwrite") = false,
             "Copies the items of a section (every section for None) into destination, under new_section if given.")
        .def(
            "read_from_registry",
            [](IniObject &self, int root, Name path) {
                std::string p = BytesOf(path, "path");
                // Runs like a file call, without the interpreter's lock, but with no FileUse: the
                // exception then carries None for its filename, since the path names a key and not
                // a file.
                Checked(self.WithoutInterpreter([&](IniFile i) { return Ini_ReadFromRegistry(i, root, p.c_str()); }));
            },
            py::arg("root"), py::arg("path"), "Adds the sections under a key of the key store (root 0 to 3).")
        .def(
            "write_to_registry",
            [](IniObject &self, int root, Name path) {
                std::string p = BytesOf(path, "path");
                Checked(self.WithoutInterpreter([&](IniFile i) { return Ini_WriteToRegistry(i, root, p.c_str()); }));
            },
            py::arg("root"), py::arg("path"),
            "Replaces the subkeys of a key of the key store by the object's sections.");

    // IniFile has to be registered before this type, which names it as its base and inherits its
    // methods in Python. Only the constructor is defined anew.
    py::class_<BytesIniObject, IniObject>(m, "BytesIniFile",
                                          "An IniFile that hands out bytes where IniFile hands out str.")
        .def(py::init<bool, bool>(), py::arg("sorted") = false, py::arg("keep_layout") = false);

    // There is no object to ask whether texts are str or bytes, so the caller says it with
    // as_bytes.
    m.def("unescape", &Unescape, py::arg("stored"), py::arg("as_bytes") = false,
          "Decodes a stored text (as item_at gives it) the way get_string does.");
    // Needs neither an object nor a lock.
    m.def(
        "error_message", [](int code) { return std::string(Ini_GetErrorString(code)); }, py::arg("code"),
        "The library's message for an error code.");
}
