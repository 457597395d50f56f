/*
 * setwick/ini.hpp: the C++ face of <setwick/ini.h>, header-only, C++17 and
 * later, built on the C API alone.
 *
 *     setwick::IniFile ini;                          // sorting off
 *     ini.read_file("app.ini");                      // throws setwick::error
 *     int width = ini.get_or("Panel", "width", 640);
 *     std::optional<std::string> title = ini.get<std::string>("Panel", "title");
 *     ini.put("Panel", "width", 800);
 *     for (auto section : ini.sections())
 *         for (auto [tag, value] : ini.items(section))
 *             std::cout << section << '.' << tag << " = " << value << '\n';
 *     ini.write_file("app.ini");
 *
 * Errors.  The library's negative codes travel in a std::error_code of
 * setwick::ini_category(), whose messages are Ini_GetErrorString's; IniError
 * values compare with it directly (ec == IniError_NotFound).  Every operation
 * that can fail comes twice: one throws setwick::error (a std::system_error)
 * and one is noexcept and takes a std::error_code& as its last argument,
 * cleared on success.  Only the second form is meant for code built without
 * exceptions; there the first aborts.  The error read_file and write_file
 * throw adds to the library's message the system's reason, when the path
 * shows one: "setwick::IniFile::write_file /x/app.ini: Access denied (no such
 * folder: /x)"; file_failure_reason gives the same reason to the error_code
 * form's callers.  A failure to allocate the face's own
 * strings is reported as IniError_OutOfMemory like the library's own.  An
 * exception thrown by the caller's code that the library runs (a section
 * filter, a stream's buffer) cannot cross the C API: it is held while the
 * library finishes, then thrown again by the throwing form; the error_code
 * form reports IniError_ErrorReadingFromFile or IniError_FileIOError instead.
 *
 * Typed gets.  get<T> gives std::optional<T>: the value, or std::nullopt when
 * the item is missing, blank, or holds text that is no value of T.  Its
 * error_code form tells those apart: ec stays clear for a missing or blank
 * item and holds the format error (IniError_InvalidIntegerNumber, ...) for
 * text that does not parse.  The throwing form does not throw for a format
 * error, only for failures of the object itself (no object, no memory).
 *
 * Names and texts are taken as const char *, std::string or std::string_view.
 * The C API sees texts up to their first NUL character, so a text holding one
 * is refused with IniError_ValueOutOfRange rather than cut.  A null const char *
 * is passed on as null: gets find nothing, puts refuse it.
 *
 * An IniFile owns one C object and disposes of it; it moves but does not
 * copy.  The C handle type holds the name IniFile at global scope, so name
 * the class setwick::IniFile, or bring it in within a namespace of yours.  A moved-from IniFile holds no object, and
 * every operation on it reports IniError_NullArgument.  Like the C object it belongs to one thread at a time, also for
 * its const operations: lookups update its caches.
 */
#ifndef SETWICK_INI_HPP
#define SETWICK_INI_HPP

#include <setwick/ini.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>
#if defined(_WIN32)
#include <locale.h>
#include <stdlib.h>
#endif

// access(2) takes the path's own bytes; on Windows (MinGW has the header too)
// paths are wide, and the checks are left out.
#if !defined(_WIN32) && __has_include(<unistd.h>)
#include <unistd.h>
#define SETWICK_INI_ACCESS_CHECKS 1
#else
#define SETWICK_INI_ACCESS_CHECKS 0
#endif

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#define SETWICK_INI_EXCEPTIONS 1
#else
#define SETWICK_INI_EXCEPTIONS 0
#endif

namespace setwick {

namespace detail {

class ini_category_type final : public std::error_category {
  public:
    const char *name() const noexcept override { return "setwick-ini"; }
    std::string message(int code) const override { return Ini_GetErrorString(code); }
};

} // namespace detail

// The category of the library's error codes.
inline const std::error_category &ini_category() noexcept {
    static const detail::ini_category_type category;
    return category;
}

// A failure of the library: code() holds its negative code.  what() is
// "WHAT: message", and " (reason)" after it when a reason is given.
class error : public std::system_error {
  public:
    explicit error(int code) : std::system_error(code, ini_category()), text_(std::system_error::what()) {}
    error(int code, const std::string &what, const std::string &reason = {})
        : std::system_error(code, ini_category(), what),
          text_(reason.empty() ? std::string(std::system_error::what())
                               : std::string(std::system_error::what()) + " (" + reason + ")") {}
    const char *what() const noexcept override { return text_.what(); }

  private:
    std::runtime_error text_; // copied without throwing, as an exception must be
};

namespace detail {

// The system's text for an errno value, as a phrase: "permission denied".
inline std::string system_phrase(int value) {
    std::string text = std::generic_category().message(value);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// errno of access(2) for the path, or 0 where the system has no such call.
inline int access_error(const std::filesystem::path &path, bool writing) {
#if SETWICK_INI_ACCESS_CHECKS
    return ::access(path.c_str(), writing ? W_OK : R_OK) == 0 ? 0 : errno;
#else
    (void)path;
    (void)writing;
    return 0;
#endif
}

// What keeps the folder a file is to be in from being used: empty when it is
// a folder that can be searched (and written, for a write).
inline std::string folder_problem(const std::filesystem::path &folder, bool writing) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status)) {
        int refused = access_error(folder, writing);
        return refused ? "folder " + folder.string() + ": " + system_phrase(refused) : std::string();
    }
    if (fs::exists(status))
        return "not a folder: " + folder.string();
    // The nearest folder above that exists, or what stops the walk there.
    for (fs::path above = folder.parent_path(); !above.empty(); above = above.parent_path()) {
        status = fs::status(above, ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return "not a folder: " + above.string();
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            return "folder " + above.string() + ": " + system_phrase(ec.value());
        if (fs::exists(status) || above == above.parent_path())
            break;
    }
    return "no such folder: " + folder.string();
}

inline bool is_file_code(int code, bool &writing) {
    switch (code) {
    case IniError_FileNotOpenedForReading:
    case IniError_ErrorReadingFromFile: writing = false; return true;
    case IniError_AccessDenied:
    case IniError_NoFreeTempFileName:
    case IniError_TempFileNotCreated:
    case IniError_FileStatusUnavailable:
    case IniError_FileIOError:
    case IniError_NotFound:
    case IniError_RenameFailed: writing = true; return true;
    default: return false;
    }
}

} // namespace detail

// Why a read (Ini_ReadFromFile) or a write (Ini_WriteToFile) of the file at
// path failed with code, worked out after the fact from the file and its
// folder, as the system sees them now: "no such file", "no such folder: /x",
// "not a folder: /x/f.ini", "a folder, not a file", "not a regular file", or
// the system's own words for what access(2) refuses ("permission denied",
// "read-only file system").  The library's codes stay as they are; this only
// explains them.  Empty for a code that is not about the file (a full disk,
// a name that cannot be written), and when nothing about the path explains
// the failure.  Allocates; otherwise throws nothing.
inline std::string file_failure_reason(const std::filesystem::path &path, int code) {
    namespace fs = std::filesystem;
    bool writing = false;
    if (path.empty() || !detail::is_file_code(code, writing))
        return {};
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        return "a folder, not a file";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return "not a regular file";
    if (fs::exists(status)) {
        if (int refused = detail::access_error(path, writing))
            return detail::system_phrase(refused);
        if (!writing)
            return {};
    } else if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        return detail::system_phrase(ec.value());
    }
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string problem = detail::folder_problem(folder, writing);
    if (problem.empty() && !writing && !fs::exists(status))
        return "no such file";
    return problem;
}

} // namespace setwick

inline std::error_code make_error_code(IniError code) noexcept {
    return std::error_code(static_cast<int>(code), setwick::ini_category());
}

template <> struct std::is_error_code_enum<IniError> : std::true_type {};

namespace setwick {

class IniFile;

namespace detail {

inline std::error_code code_of(int result) noexcept {
    return result < 0 ? std::error_code(result, ini_category()) : std::error_code();
}

[[noreturn]] inline void raise(int result, const std::string &what, const std::string &reason = {}) {
#if SETWICK_INI_EXCEPTIONS
    throw error(result, what, reason);
#else
    (void)result;
    (void)what;
    (void)reason;
    std::abort();
#endif
}

// The result of a C call for the throwing forms: passed on, or thrown.
inline int checked(int result, const char *what) {
    if (result < 0)
        raise(result, what);
    return result;
}

// Runs the face's own work that may allocate: a failure to allocate becomes
// IniError_OutOfMemory.  Nothing else in that work throws.
template <typename Work> int guarded(Work &&work) noexcept {
#if SETWICK_INI_EXCEPTIONS
    try {
        return work();
    } catch (...) {
        return IniError_OutOfMemory;
    }
#else
    return work();
#endif
}

// Holds what the caller's code threw while the library ran it, so that it is
// thrown again once the library has returned.
class held_exception {
  public:
    // Runs the caller's code; when it throws, keeps the exception and gives
    // `code` to the library instead.
    template <typename Work> int run(Work &&work, int code) noexcept {
#if SETWICK_INI_EXCEPTIONS
        try {
            return work();
        } catch (...) {
            if (!held_)
                held_ = std::current_exception();
            return code;
        }
#else
        (void)code;
        return work();
#endif
    }

    bool holds() const noexcept {
#if SETWICK_INI_EXCEPTIONS
        return held_ != nullptr;
#else
        return false;
#endif
    }

    void take_from(held_exception &other) noexcept {
#if SETWICK_INI_EXCEPTIONS
        if (!held_)
            held_ = std::exchange(other.held_, nullptr);
#else
        (void)other;
#endif
    }

    void rethrow_if_held() {
#if SETWICK_INI_EXCEPTIONS
        if (held_)
            std::rethrow_exception(std::exchange(held_, nullptr));
#endif
    }

  private:
#if SETWICK_INI_EXCEPTIONS
    std::exception_ptr held_;
#endif
};

// A text argument as the C API takes it: zero-terminated.  A C string or a
// std::string passes as it is; a view is copied, into the inline buffer when
// it fits.  Nothing here throws: a refused text or a failed allocation
// leaves its code in status() for the operation to report.
class c_text {
  public:
    c_text(const char *text) noexcept : text_(text) {}
    c_text(const std::string &text) noexcept : text_(text.c_str()) { refuse_nul(text.data(), text.size()); }
    c_text(std::string_view text) noexcept { copy(text); }
#if defined(_WIN32)
    // A Windows path, held in UTF-16, in the process's ANSI code page, which
    // the C API's paths are in (what the standard library would make of it
    // differs: UTF-8 with GCC, the ANSI code page with MSVC).  A path the code
    // page cannot spell is refused.
    c_text(const std::wstring &text) noexcept { copy_ansi(text); }
#endif
    c_text(const c_text &) = delete;
    c_text &operator=(const c_text &) = delete;
    ~c_text() { std::free(heap_); }

    const char *get() const noexcept { return text_; }
    // 0, or the code that keeps this text from the C API.
    int status() const noexcept { return status_; }

  private:
    void refuse_nul(const char *data, std::size_t size) noexcept {
        if (size != 0 && std::memchr(data, '\0', size))
            status_ = IniError_ValueOutOfRange;
    }

    void copy(std::string_view text) noexcept {
        refuse_nul(text.data(), text.size());
        if (status_ != 0)
            return;
        char *target = inline_;
        if (text.size() >= sizeof inline_) {
            heap_ = static_cast<char *>(std::malloc(text.size() + 1));
            if (!heap_) {
                status_ = IniError_OutOfMemory;
                return;
            }
            target = heap_;
        }
        if (!text.empty())
            std::memcpy(target, text.data(), text.size());
        target[text.size()] = '\0';
        text_ = target;
    }

#if defined(_WIN32)
    void copy_ansi(const std::wstring &text) noexcept {
        if (text.find(L'\0') != std::wstring::npos) {
            status_ = IniError_ValueOutOfRange;
            return;
        }
        static const _locale_t ansi = _create_locale(LC_ALL, ".ACP");
        std::size_t size = ansi ? _wcstombs_l(nullptr, text.c_str(), 0, ansi) : static_cast<std::size_t>(-1);
        if (size == static_cast<std::size_t>(-1)) {
            status_ = IniError_ValueOutOfRange;
            return;
        }
        char *target = inline_;
        if (size >= sizeof inline_) {
            heap_ = static_cast<char *>(std::malloc(size + 1));
            if (!heap_) {
                status_ = IniError_OutOfMemory;
                return;
            }
            target = heap_;
        }
        _wcstombs_l(target, text.c_str(), size + 1, ansi);
        text_ = target;
    }
#endif

    const char *text_ = nullptr;
    char *heap_ = nullptr;
    int status_ = 0;
    char inline_[112];
};

// The first code among the texts that keeps one of them from the C API.
template <typename... Texts> int refused(const Texts &...texts) noexcept {
    int status = 0;
    ((status = status != 0 ? status : texts.status()), ...);
    return status;
}

// The typed gets' answers for present text that is no value of the type.
inline bool is_format_error(int result) noexcept {
    return result == IniError_InvalidIntegerNumber || result == IniError_InvalidUnsignedIntegerNumber ||
           result == IniError_InvalidFloatingPointNumber || result == IniError_InvalidBooleanValue;
}

template <typename> inline constexpr bool always_false = false;

template <typename T>
inline constexpr bool is_character =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>
#if defined(__cpp_char8_t)
    || std::is_same_v<T, char8_t>
#endif
    ;

// Integers of the face: every integer type but bool and the character types.
template <typename T>
inline constexpr bool is_integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !is_character<T>;

template <typename T>
inline constexpr bool is_text = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

using bytes = std::vector<std::byte>;

struct free_deleter {
    void operator()(void *block) const noexcept { std::free(block); }
};

// Reads an integer through the C get of its width.  A type narrower than
// that takes only the values it can hold; others get the C get's own format
// error, as an out-of-range number does there.
template <typename T, typename Wide>
int get_integer(int (*get)(::IniFile, const char *, const char *, Wide *), [[maybe_unused]] int formatError,
                ::IniFile ini, const char *section, const char *tag, T &value) noexcept {
    Wide wide = 0;
    int result = get(ini, section, tag, &wide);
    if (result != 1)
        return result;
    if constexpr (sizeof(T) < sizeof(Wide)) {
        if (wide > static_cast<Wide>(std::numeric_limits<T>::max()))
            return formatError;
        if constexpr (std::is_signed_v<T>)
            if (wide < static_cast<Wide>(std::numeric_limits<T>::min()))
                return formatError;
    }
    value = static_cast<T>(wide);
    return 1;
}

using text_getter = int (*)(::IniFile, const char *, const char *, const char **);

// One C get for a value of T: 1 with `value` set, 0 missing, or a code.
template <typename T>
int get_value(::IniFile ini, const char *section, const char *tag, T &value, [[maybe_unused]] text_getter getText) {
    if constexpr (std::is_same_v<T, bool>) {
        int flag = 0;
        int result = Ini_GetBoolean(ini, section, tag, &flag);
        value = flag != 0;
        return result;
    } else if constexpr (is_integer<T> && std::is_signed_v<T>) {
        static_assert(sizeof(T) <= sizeof(long long), "setwick::IniFile: integers of at most 64 bits");
        if constexpr (sizeof(T) <= sizeof(int))
            return get_integer(Ini_GetInt, IniError_InvalidIntegerNumber, ini, section, tag, value);
        else
            return get_integer(Ini_GetInt64, IniError_InvalidIntegerNumber, ini, section, tag, value);
    } else if constexpr (is_integer<T>) {
        static_assert(sizeof(T) <= sizeof(unsigned long long), "setwick::IniFile: integers of at most 64 bits");
        if constexpr (sizeof(T) <= sizeof(unsigned))
            return get_integer(Ini_GetUInt, IniError_InvalidUnsignedIntegerNumber, ini, section, tag, value);
        else
            return get_integer(Ini_GetUInt64, IniError_InvalidIntegerNumber, ini, section, tag, value);
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
        double wide = 0;
        int result = Ini_GetDouble(ini, section, tag, &wide);
        if (result != 1)
            return result; // a refused text leaves a partial conversion in `wide`: not handed out
        if constexpr (std::is_same_v<T, float>) {
            // As the double reading refuses what a double cannot hold: beyond
            // this a finite value rounds to no float, and a nonzero one that
            // rounds to 0 has lost all it was.  One that becomes a subnormal
            // keeps some precision and is taken, as the double reading takes
            // its own.  Infinities and NaN stay what they are.
            const double limit =
                std::numeric_limits<float>::max() +
                std::ldexp(1.0, std::numeric_limits<float>::max_exponent - std::numeric_limits<float>::digits - 1);
            if (std::isfinite(wide) && std::fabs(wide) >= limit)
                return IniError_InvalidFloatingPointNumber;
            if (wide != 0 && static_cast<float>(wide) == 0)
                return IniError_InvalidFloatingPointNumber;
        }
        value = static_cast<T>(wide);
        return 1;
    } else if constexpr (is_text<T>) {
        const char *text = nullptr;
        int result = getText(ini, section, tag, &text);
        if (result == 1)
            value = text;
        return result;
    } else if constexpr (std::is_same_v<T, bytes>) {
        unsigned char *data = nullptr;
        long size = 0;
        int result = Ini_GetData(ini, section, tag, &data, &size);
        std::unique_ptr<unsigned char, free_deleter> block(data);
        if (result == 1) {
            auto first = reinterpret_cast<const std::byte *>(data);
            value.assign(first, first + size);
        }
        return result;
    } else {
        static_assert(always_false<T>, "setwick::IniFile::get: bool, integers, float, double, std::string, "
                                       "std::string_view or std::vector<std::byte>");
        return 0;
    }
}

// One C put for a value of T.
template <typename T> int put_value(::IniFile ini, const char *section, const char *tag, const T &value) {
    if constexpr (std::is_same_v<T, bool>) {
        return Ini_PutBoolean(ini, section, tag, value ? 1 : 0);
    } else if constexpr (is_integer<T> && std::is_signed_v<T>) {
        static_assert(sizeof(T) <= sizeof(long long), "setwick::IniFile: integers of at most 64 bits");
        if constexpr (sizeof(T) <= sizeof(int))
            return Ini_PutInt(ini, section, tag, value);
        else
            return Ini_PutInt64(ini, section, tag, value);
    } else if constexpr (is_integer<T>) {
        static_assert(sizeof(T) <= sizeof(unsigned long long), "setwick::IniFile: integers of at most 64 bits");
        if constexpr (sizeof(T) <= sizeof(unsigned))
            return Ini_PutUInt(ini, section, tag, value);
        else
            return Ini_PutUInt64(ini, section, tag, value);
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
        return Ini_PutDouble(ini, section, tag, value);
    } else if constexpr (std::is_same_v<T, bytes>) {
        return Ini_PutData(ini, section, tag, reinterpret_cast<const unsigned char *>(value.data()),
                           static_cast<long>(value.size()));
    } else if constexpr (std::is_convertible_v<const T &, std::string_view>) {
        const c_text text(value);
        if (text.status() != 0)
            return text.status();
        return Ini_PutString(ini, section, tag, text.get());
    } else {
        static_assert(always_false<T>, "setwick::IniFile::put: bool, integers, float, double, text or "
                                       "std::vector<std::byte>");
        return 0;
    }
}

// The value type of get_or's fallback: C strings come back as std::string.
template <typename T> struct fallback { using type = std::decay_t<T>; };
template <> struct fallback<const char *> { using type = std::string; };
template <> struct fallback<char *> { using type = std::string; };
template <typename T> using fallback_t = typename fallback<std::decay_t<T>>::type;

// The stored value of an item decoded as the string gets decode it.
inline std::string decoded(const char *stored) {
    char *copy = nullptr;
    if (Ini_UnescapeStringCopy(stored, &copy) < 0) {
#if SETWICK_INI_EXCEPTIONS
        throw std::bad_alloc();
#else
        std::abort();
#endif
    }
    std::unique_ptr<char, free_deleter> owned(copy);
    return std::string(copy);
}

// The line function over a LineFile: the library's own line splitting and
// line numbers, whatever the bytes come from.
inline int next_line(void *lines, char *line, int maxChars, int *endOfFile, int *lineNumber) noexcept {
    auto lineFile = static_cast<LineFile>(lines);
    int result = LineFile_Read(lineFile, line, static_cast<unsigned>(maxChars), nullptr, endOfFile);
    if (result >= 0 && lineNumber)
        *lineNumber = LineFile_NumLinesRead(lineFile);
    return result;
}

// Bytes of a std::istream, taken from its buffer: the stream's flags stay as
// they were, so a stream that throws on failbit does not throw at its end.
struct stream_source {
    std::istream &in;
    held_exception &failure;

    static int read(void *self, int maxBytes, int *delivered, char *buffer) noexcept {
        auto source = static_cast<stream_source *>(self);
        return source->failure.run(
            [&] {
                *delivered = static_cast<int>(source->in.rdbuf()->sgetn(buffer, maxBytes));
                return 0;
            },
            IniError_ErrorReadingFromFile);
    }
};

// Lines written end with CR LF, as in the files the library writes.
// The text of a block the library handed out, into `text`; the block is
// freed either way.  0, or IniError_OutOfMemory when the copy cannot be made.
inline int take_text(char *block, long size, std::string &text) noexcept {
    std::unique_ptr<char, void (*)(void *)> owned(block, std::free);
    return guarded([&] {
        text.assign(block, static_cast<std::size_t>(size));
        return 0;
    });
}

// The caller's section filter, kept at a fixed address for the C object.
struct section_filter {
    std::function<bool(std::string_view)> keep;
    held_exception failure;

    static int call(::IniFile, void *self, const char *name) noexcept {
        auto filter = static_cast<section_filter *>(self);
        // Once the filter has thrown, the rest of the text is dropped.
        if (filter->failure.holds())
            return 0;
        return filter->failure.run([&] { return filter->keep(name) ? 1 : 0; }, 0);
    }
};

// The walk over positions 1 to n of the C object that the iterators of both
// ranges share; Iterator says what a position gives.
template <typename Iterator> class position_walk {
  public:
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag; // each step makes its value
    using iterator_concept = std::forward_iterator_tag;

    Iterator &operator++() noexcept {
        ++position_;
        return static_cast<Iterator &>(*this);
    }
    Iterator operator++(int) noexcept {
        Iterator before = static_cast<Iterator &>(*this);
        ++position_;
        return before;
    }
    friend bool operator==(const Iterator &a, const Iterator &b) noexcept { return a.position_ == b.position_; }
    friend bool operator!=(const Iterator &a, const Iterator &b) noexcept { return !(a == b); }

  protected:
    position_walk() = default;
    position_walk(::IniFile ini, int position) noexcept : ini_(ini), position_(position) {}
    ::IniFile ini_ = nullptr;
    int position_ = 1;
};

} // namespace detail

// A section's name as sections() yields it: a std::string_view of the
// object's own text, valid until that section is removed or the object is
// disposed of.  It also remembers which section it names, so that items()
// walks that very section even when others share its name.
class section_name : public std::string_view {
  public:
    section_name() = default;

  private:
    friend class IniFile;
    friend class section_range;
    section_name(const char *name, int position) noexcept
        : std::string_view(name ? name : ""), position_(name ? position : 0) {}
    int position_ = 0;
};

// The sections of an object in output order (file order, or name order while
// sorting is on), as section_name.  A range and its iterators hold the C
// object, not the IniFile: they stay usable while that object lives, also
// across moves of the IniFile.  Adding or removing sections during a walk
// shifts what the following steps see (never beyond the present sections);
// finish the walk before changing the object.
class section_range {
  public:
    class iterator : public detail::position_walk<iterator> {
      public:
        using value_type = section_name;
        using reference = section_name;

        iterator() = default;
        section_name operator*() const noexcept {
            const char *name = nullptr;
            Ini_NthSection(ini_, position_, &name, nullptr, nullptr);
            return section_name(name, position_);
        }

      private:
        friend class section_range;
        iterator(::IniFile ini, int position) noexcept : position_walk(ini, position) {}
    };

    section_range() = default;
    iterator begin() const noexcept { return iterator(ini_, 1); }
    iterator end() const noexcept { return iterator(ini_, static_cast<int>(size()) + 1); }
    std::size_t size() const noexcept {
        int count = ini_ ? Ini_NumberOfSections(ini_) : 0;
        return count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    bool empty() const noexcept { return size() == 0; }

  private:
    friend class IniFile;
    explicit section_range(::IniFile ini) noexcept : ini_(ini) {}
    ::IniFile ini_ = nullptr;
};

// The items of one section in output order, as pairs of the tag (the
// object's own text, valid until the item is removed or replaced) and the
// value with its escapes decoded (a fresh std::string: reading an item
// allocates, and throws std::bad_alloc when memory runs out, as std::string
// does).  Every item comes at its own place, items of the same tag each with
// their own value.  Valid as section_range is.
class item_range {
  public:
    using item = std::pair<std::string_view, std::string>;

    class iterator : public detail::position_walk<iterator> {
      public:
        using value_type = item;
        using reference = item;

        iterator() = default;
        item operator*() const {
            const char *tag = nullptr, *stored = nullptr;
            if (Ini_NthItem(ini_, section_, position_, &tag, &stored, nullptr, nullptr) != 1)
                return item();
            return item(tag, detail::decoded(stored));
        }

      private:
        friend class item_range;
        iterator(::IniFile ini, int section, int position) noexcept : position_walk(ini, position), section_(section) {}
        int section_ = 0;
    };

    item_range() = default;
    iterator begin() const noexcept { return iterator(ini_, section_, 1); }
    iterator end() const noexcept { return iterator(ini_, section_, static_cast<int>(size()) + 1); }
    std::size_t size() const noexcept {
        int count = 0;
        if (ini_ && Ini_NthSection(ini_, section_, nullptr, nullptr, &count) != 1)
            count = 0;
        return static_cast<std::size_t>(count);
    }
    bool empty() const noexcept { return size() == 0; }

  private:
    friend class IniFile;
    item_range(::IniFile ini, int section) noexcept : ini_(ini), section_(section) {}
    ::IniFile ini_ = nullptr;
    int section_ = 0; // 0: no section, nothing to walk
};

class IniFile {
    using text_arg = detail::c_text;

  public:
    using handle = ::IniFile;

    // A new empty object with the default format options; sorted keeps its
    // sections and items in name order.  Throws setwick::error
    // (IniError_OutOfMemory) when it cannot be made; the error_code form
    // then holds no object.
    IniFile() : IniFile(false) {}
    explicit IniFile(bool sorted) : handle_(Ini_New(sorted ? 1 : 0)) {
        if (!handle_)
            detail::raise(IniError_OutOfMemory, "setwick::IniFile");
    }
    IniFile(bool sorted, std::error_code &ec) noexcept : handle_(Ini_New(sorted ? 1 : 0)) {
        ec = detail::code_of(handle_ ? 0 : IniError_OutOfMemory);
    }
    // No pointer stands for the sorting flag: IniFile("app.ini") is a mistake.
    template <typename T> IniFile(T *) = delete;

    // Takes ownership of a C object (null allowed: no object).
    [[nodiscard]] static IniFile adopt(handle owned) noexcept { return IniFile(owned, adopting()); }

    IniFile(IniFile &&other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), filter_(std::move(other.filter_)) {}
    IniFile &operator=(IniFile &&other) noexcept {
        if (this != &other) {
            Ini_Dispose(handle_);
            handle_ = std::exchange(other.handle_, nullptr);
            filter_ = std::move(other.filter_);
        }
        return *this;
    }
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;
    ~IniFile() { Ini_Dispose(handle_); }

    friend void swap(IniFile &a, IniFile &b) noexcept {
        std::swap(a.handle_, b.handle_);
        std::swap(a.filter_, b.filter_);
    }

    // The C object, still owned by this IniFile.
    handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Gives up the C object, for Ini_Dispose by the caller.  A section filter
    // set here is taken off it first, since it lives in this IniFile.
    [[nodiscard]] handle release() noexcept {
        if (filter_ && handle_)
            Ini_SetSectionFilter(handle_, nullptr, nullptr);
        filter_.reset();
        return std::exchange(handle_, nullptr);
    }

    // ---- Reading and writing text.  Reading adds to what the object holds.
    // Every form reads the same text the same way, with lines ended by LF,
    // CR LF, CR or LF CR and cut after 1024 characters, and writes it with
    // lines ended by CR LF.  An object keeping its layout (Ini_SetKeepLayout)
    // keeps the bytes of read_file and read_string exactly, and gives them
    // back through write_file, write_string and write_stream.

    void read_file(const std::filesystem::path &path) {
        detail::held_exception failure;
        int result = read_file_code(path, failure);
        failure.rethrow_if_held();
        raise_if(result, "read_file", path);
    }
    void read_file(const std::filesystem::path &path, std::error_code &ec) noexcept {
        detail::held_exception failure;
        ec = detail::code_of(read_file_code(path, failure));
    }
    // Writes through a temporary file that replaces the old one whole.
    void write_file(const std::filesystem::path &path) const { raise_if(write_file_code(path), "write_file", path); }
    void write_file(const std::filesystem::path &path, std::error_code &ec) const noexcept {
        ec = detail::code_of(write_file_code(path));
    }

    // Reads the stream to its end through its buffer; the stream's flags are
    // left alone.  A stream that has already failed (a file that did not
    // open) gives IniError_FileNotOpenedForReading.
    void read_stream(std::istream &in) {
        detail::held_exception failure;
        int result = read_stream_code(in, failure);
        failure.rethrow_if_held();
        detail::checked(result, "setwick::IniFile::read_stream");
    }
    void read_stream(std::istream &in, std::error_code &ec) noexcept {
        detail::held_exception failure;
        ec = detail::code_of(read_stream_code(in, failure));
    }
    void read_string(std::string_view text) {
        detail::held_exception failure;
        int result = read_string_code(text, failure);
        failure.rethrow_if_held();
        detail::checked(result, "setwick::IniFile::read_string");
    }
    void read_string(std::string_view text, std::error_code &ec) noexcept {
        detail::held_exception failure;
        ec = detail::code_of(read_string_code(text, failure));
    }

    // Writes the text write_string gives, then flushes; a stream that fails
    // gives IniError_FileIOError.
    void write_stream(std::ostream &out) const {
        detail::held_exception failure;
        int result = write_stream_code(out, failure);
        failure.rethrow_if_held();
        detail::checked(result, "setwick::IniFile::write_stream");
    }
    void write_stream(std::ostream &out, std::error_code &ec) const noexcept {
        detail::held_exception failure;
        ec = detail::code_of(write_stream_code(out, failure));
    }
    // The text write_file would put in a file, byte for byte.
    [[nodiscard]] std::string write_string() const {
        std::string text;
        detail::checked(write_string_code(text), "setwick::IniFile::write_string");
        return text;
    }
    [[nodiscard]] std::string write_string(std::error_code &ec) const noexcept {
        std::string text;
        ec = detail::code_of(write_string_code(text));
        return text;
    }

    // The key store: one subkey of the target key per section, one string
    // value per item; root_key 0 to 3.  Reading adds to the object; writing
    // replaces every subkey of the target key.
    void read_registry(int root_key, const text_arg &subkey_path) {
        detail::checked(read_registry_code(root_key, subkey_path), "setwick::IniFile::read_registry");
    }
    void read_registry(int root_key, const text_arg &subkey_path, std::error_code &ec) noexcept {
        ec = detail::code_of(read_registry_code(root_key, subkey_path));
    }
    void write_registry(int root_key, const text_arg &subkey_path) const {
        detail::checked(write_registry_code(root_key, subkey_path), "setwick::IniFile::write_registry");
    }
    void write_registry(int root_key, const text_arg &subkey_path, std::error_code &ec) const noexcept {
        ec = detail::code_of(write_registry_code(root_key, subkey_path));
    }

    // ---- Typed values.  T is bool, an integer type of up to 64 bits (not a
    // character type), float, double, std::string, std::string_view or
    // std::vector<std::byte>.  Numbers and booleans are stored as their
    // plain text, strings with their control characters, quotes and
    // backslashes escaped, byte blocks as printable text.  A narrower
    // integer or a float takes only the values it can hold (others are a
    // format error): a float refuses a finite number beyond its range and
    // a nonzero one so small that it would become 0, and takes one that
    // becomes a subnormal float, as the double get does for doubles.
    //
    // get<std::string_view> borrows the object's decoding buffer: the view is
    // valid until the next get of a std::string or std::string_view on this
    // object (get_or's included), or until the object changes or goes.
    // Walking items() leaves the buffer alone.

    template <typename T> [[nodiscard]] std::optional<T> get(const text_arg &section, const text_arg &tag) const {
        std::optional<T> value;
        int result = get_code(section, tag, value, Ini_GetPointerToString);
        if (result < 0 && !detail::is_format_error(result))
            detail::raise(result, "setwick::IniFile::get");
        return value;
    }
    template <typename T>
    [[nodiscard]] std::optional<T> get(const text_arg &section, const text_arg &tag,
                                       std::error_code &ec) const noexcept {
        std::optional<T> value;
        ec = detail::code_of(get_code(section, tag, value, Ini_GetPointerToString));
        return value;
    }

    // The value, or the fallback when the item is missing, blank or does not
    // parse.  The type is the fallback's (a C string gives std::string).
    template <typename T>
    [[nodiscard]] detail::fallback_t<T> get_or(const text_arg &section, const text_arg &tag, T &&fallback) const {
        auto value = get<detail::fallback_t<T>>(section, tag);
        return value ? std::move(*value) : detail::fallback_t<T>(std::forward<T>(fallback));
    }
    // Sets ec as get does; the fallback is still given on a format error.
    template <typename T>
    [[nodiscard]] detail::fallback_t<T> get_or(const text_arg &section, const text_arg &tag, T &&fallback,
                                               std::error_code &ec) const noexcept {
        using value_type = detail::fallback_t<T>;
        auto value = get<value_type>(section, tag, ec);
        value_type result{};
        int copied = detail::guarded([&] {
            result = value ? std::move(*value) : value_type(std::forward<T>(fallback));
            return 0;
        });
        if (copied < 0)
            ec = detail::code_of(copied);
        return result;
    }

    // Stores the value under the section and tag, making the section when it
    // is missing; with duplicate checking on (the default) it replaces the
    // items of that tag in place.
    template <typename T> void put(const text_arg &section, const text_arg &tag, const T &value) {
        detail::checked(put_code(section, tag, value), "setwick::IniFile::put");
    }
    template <typename T>
    void put(const text_arg &section, const text_arg &tag, const T &value, std::error_code &ec) noexcept {
        ec = detail::code_of(put_code(section, tag, value));
    }

    // Raw strings: stored and read back exactly, without escaping.
    // get_raw<std::string_view> borrows the item's own text, valid until the
    // item is removed or replaced or the object goes.
    template <typename T = std::string>
    [[nodiscard]] std::optional<T> get_raw(const text_arg &section, const text_arg &tag) const {
        static_assert(detail::is_text<T>, "setwick::IniFile::get_raw: std::string or std::string_view");
        std::optional<T> value;
        detail::checked(get_code(section, tag, value, Ini_GetPointerToRawString), "setwick::IniFile::get_raw");
        return value;
    }
    template <typename T = std::string>
    [[nodiscard]] std::optional<T> get_raw(const text_arg &section, const text_arg &tag,
                                           std::error_code &ec) const noexcept {
        static_assert(detail::is_text<T>, "setwick::IniFile::get_raw: std::string or std::string_view");
        std::optional<T> value;
        ec = detail::code_of(get_code(section, tag, value, Ini_GetPointerToRawString));
        return value;
    }
    void put_raw(const text_arg &section, const text_arg &tag, const text_arg &value) {
        detail::checked(put_raw_code(section, tag, value), "setwick::IniFile::put_raw");
    }
    void put_raw(const text_arg &section, const text_arg &tag, const text_arg &value, std::error_code &ec) noexcept {
        ec = detail::code_of(put_raw_code(section, tag, value));
    }

    // ---- Presence and removal.
    [[nodiscard]] bool contains(const text_arg &section) const {
        return detail::checked(contains_code(section), "setwick::IniFile::contains") > 0;
    }
    [[nodiscard]] bool contains(const text_arg &section, std::error_code &ec) const noexcept {
        return flag(contains_code(section), ec);
    }
    [[nodiscard]] bool contains(const text_arg &section, const text_arg &tag) const {
        return detail::checked(contains_code(section, tag), "setwick::IniFile::contains") > 0;
    }
    [[nodiscard]] bool contains(const text_arg &section, const text_arg &tag, std::error_code &ec) const noexcept {
        return flag(contains_code(section, tag), ec);
    }
    // Removes every section of that name; true when there was one.
    bool erase(const text_arg &section) { return detail::checked(erase_code(section), "setwick::IniFile::erase") > 0; }
    bool erase(const text_arg &section, std::error_code &ec) noexcept { return flag(erase_code(section), ec); }
    // Removes every item of that tag from the section that lookups of the
    // name find (see items()); true when there was one.
    bool erase(const text_arg &section, const text_arg &tag) {
        return detail::checked(erase_code(section, tag), "setwick::IniFile::erase") > 0;
    }
    bool erase(const text_arg &section, const text_arg &tag, std::error_code &ec) noexcept {
        return flag(erase_code(section, tag), ec);
    }
    // The line the item found by the last successful get came from (0 for an
    // item made by a put; -1 before any).
    [[nodiscard]] int line_of_last_access() const {
        detail::checked(present(), "setwick::IniFile::line_of_last_access");
        return Ini_LineOfLastAccess(handle_);
    }
    [[nodiscard]] int line_of_last_access(std::error_code &ec) const noexcept {
        ec = detail::code_of(present());
        return handle_ ? Ini_LineOfLastAccess(handle_) : -1;
    }

    // ---- Iteration.
    [[nodiscard]] section_range sections() const {
        detail::checked(present(), "setwick::IniFile::sections");
        return section_range(handle_);
    }
    [[nodiscard]] section_range sections(std::error_code &ec) const noexcept {
        ec = detail::code_of(present());
        return section_range(handle_);
    }
    // The items of one section.  Given a section_name from sections(), the
    // section it names, even when others share its name.  Given any other
    // name, the section that get and put use for it: the first of that name
    // in output order, except that with sorting or internal sorting on it is
    // any one of them.  No such section: an empty range.
    [[nodiscard]] item_range items(const section_name &section) const {
        if (int position = exact_position(section))
            return item_range(handle_, position);
        return items(static_cast<std::string_view>(section));
    }
    [[nodiscard]] item_range items(const section_name &section, std::error_code &ec) const noexcept {
        if (int position = exact_position(section)) {
            ec.clear();
            return item_range(handle_, position);
        }
        return items(static_cast<std::string_view>(section), ec);
    }
    [[nodiscard]] item_range items(const text_arg &section) const {
        int position = detail::checked(position_code(section), "setwick::IniFile::items");
        return item_range(handle_, position);
    }
    [[nodiscard]] item_range items(const text_arg &section, std::error_code &ec) const noexcept {
        int position = position_code(section);
        ec = detail::code_of(position);
        return item_range(handle_, position < 0 ? 0 : position);
    }

    // ---- Format options.  The setters return the previous setting.
    // Section brackets of '\0' and empty texts keep the present token; a
    // separator or comment marker longer than 7 bytes is refused with
    // IniError_ValueOutOfRange rather than cut.
    void set_tokens(char section_start, char section_end, const text_arg &separator, const text_arg &comment_marker) {
        detail::checked(tokens_code(section_start, section_end, separator, comment_marker),
                        "setwick::IniFile::set_tokens");
    }
    void set_tokens(char section_start, char section_end, const text_arg &separator, const text_arg &comment_marker,
                    std::error_code &ec) noexcept {
        ec = detail::code_of(tokens_code(section_start, section_end, separator, comment_marker));
    }
    bool set_duplicate_checking(bool check) {
        return detail::checked(Ini_SetDuplicateChecking(handle_, check), "setwick::IniFile::set_duplicate_checking");
    }
    bool set_duplicate_checking(bool check, std::error_code &ec) noexcept {
        return flag(Ini_SetDuplicateChecking(handle_, check), ec);
    }
    // Whether string puts mark their items for double quotes when written.
    bool set_add_quotes(bool add) {
        return detail::checked(Ini_SetAddQuotesToStrings(handle_, add), "setwick::IniFile::set_add_quotes");
    }
    bool set_add_quotes(bool add, std::error_code &ec) noexcept {
        return flag(Ini_SetAddQuotesToStrings(handle_, add), ec);
    }
    // Whether the object keeps the layout of the text it reads next, so that
    // a write changes only what changed (Ini_SetKeepLayout); set it before
    // reading.  The previous setting.
    bool set_keep_layout(bool keep) {
        return detail::checked(Ini_SetKeepLayout(handle_, keep), "setwick::IniFile::set_keep_layout");
    }
    bool set_keep_layout(bool keep, std::error_code &ec) noexcept { return flag(Ini_SetKeepLayout(handle_, keep), ec); }
    // The longest value written on one line, 0 to 1024.
    int set_max_value_line_length(int length) {
        return detail::checked(Ini_SetMaxValueLineLength(handle_, length),
                               "setwick::IniFile::set_max_value_line_length");
    }
    int set_max_value_line_length(int length, std::error_code &ec) noexcept {
        int previous = Ini_SetMaxValueLineLength(handle_, length);
        ec = detail::code_of(previous);
        return previous < 0 ? 0 : previous;
    }
    // Sections a text read keeps: keep(name) true takes the section in.  An
    // empty function keeps every section.  The filter lives in this IniFile.
    void set_section_filter(std::function<bool(std::string_view)> keep) {
        detail::checked(filter_code(std::move(keep)), "setwick::IniFile::set_section_filter");
    }
    void set_section_filter(std::function<bool(std::string_view)> keep, std::error_code &ec) noexcept {
        ec = detail::code_of(filter_code(std::move(keep)));
    }

    // ---- Sorting: sort() puts sections and items in name order and keeps
    // them so; sort_internally() gives lookups a name index and leaves the
    // written order alone.
    void sort() { detail::checked(sort_code(Ini_Sort), "setwick::IniFile::sort"); }
    void sort(std::error_code &ec) noexcept { ec = detail::code_of(sort_code(Ini_Sort)); }
    void disable_sorting() { detail::checked(sort_code(Ini_DisableSorting), "setwick::IniFile::disable_sorting"); }
    void disable_sorting(std::error_code &ec) noexcept { ec = detail::code_of(sort_code(Ini_DisableSorting)); }
    void sort_internally() { detail::checked(Ini_SortInternally(handle_), "setwick::IniFile::sort_internally"); }
    void sort_internally(std::error_code &ec) noexcept { ec = detail::code_of(Ini_SortInternally(handle_)); }
    void disable_internal_sorting() {
        detail::checked(sort_code(Ini_DisableInternalSorting), "setwick::IniFile::disable_internal_sorting");
    }
    void disable_internal_sorting(std::error_code &ec) noexcept {
        ec = detail::code_of(sort_code(Ini_DisableInternalSorting));
    }

    // ---- Section copy: the items of a section as stored text, put into the
    // destination (which may be this object) under its own options.  With
    // overwrite, the destination's section of that name goes first.
    void copy_section(const text_arg &section, IniFile &destination, bool overwrite = false) const {
        detail::checked(copy_code(section, destination, overwrite), "setwick::IniFile::copy_section");
    }
    void copy_section(const text_arg &section, IniFile &destination, bool overwrite,
                      std::error_code &ec) const noexcept {
        ec = detail::code_of(copy_code(section, destination, overwrite));
    }
    // Every section that has items.
    void copy_sections(IniFile &destination, bool overwrite = false) const {
        detail::checked(copy_all_code(destination, overwrite), "setwick::IniFile::copy_sections");
    }
    void copy_sections(IniFile &destination, bool overwrite, std::error_code &ec) const noexcept {
        ec = detail::code_of(copy_all_code(destination, overwrite));
    }
    // The section of that name a lookup finds (of several, the one the
    // previous lookup found, else the first; in a sorted or indexed object
    // the one a binary search lands on), under a new name.
    void copy_section_as(const text_arg &section, IniFile &destination, const text_arg &new_name,
                         bool overwrite = false) const {
        detail::checked(copy_as_code(section, destination, new_name, overwrite), "setwick::IniFile::copy_section_as");
    }
    void copy_section_as(const text_arg &section, IniFile &destination, const text_arg &new_name, bool overwrite,
                         std::error_code &ec) const noexcept {
        ec = detail::code_of(copy_as_code(section, destination, new_name, overwrite));
    }

  private:
    struct adopting {};
    IniFile(handle owned, adopting) noexcept : handle_(owned) {}

    static void raise_if(int result, const char *operation, const std::filesystem::path &path) {
        if (result < 0)
            detail::raise(result, std::string("setwick::IniFile::") + operation + " " + path.string(),
                          file_failure_reason(path, result));
    }

    static bool flag(int result, std::error_code &ec) noexcept {
        ec = detail::code_of(result);
        return result > 0;
    }

    int present() const noexcept { return handle_ ? 0 : IniError_NullArgument; }

    // Ends a read: an exception the section filter held becomes the read's.
    int finish_read(int result, detail::held_exception &failure) noexcept {
        if (!filter_ || !filter_->failure.holds())
            return result;
        failure.take_from(filter_->failure);
        return result < 0 ? result : IniError_ErrorReadingFromFile;
    }

    int read_file_code(const std::filesystem::path &path, detail::held_exception &failure) noexcept {
        const text_arg name(path.native());
        if (int refused = detail::refused(name))
            return refused;
        return finish_read(Ini_ReadFromFile(handle_, name.get()), failure);
    }
    int write_file_code(const std::filesystem::path &path) const noexcept {
        const text_arg name(path.native());
        if (int refused = detail::refused(name))
            return refused;
        return Ini_WriteToFile(handle_, name.get());
    }

    // Reads the lines a LineFile cuts from the source.
    int read_lines(LineFileSource source, void *value, detail::held_exception &failure) noexcept {
        if (!handle_)
            return IniError_NullArgument;
        std::unique_ptr<LineFileRecord, void (*)(LineFile)> lines(LineFile_New(source, value), LineFile_Dispose);
        if (!lines)
            return IniError_OutOfMemory;
        return finish_read(Ini_ReadGeneric(handle_, detail::next_line, lines.get()), failure);
    }
    int read_stream_code(std::istream &in, detail::held_exception &failure) noexcept {
        if (handle_ && (in.fail() || !in.rdbuf()))
            return IniError_FileNotOpenedForReading;
        detail::stream_source source{in, failure};
        return read_lines(detail::stream_source::read, &source, failure);
    }
    int read_string_code(std::string_view text, detail::held_exception &failure) noexcept {
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<long>::max()))
            return IniError_OutOfMemory;
        return finish_read(Ini_ReadFromMemory(handle_, text.data(), static_cast<long>(text.size())), failure);
    }

    int write_stream_code(std::ostream &out, detail::held_exception &failure) const noexcept {
        if (!handle_)
            return IniError_NullArgument;
        if (!out)
            return IniError_FileIOError;
        // The text a file would get, whole, so that a kept layout's own line
        // ends reach the stream too.
        char *block;
        long size;
        if (int result = Ini_WriteToMemory(handle_, &block, &size); result < 0)
            return result;
        std::unique_ptr<char, void (*)(void *)> owned(block, std::free);
        return failure.run(
            [&] { return out.write(block, static_cast<std::streamsize>(size)).flush() ? 0 : IniError_FileIOError; },
            IniError_FileIOError);
    }
    int write_string_code(std::string &text) const noexcept {
        char *block;
        long size;
        int result = Ini_WriteToMemory(handle_, &block, &size);
        return result < 0 ? result : detail::take_text(block, size, text);
    }

    int read_registry_code(int root_key, const text_arg &subkey_path) noexcept {
        if (int refused = detail::refused(subkey_path))
            return refused;
        return Ini_ReadFromRegistry(handle_, root_key, subkey_path.get());
    }
    int write_registry_code(int root_key, const text_arg &subkey_path) const noexcept {
        if (int refused = detail::refused(subkey_path))
            return refused;
        return Ini_WriteToRegistry(handle_, root_key, subkey_path.get());
    }

    template <typename T>
    int get_code(const text_arg &section, const text_arg &tag, std::optional<T> &value,
                 detail::text_getter getText) const noexcept {
        if (int refused = detail::refused(section, tag))
            return refused;
        return detail::guarded([&] {
            T got{};
            int result = detail::get_value(handle_, section.get(), tag.get(), got, getText);
            if (result == 1)
                value = std::move(got);
            return result;
        });
    }
    template <typename T> int put_code(const text_arg &section, const text_arg &tag, const T &value) noexcept {
        if (int refused = detail::refused(section, tag))
            return refused;
        return detail::put_value(handle_, section.get(), tag.get(), value);
    }
    int put_raw_code(const text_arg &section, const text_arg &tag, const text_arg &value) noexcept {
        if (int refused = detail::refused(section, tag, value))
            return refused;
        return Ini_PutRawString(handle_, section.get(), tag.get(), value.get());
    }

    // The C queries give 0 for no object; the face reports it.
    int contains_code(const text_arg &section) const noexcept {
        if (int refused = detail::refused(section))
            return refused;
        return handle_ ? Ini_SectionExists(handle_, section.get()) : IniError_NullArgument;
    }
    int contains_code(const text_arg &section, const text_arg &tag) const noexcept {
        if (int refused = detail::refused(section, tag))
            return refused;
        return Ini_ItemExists(handle_, section.get(), tag.get());
    }
    int erase_code(const text_arg &section) noexcept {
        if (int refused = detail::refused(section))
            return refused;
        if (!handle_)
            return IniError_NullArgument;
        int removed = 0;
        while (Ini_RemoveSection(handle_, section.get()) == 1) // one section a call
            removed = 1;
        return removed;
    }
    int erase_code(const text_arg &section, const text_arg &tag) noexcept {
        if (int refused = detail::refused(section, tag))
            return refused;
        return handle_ ? Ini_RemoveItem(handle_, section.get(), tag.get()) : IniError_NullArgument;
    }

    // The position of the section whose own name a section_name views,
    // looked for where it was first; 0 when no section holds that text.
    int exact_position(const section_name &section) const noexcept {
        if (!section.data() || !handle_)
            return 0;
        auto names = [&](int position) {
            const char *name = nullptr;
            return Ini_NthSection(handle_, position, &name, nullptr, nullptr) == 1 && name == section.data() &&
                   std::strlen(name) == section.size();
        };
        if (section.position_ > 0 && names(section.position_))
            return section.position_;
        int count = Ini_NumberOfSections(handle_);
        for (int position = 1; position <= count; ++position)
            if (names(position))
                return position;
        return 0;
    }
    // The position of the section that lookups of the name find, 0 when
    // there is none or it has no items.  The lookup hands out its first
    // item's own tag, which no other section holds.
    int position_code(const text_arg &section) const noexcept {
        if (int refused = detail::refused(section))
            return refused;
        if (!handle_)
            return IniError_NullArgument;
        const char *first = nullptr;
        if (Ini_NthItemName(handle_, section.get(), 1, &first) != 1)
            return 0;
        int count = Ini_NumberOfSections(handle_);
        for (int position = 1; position <= count; ++position) {
            const char *tag = nullptr;
            if (Ini_NthItem(handle_, position, 1, &tag, nullptr, nullptr, nullptr) == 1 && tag == first)
                return position;
        }
        return 0;
    }

    int tokens_code(char section_start, char section_end, const text_arg &separator,
                    const text_arg &comment_marker) noexcept {
        if (int refused = detail::refused(separator, comment_marker))
            return refused;
        for (const char *token : {separator.get(), comment_marker.get()})
            if (token && std::strlen(token) > 7)
                return IniError_ValueOutOfRange;
        return Ini_SetTokens(handle_, static_cast<unsigned char>(section_start),
                             static_cast<unsigned char>(section_end), separator.get(), comment_marker.get());
    }

    int filter_code(std::function<bool(std::string_view)> &&keep) noexcept {
        if (!handle_)
            return IniError_NullArgument;
        std::unique_ptr<detail::section_filter> filter;
        if (keep) {
            int made = detail::guarded([&] {
                filter = std::make_unique<detail::section_filter>(detail::section_filter{std::move(keep), {}});
                return 0;
            });
            if (made < 0)
                return made;
        }
        Ini_SetSectionFilter(handle_, filter ? detail::section_filter::call : nullptr, filter.get());
        filter_ = std::move(filter); // the old filter goes once the object no longer calls it
        return 0;
    }

    int sort_code(void (*operation)(::IniFile)) noexcept {
        if (!handle_)
            return IniError_NullArgument;
        operation(handle_);
        return 0;
    }

    // Ini_CopySection copies nothing when source and destination are both
    // null; the face reports a missing object either way.
    int copy_code(const text_arg &section, IniFile &destination, bool overwrite) const noexcept {
        if (int refused = detail::refused(section))
            return refused;
        if (!handle_ || !destination.handle_ || !section.get())
            return IniError_NullArgument;
        return Ini_CopySection(handle_, section.get(), destination.handle_, overwrite);
    }
    int copy_all_code(IniFile &destination, bool overwrite) const noexcept {
        if (!handle_ || !destination.handle_)
            return IniError_NullArgument;
        return Ini_CopySection(handle_, nullptr, destination.handle_, overwrite);
    }
    int copy_as_code(const text_arg &section, IniFile &destination, const text_arg &new_name,
                     bool overwrite) const noexcept {
        if (int refused = detail::refused(section, new_name))
            return refused;
        return Ini_CopySectionEx(handle_, section.get(), destination.handle_, new_name.get(), overwrite);
    }

    handle handle_ = nullptr;
    std::unique_ptr<detail::section_filter> filter_;
};

} // namespace setwick

#if __cplusplus >= 202002L && __has_include(<format>)
#include <format>
#if defined(__cpp_lib_format)
// std::format prints a section_name as the view it is.
template <> struct std::formatter<setwick::section_name, char> : std::formatter<std::string_view, char> {};
#endif
#endif

#endif /* SETWICK_INI_HPP */
