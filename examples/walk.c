/* Walking every section and item of a file, as it stands.
 *
 * Positions count from 1, in the order of the file (or in name order for an
 * object made with sorting on).  Unlike lookups by name, positions reach
 * every one of several sections of the same name, and every item of a tag
 * that occurs more than once.  Values come as stored: escapes not decoded,
 * surrounding double quotes removed; Ini_UnescapeStringCopy decodes one the
 * way Ini_GetStringCopy would.
 *
 *   cc walk.c $(pkg-config --cflags --libs setwick-ini)
 *   ./a.out [file]                  (default: inventory.ini)
 */
#include <setwick/ini.h>

#include <stdio.h>
#include <stdlib.h>

static int PrintItems(IniFile ini, int section, int count) {
    int item;
    for (item = 1; item <= count; ++item) {
        const char *tag, *stored;
        char *decoded;
        int line, quoted;
        int result;
        Ini_NthItem(ini, section, item, &tag, &stored, &line, &quoted);
        result = Ini_UnescapeStringCopy(stored, &decoded);
        if (result < 0)
            return result;
        printf("  %s = %s   (line %d%s)\n", tag, decoded, line, quoted ? ", quoted" : "");
        free(decoded);
    }
    return 0;
}

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "inventory.ini";
    const char *name, *first;
    int section, line, items;
    int result;
    IniFile ini = Ini_New(0);

    if (!ini) {
        fputs("out of memory\n", stderr);
        return 1;
    }
    result = Ini_ReadFromFile(ini, path);
    for (section = 1; result >= 0 && Ini_NthSection(ini, section, &name, &line, &items) == 1; ++section) {
        printf("[%s]   (line %d, %d items)\n", name, line, items);
        result = PrintItems(ini, section, items);
    }
    if (result < 0) {
        fprintf(stderr, "%s: %s\n", path, Ini_GetErrorString(result));
        Ini_Dispose(ini);
        return 1;
    }
    /* A lookup by name finds one of the namesakes: in an unsorted object,
       the first. */
    if (Ini_GetPointerToRawString(ini, "disk", "path", &first) == 1)
        printf("lookup of disk/path: %s\n", first);
    Ini_Dispose(ini);
    return 0;
}
