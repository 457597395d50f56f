/* Reading a configuration file, with a default for every setting.
 *
 * Each setting starts at its default.  A value in the file replaces it only
 * when the item is there and reads as its type; a value that does not (say
 * "eighty" for a port) is reported and the default stays.  A file that cannot
 * be opened is no error here: a program's first run has none yet.
 *
 *   cc read_config.c $(pkg-config --cflags --libs setwick-ini)
 *   ./a.out [file]                  (default: app.ini)
 */
#include <setwick/ini.h>

#include <stdio.h>
#include <stdlib.h>

struct Settings {
    const char *name;
    int port;
    int verbose;
    double ratio;
};

/* A typed get gives 1 when it read the value, 0 when the item is missing or
   blank, and a negative code when the text is not of its type. */
static void Report(int result, const char *section, const char *tag) {
    if (result < 0)
        printf("%s/%s: %s, default kept\n", section, tag, Ini_GetErrorString(result));
}

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "app.ini";
    struct Settings settings = {"localhost", 8080, 0, 0.5};
    char *name = NULL;
    double ratio;
    IniFile ini = Ini_New(0);
    int result;

    if (!ini) {
        fputs("out of memory\n", stderr);
        return 1;
    }
    result = Ini_ReadFromFile(ini, path);
    if (result == IniError_FileNotOpenedForReading) {
        printf("%s cannot be opened: defaults only\n", path);
    } else if (result < 0) {
        fprintf(stderr, "%s: %s\n", path, Ini_GetErrorString(result));
        Ini_Dispose(ini);
        return 1;
    }

    /* The string getters set their output to null before they look, so a
       string is read into a variable of its own and used only when found. */
    result = Ini_GetStringCopy(ini, "server", "name", &name);
    Report(result, "server", "name");
    if (result == 1)
        settings.name = name;
    /* The integer and boolean gets change their output only when they
       return 1, so they may read straight into the defaults. */
    Report(Ini_GetInt(ini, "server", "port", &settings.port), "server", "port");
    Report(Ini_GetBoolean(ini, "server", "verbose", &settings.verbose), "server", "verbose");
    /* Ini_GetDouble also stores what it could convert when it refuses a
       text ("2.5x" leaves 2.5), so a double goes through a variable too. */
    result = Ini_GetDouble(ini, "limits", "ratio", &ratio);
    Report(result, "limits", "ratio");
    if (result == 1)
        settings.ratio = ratio;
    Ini_Dispose(ini);

    printf("name = %s\nport = %d\nverbose = %d\nratio = %g\n", settings.name, settings.port, settings.verbose,
           settings.ratio);
    free(name);
    return 0;
}
