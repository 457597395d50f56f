// String values: stored escaped or raw, handed out decoded or as stored.
#include <cstring>

#include "model.h"
#include "toolbox/escaping.h"
#include "toolbox/memory.h"

namespace {

// Finds the item and decodes its stored text into the object's string
// buffer, sized to the smallest multiple of 1024 above the stored length plus
// one, so that values of similar length reuse the block.  1 and the decoded
// text, 0 when missing, -12 when the block cannot be resized (it then keeps
// its size and content).
int FindDecoded(IniFile ini, const char *section, const char *tag, const char **decoded, std::size_t *length) {
    const char *stored;
    if (ini::LookupItem(ini, section, tag, &stored) != 1)
        return 0;
    std::size_t size = ((std::strlen(stored) + 1) / 1024 + 1) * 1024;
    if (!ini->stringBuffer.Resize(size))
        return IniError_OutOfMemory;
    *length = toolbox::UnescapeText(stored, ini->stringBuffer.Data());
    *decoded = ini->stringBuffer.Data();
    return 1;
}

// Hands the caller a fresh C-heap copy of a text, or reports -12.
int CopyOut(const char *text, std::size_t length, char **value) {
    *value = toolbox::CopyText(text, length);
    return *value ? 1 : IniError_OutOfMemory;
}

// The IntoBuffer getters' first steps: the buffer holds the empty string
// before anything else is tested, and a missing buffer is refused.
int PrepareBuffer(IniFile ini, char *buffer, int bufferSize) {
    if (!buffer || bufferSize < 1)
        return IniError_NullArgument;
    buffer[0] = '\0';
    return ini ? 0 : IniError_NullArgument;
}

} // namespace

int Ini_PutString(IniFile ini, const char *section, const char *tag, const char *value) {
    if (!ini)
        return IniError_NullArgument;
    if (!value)
        value = "";
    auto escaped = static_cast<char *>(toolbox::Allocate(toolbox::EscapedCapacity(std::strlen(value))));
    if (!escaped)
        return IniError_OutOfMemory;
    toolbox::EscapeText(value, escaped);
    int result = ini::PutItem(ini, section, tag, escaped, ini->addQuotes);
    toolbox::Release(escaped);
    return result;
}

int Ini_PutRawString(IniFile ini, const char *section, const char *tag, const char *value) {
    if (!ini)
        return IniError_NullArgument;
    return ini::PutItem(ini, section, tag, value, ini->addQuotes);
}

int Ini_GetPointerToRawString(IniFile ini, const char *section, const char *tag, const char **value) {
    return ini::LookupItem(ini, section, tag, value);
}

int Ini_GetPointerToString(IniFile ini, const char *section, const char *tag, const char **value) {
    if (value)
        *value = nullptr;
    if (!ini || !value)
        return IniError_NullArgument;
    const char *decoded;
    std::size_t length;
    int found = FindDecoded(ini, section, tag, &decoded, &length);
    if (found != 1)
        return found;
    *value = decoded;
    return 1;
}

int Ini_GetStringCopy(IniFile ini, const char *section, const char *tag, char **value) {
    if (value)
        *value = nullptr;
    if (!ini || !value)
        return IniError_NullArgument;
    const char *decoded;
    std::size_t length;
    int found = FindDecoded(ini, section, tag, &decoded, &length);
    if (found != 1)
        return found;
    return CopyOut(decoded, length, value);
}

int Ini_GetRawStringCopy(IniFile ini, const char *section, const char *tag, char **value) {
    if (value)
        *value = nullptr;
    if (!ini || !value)
        return IniError_NullArgument;
    const char *stored;
    if (ini::LookupItem(ini, section, tag, &stored) != 1)
        return 0;
    return CopyOut(stored, std::strlen(stored), value);
}

int Ini_GetStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize) {
    if (int refused = PrepareBuffer(ini, buffer, bufferSize))
        return refused;
    const char *decoded;
    std::size_t length;
    int found = FindDecoded(ini, section, tag, &decoded, &length);
    if (found != 1)
        return found;
    toolbox::BoundedCopy(buffer, static_cast<std::size_t>(bufferSize), decoded, length);
    return 1;
}

int Ini_GetRawStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize) {
    if (int refused = PrepareBuffer(ini, buffer, bufferSize))
        return refused;
    const char *stored;
    if (ini::LookupItem(ini, section, tag, &stored) != 1)
        return 0;
    toolbox::BoundedCopy(buffer, static_cast<std::size_t>(bufferSize), stored, std::strlen(stored));
    return 1;
}
