#include "values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "document.h"
#include "failure.h"
#include "text_lines.h"

namespace {

struct FreeDeleter {
    void operator()(void *block) const { std::free(block); }
};

// What the library reads from the text as a value of the type: the text is
// put into a scratch object and read back typed, so that the tool takes
// exactly what the library accepts.  1 and the value; 0 for a blank text;
// a negative code.
template <typename T>
int ReadTyped(const std::string &text, int (*get)(IniFile, const char *, const char *, T *), T *value) {
    IniPtr scratch;
    if (int result = Ini_PutRawString(scratch.get(), "v", "v", text.c_str()); result < 0)
        return result;
    return get(scratch.get(), "v", "v", value);
}

// The code with which the library refuses a text of the type.
int FormatError(ValueType type) {
    switch (type) {
    case ValueType::kUInt: return IniError_InvalidUnsignedIntegerNumber;
    case ValueType::kDouble: return IniError_InvalidFloatingPointNumber;
    case ValueType::kBool: return IniError_InvalidBooleanValue;
    default: return IniError_InvalidIntegerNumber;
    }
}

// The shortest text that reads back as the same number; the infinities in
// the words the library reads.
std::string Shortest(double value) {
    if (std::isinf(value))
        return value > 0 ? "Inf" : "-Inf";
    if (std::isnan(value))
        return "NaN";
    char text[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// A typed get whose value is printed in the form `format` gives it.
template <typename T, typename Format>
int GetTyped(int (*get)(IniFile, const char *, const char *, T *), IniFile ini, const char *section, const char *tag,
             std::string *printed, Format format) {
    T value;
    int result = get(ini, section, tag, &value);
    if (result == 1)
        *printed = format(value);
    return result;
}

int ReadValue(const std::string &text, PreparedValue *value) {
    switch (value->type) {
    case ValueType::kString:
    case ValueType::kData: value->text = text; return 1;
    case ValueType::kInt: {
        int number = 0;
        int result = ReadTyped(text, Ini_GetInt, &number);
        value->integer = number;
        return result;
    }
    case ValueType::kUInt: {
        unsigned number = 0;
        int result = ReadTyped(text, Ini_GetUInt, &number);
        value->unsignedInteger = number;
        return result;
    }
    case ValueType::kInt64: return ReadTyped(text, Ini_GetInt64, &value->integer);
    case ValueType::kUInt64: return ReadTyped(text, Ini_GetUInt64, &value->unsignedInteger);
    case ValueType::kDouble: return ReadTyped(text, Ini_GetDouble, &value->real);
    case ValueType::kBool: {
        // Besides the words the library reads, the 1 and 0 that get prints.
        if (text == "1" || text == "0") {
            value->integer = text == "1";
            return 1;
        }
        int truth = 0;
        int result = ReadTyped(text, Ini_GetBoolean, &truth);
        value->integer = truth;
        return result;
    }
    }
    return 1;
}

// Whether a string written as it is would read back otherwise: empty, blanks
// or a double quote at either end; unless raw, backslashes (read as escapes)
// and control bytes too.
bool NeedsQuotes(const std::string &text, bool raw) {
    if (text.empty() || IsSpace(text.front()) || IsSpace(text.back()) || text.front() == '"' || text.back() == '"')
        return true;
    for (unsigned char c : text)
        if (!raw && (c == '\\' || c < 0x20 || c == 0x7F))
            return true;
    return false;
}

// Whether the text, put as it is and written without quotes, reads back as
// itself through the get the options ask for (a trailing remark cut off it,
// a piece split at a blank, a line break...): the library decides, writing
// and reading a scratch object made as the command's.
bool ReadsBackUnquoted(const Options &options, const std::string &text, bool raw) {
    IniPtr scratch = NewObject(options);
    Ini_SetAddQuotesToStrings(scratch.get(), 0);
    if (Ini_PutRawString(scratch.get(), "value", "value", text.c_str()) < 0)
        throw std::bad_alloc();
    char *written;
    long size;
    if (int result = Ini_WriteToMemory(scratch.get(), &written, &size); result == IniError_InvalidName)
        return false;
    else if (result < 0)
        throw std::bad_alloc();
    std::unique_ptr<char, FreeDeleter> owned(written);
    IniPtr back = NewObject(options);
    if (Ini_ReadFromMemory(back.get(), written, size) < 0)
        throw std::bad_alloc();
    Options asString = options;
    asString.type = ValueType::kString;
    asString.raw = raw;
    std::string held;
    return GetValue(back.get(), "value", "value", asString, &held) == 1 && held == text;
}

bool WrittenQuoted(const Options &options, const std::string &text, bool raw) {
    return NeedsQuotes(text, raw) || !ReadsBackUnquoted(options, text, raw);
}

// A string put: as typed and without quotes whenever it reads back so;
// otherwise quoted (unless --no-quotes) and, unless raw, escaped.
int PutString(IniFile ini, const char *section, const char *tag, const PreparedValue &value) {
    int addQuotes = Ini_SetAddQuotesToStrings(ini, 0);
    Ini_SetAddQuotesToStrings(ini, addQuotes && value.quoted);
    int result = value.quoted && !value.raw ? Ini_PutString(ini, section, tag, value.text.c_str())
                                            : Ini_PutRawString(ini, section, tag, value.text.c_str());
    Ini_SetAddQuotesToStrings(ini, addQuotes);
    return result;
}

} // namespace

bool HoldsValue(IniFile ini, const char *section, const char *tag, const Options &options, const PreparedValue &value) {
    std::string held;
    if (GetValue(ini, section, tag, options, &held) != 1)
        return false;
    switch (value.type) {
    case ValueType::kString:
    case ValueType::kData: return held == value.text;
    case ValueType::kInt:
    case ValueType::kInt64: return held == std::to_string(value.integer);
    case ValueType::kUInt:
    case ValueType::kUInt64: return held == std::to_string(value.unsignedInteger);
    case ValueType::kDouble: return held == Shortest(value.real);
    case ValueType::kBool: return held == (value.integer ? "1" : "0");
    }
    return false;
}

int PutStoredText(IniFile ini, const char *section, const char *tag, const char *stored, const Options &options) {
    PreparedValue value;
    value.raw = true;
    value.text = stored;
    value.quoted = WrittenQuoted(options, value.text, true);
    return PutString(ini, section, tag, value);
}

PreparedValue PrepareValue(const Options &options, std::string text) {
    PreparedValue value;
    value.type = options.type;
    value.raw = options.raw;
    int result = ReadValue(text, &value);
    if (result == 0)
        result = FormatError(value.type);
    if (result == IniError_OutOfMemory)
        throw std::bad_alloc();
    if (result < 0)
        throw UsageError("value '" + text + "': " + Ini_GetErrorString(result));
    if (value.type == ValueType::kString)
        value.quoted = WrittenQuoted(options, value.text, value.raw);
    return value;
}

int PutValue(IniFile ini, const char *section, const char *tag, const PreparedValue &value) {
    switch (value.type) {
    case ValueType::kString: return PutString(ini, section, tag, value);
    case ValueType::kInt: return Ini_PutInt(ini, section, tag, static_cast<int>(value.integer));
    case ValueType::kUInt: return Ini_PutUInt(ini, section, tag, static_cast<unsigned>(value.unsignedInteger));
    case ValueType::kInt64: return Ini_PutInt64(ini, section, tag, value.integer);
    case ValueType::kUInt64: return Ini_PutUInt64(ini, section, tag, value.unsignedInteger);
    case ValueType::kDouble: return Ini_PutDouble(ini, section, tag, value.real);
    case ValueType::kBool: return Ini_PutBoolean(ini, section, tag, static_cast<int>(value.integer));
    case ValueType::kData:
        return Ini_PutData(ini, section, tag, reinterpret_cast<const unsigned char *>(value.text.data()),
                           static_cast<long>(value.text.size()));
    }
    return IniError_NullArgument;
}

int GetValue(IniFile ini, const char *section, const char *tag, const Options &options, std::string *printed) {
    auto decimal = [](auto number) { return std::to_string(number); };
    switch (options.type) {
    case ValueType::kString: {
        char *copy = nullptr;
        int result =
            options.raw ? Ini_GetRawStringCopy(ini, section, tag, &copy) : Ini_GetStringCopy(ini, section, tag, &copy);
        std::unique_ptr<char, FreeDeleter> owned(copy);
        if (result == 1)
            *printed = copy;
        return result;
    }
    case ValueType::kInt: return GetTyped(Ini_GetInt, ini, section, tag, printed, decimal);
    case ValueType::kUInt: return GetTyped(Ini_GetUInt, ini, section, tag, printed, decimal);
    case ValueType::kInt64: return GetTyped(Ini_GetInt64, ini, section, tag, printed, decimal);
    case ValueType::kUInt64: return GetTyped(Ini_GetUInt64, ini, section, tag, printed, decimal);
    case ValueType::kDouble: return GetTyped(Ini_GetDouble, ini, section, tag, printed, Shortest);
    case ValueType::kBool:
        return GetTyped(Ini_GetBoolean, ini, section, tag, printed,
                        [](int truth) { return std::string(1, truth ? '1' : '0'); });
    case ValueType::kData: {
        unsigned char *data = nullptr;
        long size = 0;
        int result = Ini_GetData(ini, section, tag, &data, &size);
        std::unique_ptr<unsigned char, FreeDeleter> owned(data);
        if (result == 1)
            printed->assign(reinterpret_cast<const char *>(data), data ? static_cast<std::size_t>(size) : 0);
        return result;
    }
    }
    return IniError_NullArgument;
}
