// Sorting: keeping the lists themselves in name order, or leaving them in
// their own order and building name-ordered indexes for lookups.
#include "model.h"

void Ini_Sort(IniFile ini) {
    if (!ini)
        return;
    for (void *section : ini->sections.list)
        static_cast<IniSection *>(section)->items.Sort();
    ini->sections.Sort();
}

void Ini_DisableSorting(IniFile ini) {
    if (!ini)
        return;
    for (void *section : ini->sections.list)
        static_cast<IniSection *>(section)->items.sorted = 0;
    ini->sections.sorted = 0;
}

int Ini_SortInternally(IniFile ini) {
    if (!ini)
        return IniError_NullArgument;
    bool built = ini->sections.BuildIndex();
    if (built)
        for (void *section : *ini->sections.index)
            if (!(built = static_cast<IniSection *>(section)->items.BuildIndex()))
                break;
    if (!built) {
        Ini_DisableInternalSorting(ini);
        return IniError_OutOfMemory;
    }
    return 0;
}

void Ini_DisableInternalSorting(IniFile ini) {
    if (!ini)
        return;
    for (void *section : ini->sections.list)
        static_cast<IniSection *>(section)->items.DropIndex();
    ini->sections.DropIndex();
}
