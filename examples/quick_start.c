/* Quick start: read a file, get a value with a default, change two values,
 * save the file.
 *
 *   cc quick_start.c $(pkg-config --cflags --libs setwick-ini)
 */
#include <setwick/ini.h>

#include <stdio.h>

int main(void) {
    const char *path = "quick.ini";
    int width = 800; /* the default, kept when the file has no width */
    int result;
    /* 0: the file keeps its own order; 1 would sort its sections and items
       by name, and the saved file would come back reordered. */
    IniFile ini = Ini_New(0);

    if (!ini)
        return 1; /* out of memory */

    /* Reading adds what the file holds to the object.  A file that cannot
       be opened is taken as empty here; any other failure is not. */
    result = Ini_ReadFromFile(ini, path);
    if (result == IniError_FileNotOpenedForReading)
        result = 0;

    /* 1: read; 0: missing or blank, width untouched; negative: not a number. */
    if (result >= 0)
        result = Ini_GetInt(ini, "Window", "width", &width);
    if (result >= 0) {
        printf("width: %d\n", width);
        result = Ini_PutInt(ini, "Window", "width", width + 10);
    }
    if (result >= 0)
        result = Ini_PutString(ini, "Window", "title", "Quick \"start\"");

    /* The new text goes to a temporary file first and replaces the old file
       only once it is complete and on disk. */
    if (result >= 0)
        result = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);

    if (result < 0) {
        fprintf(stderr, "%s: %s\n", path, Ini_GetErrorString(result));
        return 1;
    }
    return 0;
}
