// Section copy: items travel as stored text, through the destination's own
// puts, so its duplicate checking, sorting and quoting apply.
#include "model.h"
#include "toolbox/names.h"
#include "toolbox/private_copy.h"

namespace {

// Copies every item of the source section `name` into the destination
// section `target`; the first negative code of a get or put, else 0.
int CopyItems(IniFile source, const char *name, IniFile destination, const char *target) {
    int count = Ini_NumberOfItems(source, name);
    for (int position = 1; position <= count; ++position) {
        const char *tag = nullptr;
        const char *text = nullptr;
        // With several sections of one name the lookup may land on a
        // shorter one; its missing positions copy nothing.
        if (Ini_NthItemName(source, name, position, &tag) != 1)
            continue;
        int found = Ini_GetPointerToRawString(source, name, tag, &text);
        if (found < 0)
            return found;
        if (found == 0)
            continue;
        if (int result = Ini_PutRawString(destination, target, tag, text); result < 0)
            return result;
    }
    return 0;
}

} // namespace

int Ini_CopySection(IniFile source, const char *section, IniFile destination, int overwrite) {
    if (source == destination)
        return 0;
    if (!source || !destination)
        return IniError_NullArgument;
    // A caller's name may be a text of the destination that an overwrite
    // or a put of the copy frees (a section name, a tag, a value).
    toolbox::PrivateCopy wanted(section);
    if (wanted.OutOfMemory())
        return IniError_OutOfMemory;
    section = wanted.Get();
    int count = Ini_NumberOfSections(source);
    for (int position = 1; position <= count; ++position) {
        const char *name = source->sections.At(position)->name;
        if (section && !toolbox::NamesEqual(section, name))
            continue;
        if (overwrite)
            Ini_RemoveSection(destination, name);
        if (int result = CopyItems(source, name, destination, name); result < 0)
            return result;
    }
    return 0;
}

int Ini_CopySectionEx(IniFile source, const char *section, IniFile destination, const char *newSection, int overwrite) {
    if (!source || !destination || !section || !newSection)
        return IniError_NullArgument;
    const char *name = nullptr;
    for (const IniSection *candidate : source->sections)
        if (toolbox::NamesEqual(section, candidate->name)) {
            name = candidate->name;
            break;
        }
    if (!name)
        return 0;
    if (overwrite && source == destination && toolbox::NamesEqual(newSection, name))
        return 0;
    // The new name may be a text of the destination that the overwrite or
    // any put of the copy frees (a section name, a tag, a value).
    toolbox::PrivateCopy target(newSection);
    if (target.OutOfMemory())
        return IniError_OutOfMemory;
    if (overwrite)
        Ini_RemoveSection(destination, target.Get());
    return CopyItems(source, name, destination, target.Get());
}
