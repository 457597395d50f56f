/* Reading and writing a file with ':' between names and values and '#'
 * comments.
 *
 * By default an item is "name = value" and a comment line starts with ';'.
 * The tokens are settings of each object: set them before reading, and the
 * same object writes the file back in the same style.
 *
 *   cc custom_tokens.c $(pkg-config --cflags --libs setwick-ini)
 *   ./a.out [file]                  (default: service.conf)
 */
#include <setwick/ini.h>

#include <stdio.h>

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "service.conf";
    const char *name;
    int workers = 1;
    int result;
    IniFile ini = Ini_New(0);

    if (!ini) {
        fputs("out of memory\n", stderr);
        return 1;
    }
    /* 0 keeps the section brackets as they are. */
    result = Ini_SetTokens(ini, 0, 0, ":", "#");
    if (result >= 0)
        result = Ini_ReadFromFile(ini, path);
    if (result >= 0) {
        /* The text is the object's own, valid until the next escaped get. */
        if (Ini_GetPointerToString(ini, "service", "name", &name) == 1)
            printf("name: %s\n", name);
        result = Ini_GetInt(ini, "service", "workers", &workers);
    }
    if (result >= 0) {
        printf("workers: %d\n", workers);
        result = Ini_PutInt(ini, "service", "workers", workers * 2);
    }
    if (result >= 0)
        result = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);
    if (result < 0) {
        fprintf(stderr, "%s: %s\n", path, Ini_GetErrorString(result));
        return 1;
    }
    printf("%s saved with %d workers\n", path, workers * 2);
    return 0;
}
