// Typed values: numbers and booleans stored as plain unquoted text, and byte
// blocks stored as printable data text.  The gets parse the stored text in
// place and allocate nothing (Ini_GetData excepted, which hands out a block).
#include <charconv>
#include <cstring>

#include "model.h"
#include "toolbox/ascii.h"
#include "toolbox/data_text.h"
#include "toolbox/memory.h"
#include "toolbox/numbers.h"

namespace {

template <typename Integer> int PutInteger(IniFile ini, const char *section, const char *tag, Integer value) {
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    return ini::PutItem(ini, section, tag, text, 0);
}

// The stored text of a typed get: 1 and the text, 0 when the item is missing
// or blank (a blank value counts as missing), -65 for a null object.
int FindNonBlank(IniFile ini, const char *section, const char *tag, const char **text) {
    int found = ini::LookupItem(ini, section, tag, text);
    if (found != 1)
        return found;
    return toolbox::HasNonWhiteSpace(*text) ? 1 : 0;
}

// The first steps of a typed get with a required output.
int FindForOutput(IniFile ini, const char *section, const char *tag, const void *output, const char **text) {
    if (!output)
        return IniError_NullArgument;
    return FindNonBlank(ini, section, tag, text);
}

template <typename Integer>
int GetInteger(IniFile ini, const char *section, const char *tag, Integer *value,
               bool (*parse)(const char *, Integer *), int formatError) {
    const char *text;
    int found = FindForOutput(ini, section, tag, value, &text);
    if (found != 1)
        return found;
    return parse(text, value) ? 1 : formatError;
}

// Whole-text comparison folding ASCII letters only.  The words compared with
// are ASCII, so a double-byte character never matches any of their letters.
bool EqualsIgnoringCase(const char *text, const char *word) {
    auto p = reinterpret_cast<const unsigned char *>(text);
    auto q = reinterpret_cast<const unsigned char *>(word);
    for (; *p && *q; ++p, ++q)
        if (toolbox::ToUpper(*p) != toolbox::ToUpper(*q))
            return false;
    return *p == *q;
}

} // namespace

int Ini_PutInt(IniFile ini, const char *section, const char *tag, int value) {
    return PutInteger(ini, section, tag, value);
}

int Ini_PutUInt(IniFile ini, const char *section, const char *tag, unsigned int value) {
    return PutInteger(ini, section, tag, value);
}

int Ini_PutInt64(IniFile ini, const char *section, const char *tag, long long value) {
    return PutInteger(ini, section, tag, value);
}

int Ini_PutUInt64(IniFile ini, const char *section, const char *tag, unsigned long long value) {
    return PutInteger(ini, section, tag, value);
}

int Ini_PutDouble(IniFile ini, const char *section, const char *tag, double value) {
    char text[toolbox::kDoubleTextSize];
    toolbox::FormatDouble(value, text);
    return ini::PutItem(ini, section, tag, text, 0);
}

int Ini_PutBoolean(IniFile ini, const char *section, const char *tag, int value) {
    return ini::PutItem(ini, section, tag, value ? "True" : "False", 0);
}

int Ini_PutData(IniFile ini, const char *section, const char *tag, const unsigned char *data, long size) {
    if (!ini || size < 0 || (!data && size > 0))
        return IniError_NullArgument;
    auto byteCount = static_cast<std::size_t>(size);
    auto text = toolbox::AllocateOwned<char>(toolbox::DataTextLength(byteCount) + 1);
    if (!text)
        return IniError_OutOfMemory;
    toolbox::ConvertDataToText(data, byteCount, text.get());
    return Ini_PutRawString(ini, section, tag, text.get());
}

int Ini_GetInt(IniFile ini, const char *section, const char *tag, int *value) {
    return GetInteger(ini, section, tag, value, toolbox::StrToInt, IniError_InvalidIntegerNumber);
}

int Ini_GetInt64(IniFile ini, const char *section, const char *tag, long long *value) {
    return GetInteger(ini, section, tag, value, toolbox::StrToLongLong, IniError_InvalidIntegerNumber);
}

int Ini_GetUInt(IniFile ini, const char *section, const char *tag, unsigned int *value) {
    return GetInteger(ini, section, tag, value, toolbox::StrToUInt, IniError_InvalidUnsignedIntegerNumber);
}

int Ini_GetUInt64(IniFile ini, const char *section, const char *tag, unsigned long long *value) {
    if (!value) {
        // Without an output only presence counts; the text is not parsed.
        const char *text;
        return FindNonBlank(ini, section, tag, &text);
    }
    return GetInteger(ini, section, tag, value, toolbox::StrToULongLong, IniError_InvalidIntegerNumber);
}

int Ini_GetDouble(IniFile ini, const char *section, const char *tag, double *value) {
    const char *text;
    int found = FindForOutput(ini, section, tag, value, &text);
    if (found != 1)
        return found;
    // The output takes the converted value even when the text is refused.
    // The words Inf, +Inf and -Inf, in any case, are numbers to the parser.
    return toolbox::ParseDouble(text, value) ? 1 : IniError_InvalidFloatingPointNumber;
}

int Ini_GetBoolean(IniFile ini, const char *section, const char *tag, int *value) {
    const char *text;
    int found = FindForOutput(ini, section, tag, value, &text);
    if (found != 1)
        return found;
    if (EqualsIgnoringCase(text, "True"))
        *value = 1;
    else if (EqualsIgnoringCase(text, "False"))
        *value = 0;
    else
        return IniError_InvalidBooleanValue;
    return 1;
}

int Ini_GetData(IniFile ini, const char *section, const char *tag, unsigned char **data, long *size) {
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    if (!ini || !data)
        return IniError_NullArgument;
    const char *text;
    int found = ini::LookupItem(ini, section, tag, &text);
    if (found != 1)
        return found;
    std::size_t length = std::strlen(text);
    std::size_t byteCount = toolbox::DataSizeOfText(length);
    if (byteCount == 0)
        return 1;
    auto block = static_cast<unsigned char *>(toolbox::Allocate(byteCount));
    if (!block)
        return IniError_OutOfMemory;
    toolbox::ConvertTextToData(text, length, block);
    *data = block;
    if (size)
        *size = static_cast<long>(byteCount);
    return 1;
}
