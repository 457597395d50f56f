// Loading and saving Setwick's settings record.  Both directions walk the
// same mapping table in the same order, so a field cannot be saved under one
// name and loaded under another.

#include "Setwick_mod_INI.h"

#include <cstdlib>
#include <cstring>

SettingsRecord glovar;

namespace {

enum class FieldType { Int, Text, Double };

struct MappingRow {
    const char *section;
    const char *tag;
    FieldType type;
    void *field;
};

const MappingRow kMapping[] = {
    {"Panel", "panel_top", FieldType::Int, &glovar.top},
    {"Panel", "panel_left", FieldType::Int, &glovar.left},
    {"General", "strSTRING", FieldType::Text, glovar.text},
    {"General", "bsPower", FieldType::Int, &glovar.power},
    {"General", "chkOpt1", FieldType::Int, &glovar.option1},
    {"General", "numSettingTime", FieldType::Double, &glovar.settingTime},
};

// The number of bytes of a UTF-8 sequence that begins with this byte, or 0
// when the byte cannot begin a sequence of more than one byte.
size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the longest start of text that holds at most maxBytes bytes
// and does not end inside a UTF-8 character.  Bytes that belong to no valid
// sequence count as characters of their own, so text in another encoding is
// cut at the byte count.
size_t CutLength(const char *text, size_t maxBytes) {
    size_t length = strnlen(text, maxBytes + 1);
    if (length <= maxBytes)
        return length;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 3 && IsContinuation(bytes[start]))
        --start;
    if (start < maxBytes && start + SequenceLength(bytes[start]) > maxBytes)
        return start;
    return maxBytes;
}

void LoadRow(IniFile ini, const MappingRow &row) {
    switch (row.type) {
    case FieldType::Int: Ini_GetInt(ini, row.section, row.tag, static_cast<int *>(row.field)); break;
    case FieldType::Double: Ini_GetDouble(ini, row.section, row.tag, static_cast<double *>(row.field)); break;
    case FieldType::Text: Tam_Ini_GetStringCopy(ini, row.section, row.tag, static_cast<char *>(row.field)); break;
    }
}

int SaveRow(IniFile ini, const MappingRow &row) {
    switch (row.type) {
    case FieldType::Int: return Ini_PutInt(ini, row.section, row.tag, *static_cast<const int *>(row.field));
    case FieldType::Double: return Ini_PutDouble(ini, row.section, row.tag, *static_cast<const double *>(row.field));
    case FieldType::Text: return Ini_PutString(ini, row.section, row.tag, static_cast<const char *>(row.field));
    }
    return IniError_NullArgument;
}

} // namespace

void Tam_Ini_GetStringCopy(IniFile ini, const char *section, const char *tag, char *destination) {
    char *copy = nullptr;
    if (Ini_GetStringCopy(ini, section, tag, &copy) > 0 && copy != nullptr) {
        size_t length = CutLength(copy, SETWICK_TEXT_SIZE - 1);
        memcpy(destination, copy, length);
        destination[length] = '\0';
    }
    free(copy);
}

int Proc_OpenINI(const char *path) {
    IniFile ini = Ini_New(1);
    if (ini == nullptr)
        return 0;
    if (Ini_ReadFromFile(ini, path) != 0) {
        Ini_Dispose(ini);
        return 0;
    }
    for (const MappingRow &row : kMapping)
        LoadRow(ini, row);
    Ini_Dispose(ini);
    return 1;
}

// A row that cannot be put stops the save before anything is written: a file
// without it would silently lose that value, while the old file stays whole.
int Proc_SaveINI(const char *path) {
    IniFile ini = Ini_New(1);
    if (ini == nullptr)
        return IniError_OutOfMemory;
    int result = 0;
    for (const MappingRow &row : kMapping)
        if (result >= 0)
            result = SaveRow(ini, row);
    if (result >= 0)
        result = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);
    return result < 0 ? result : 1;
}
