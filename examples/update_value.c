/* Changing one value of a file that people also edit by hand.
 *
 * The object is made without sorting, so the file keeps its own order, and
 * its comments travel with the sections and items they precede.  Saving
 * writes a complete new file beside the old one and puts it in the old one's
 * place only once it is safely on disk: when anything fails, the old file is
 * left exactly as it was.
 *
 *   cc update_value.c $(pkg-config --cflags --libs setwick-ini)
 *   ./a.out [file]                  (default: settings.ini)
 */
#include <setwick/ini.h>

#include <stdio.h>

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "settings.ini";
    int launches = 0;
    int result;
    IniFile ini = Ini_New(0);

    if (!ini) {
        fputs("out of memory\n", stderr);
        return 1;
    }
    /* A file that cannot be opened is refused here: saving would replace it
       with a file holding nothing but the new value. */
    result = Ini_ReadFromFile(ini, path);
    if (result >= 0)
        result = Ini_GetInt(ini, "stats", "launches", &launches);
    if (result >= 0)
        result = Ini_PutInt(ini, "stats", "launches", launches + 1);
    if (result >= 0)
        result = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);
    if (result < 0) {
        fprintf(stderr, "%s: %s\n", path, Ini_GetErrorString(result));
        return 1;
    }
    printf("launches: %d -> %d, %s saved\n", launches, launches + 1, path);
    return 0;
}
