/* A small program that uses the library from C: builds an object, reads a
   value back, and reports what it did.  Exits non-zero on any surprise. */
#include <setwick/ini.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    IniFile ini = Ini_New(1);
    const char *name = NULL;
    int items;
    if (!ini)
        return 1;
    if (Ini_SetMaxValueLineLength(ini, 120) != 80)
        return 2;
    if (Ini_RemoveSection(ini, "Panel") != 0 || Ini_SectionExists(ini, "Panel") != 0)
        return 3;
    if (Ini_NthSectionName(ini, 1, &name) != 0 || name != NULL)
        return 4;
    items = Ini_NumberOfItems(ini, "Panel");
    printf("sections: %d, items: %d, line of last access: %d\n", Ini_NumberOfSections(ini), items,
           Ini_LineOfLastAccess(ini));
    printf("error -5021: %s\n", Ini_GetErrorString(IniError_InvalidIntegerNumber));
    if (strcmp(Ini_GetErrorString(-5003), "Could Not Find Unused Temporary File Name") != 0)
        return 5;
    Ini_Dispose(ini);
    return 0;
}
