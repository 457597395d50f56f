// Sorting: keeping the lists themselves in name order, or leaving them in
// their own order and building name-ordered indexes for lookups.
#include "layout.h"
#include "model.h"

void ini::SortObject(IniFile ini) {
    for (IniSection *section : ini->sections)
        section->items.Sort();
    ini->sections.Sort();
}

void Ini_Sort(IniFile ini) {
    if (!ini)
        return;
    // Asked for name order in the text too: a kept layout gives way to the
    // library's.
    if (ini->layout)
        ini->layout->Drop();
    ini::SortObject(ini);
}

void Ini_DisableSorting(IniFile ini) {
    if (!ini)
        return;
    for (IniSection *section : ini->sections)
        section->items.StopSorting();
    ini->sections.StopSorting();
}

int Ini_SortInternally(IniFile ini) {
    if (!ini)
        return IniError_NullArgument;
    bool built = ini->sections.BuildIndex();
    if (built)
        for (IniSection *section : ini->sections)
            if (!(built = section->items.BuildIndex()))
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
    for (IniSection *section : ini->sections)
        section->items.DropIndex();
    ini->sections.DropIndex();
}
