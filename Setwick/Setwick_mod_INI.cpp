// Loading and saving Setwick's settings record.  Both directions walk the
// same mapping table in the same order, so a field cannot be saved under one
// name and loaded under another.

#include "Setwick_mod_INI.h"

#include "platform/ui/utf8_cut.h"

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
        size_t length = ui::Utf8CutLength(copy, strnlen(copy, SETWICK_TEXT_SIZE), SETWICK_TEXT_SIZE - 1);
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
