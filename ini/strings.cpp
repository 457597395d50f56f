// String values: stored escaped or raw, handed out decoded or as stored.
#include <cstring>

#include "model.h"
#include "toolbox/escaping.h"
#include "toolbox/memory.h"

namespace {

enum class Form { Stored, Decoded };

// The object's string buffer grows and shrinks in steps of this many bytes,
// so that values of similar length reuse the block.  A step of the buffer,
// not a limit of the text: stored values may be longer than any line.
constexpr std::size_t kStringBufferStep = 1024;

// Finds the item and gives its text in the form asked for.  The decoded form
// lives in the object's string buffer, sized to the smallest multiple of the
// step above the stored length plus one.  1 and the text, 0 when missing,
// -12 when the block cannot be resized (it then keeps its size and content).
int FindText(IniFile ini, const char *section, const char *tag, Form form, const char **text, std::size_t *length) {
    const char *stored;
    if (ini::LookupItem(ini, section, tag, &stored) != 1)
        return 0;
    if (form == Form::Stored) {
        *text = stored;
        *length = std::strlen(stored);
        return 1;
    }
    std::size_t size = ((std::strlen(stored) + 1) / kStringBufferStep + 1) * kStringBufferStep;
    if (!ini->stringBuffer.Resize(size))
        return IniError_OutOfMemory;
    *length = toolbox::UnescapeText(stored, ini->stringBuffer.Data());
    *text = ini->stringBuffer.Data();
    return 1;
}

// Hands the caller a fresh C-heap copy of the text, released with free().
int GetCopy(IniFile ini, const char *section, const char *tag, Form form, char **value) {
    if (value)
        *value = nullptr;
    if (!ini || !value)
        return IniError_NullArgument;
    if (form == Form::Decoded) {
        // Decoded straight into the copy, past the object's string buffer.
        const char *stored;
        if (ini::LookupItem(ini, section, tag, &stored) != 1)
            return 0;
        int result = Ini_UnescapeStringCopy(stored, value);
        return result == 0 ? 1 : result;
    }
    const char *text;
    std::size_t length;
    int found = FindText(ini, section, tag, form, &text, &length);
    if (found != 1)
        return found;
    *value = toolbox::CopyText(text, length);
    return *value ? 1 : IniError_OutOfMemory;
}

// The buffer holds the empty string before anything else is tested; a
// missing buffer, or one without room for a terminator, is refused untouched.
int GetIntoBuffer(IniFile ini, const char *section, const char *tag, Form form, char *buffer, int bufferSize) {
    if (!buffer || bufferSize < 1)
        return IniError_NullArgument;
    buffer[0] = '\0';
    if (!ini)
        return IniError_NullArgument;
    const char *text;
    std::size_t length;
    int found = FindText(ini, section, tag, form, &text, &length);
    if (found != 1)
        return found;
    toolbox::BoundedCopy(buffer, static_cast<std::size_t>(bufferSize), text, length);
    return 1;
}

} // namespace

int Ini_PutString(IniFile ini, const char *section, const char *tag, const char *value) {
    if (!ini)
        return IniError_NullArgument;
    if (!value)
        value = "";
    auto escaped = toolbox::AllocateOwned<char>(toolbox::EscapedCapacity(std::strlen(value)));
    if (!escaped)
        return IniError_OutOfMemory;
    toolbox::EscapeText(value, escaped.get());
    return ini::PutItem(ini, section, tag, escaped.get(), ini->addQuotes);
}

int Ini_PutRawString(IniFile ini, const char *section, const char *tag, const char *value) {
    if (!ini)
        return IniError_NullArgument;
    if (!value)
        value = "";
    // Only a raw value can hold a line break, which a write refuses.  The
    // value is looked at before the put, which may free the text it was
    // taken from; the same look finds its length.
    std::size_t length = std::strcspn(value, "\r\n");
    bool breaksLine = value[length] != '\0';
    if (breaksLine)
        length += std::strlen(value + length);
    int result = ini::PutItem(ini, section, tag, value, length, ini->addQuotes);
    if (result == 0 && breaksLine)
        ini->namesChecked = false;
    return result;
}

int Ini_GetPointerToRawString(IniFile ini, const char *section, const char *tag, const char **value) {
    return ini::LookupItem(ini, section, tag, value);
}

int Ini_GetPointerToString(IniFile ini, const char *section, const char *tag, const char **value) {
    if (value)
        *value = nullptr;
    if (!ini || !value)
        return IniError_NullArgument;
    std::size_t length;
    return FindText(ini, section, tag, Form::Decoded, value, &length);
}

int Ini_GetStringCopy(IniFile ini, const char *section, const char *tag, char **value) {
    return GetCopy(ini, section, tag, Form::Decoded, value);
}

int Ini_GetRawStringCopy(IniFile ini, const char *section, const char *tag, char **value) {
    return GetCopy(ini, section, tag, Form::Stored, value);
}

int Ini_GetStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize) {
    return GetIntoBuffer(ini, section, tag, Form::Decoded, buffer, bufferSize);
}

int Ini_GetRawStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize) {
    return GetIntoBuffer(ini, section, tag, Form::Stored, buffer, bufferSize);
}

int Ini_UnescapeStringCopy(const char *stored, char **value) {
    if (value)
        *value = nullptr;
    if (!stored || !value)
        return IniError_NullArgument;
    // The decoded text is never longer than the stored one.
    auto decoded = toolbox::AllocateOwned<char>(std::strlen(stored) + 1);
    if (!decoded)
        return IniError_OutOfMemory;
    toolbox::UnescapeText(stored, decoded.get());
    *value = decoded.release();
    return 0;
}
