/* Keeping settings in the key store instead of a file.
 *
 * The key store is a tree of keys: on Windows the registry itself, elsewhere
 * one database file, shared by every program of the user:
 * $XDG_DATA_HOME/setwick/registry.sqlite3 (or the file that SETWICK_REGISTRY
 * names).  Ini_WriteToRegistry makes one subkey of the given key per section,
 * holding one string value per item; it replaces every subkey the key had (in
 * one transaction, where the store has them).  Ini_ReadFromRegistry adds the
 * subkeys' values to an object.  The store has four separate trees, roots 0
 * to 3; this program keeps its key under root 1.
 *
 *   cc key_store.c $(pkg-config --cflags --libs setwick-ini)
 *   SETWICK_REGISTRY=/tmp/demo.sqlite3 ./a.out
 */
#include <setwick/ini.h>

#include <stdio.h>

static const char key[] = "Software\\Setwick Examples\\Key Store";

static int Save(void) {
    IniFile ini = Ini_New(0);
    int result = ini ? 0 : IniError_OutOfMemory;
    if (result >= 0)
        result = Ini_PutInt(ini, "Window", "width", 640);
    if (result >= 0)
        result = Ini_PutInt(ini, "Window", "height", 480);
    if (result >= 0)
        result = Ini_PutString(ini, "User", "name", "Ada");
    if (result >= 0)
        result = Ini_WriteToRegistry(ini, 1, key);
    Ini_Dispose(ini);
    return result;
}

static int Load(void) {
    const char *section, *tag, *value;
    int s, i, items, width = 0;
    /* Sorted: each store has an order of its own (the registry keeps values
       in the order they were made). */
    IniFile ini = Ini_New(1);
    int result = ini ? Ini_ReadFromRegistry(ini, 1, key) : IniError_OutOfMemory;
    for (s = 1; result >= 0 && Ini_NthSection(ini, s, &section, NULL, &items) == 1; ++s) {
        printf("[%s]\n", section);
        for (i = 1; i <= items; ++i) {
            Ini_NthItem(ini, s, i, &tag, &value, NULL, NULL);
            printf("%s = %s\n", tag, value);
        }
    }
    /* Every value comes back as a string; the typed gets read it as before. */
    if (result >= 0)
        result = Ini_GetInt(ini, "window", "WIDTH", &width);
    if (result >= 0)
        printf("width as a number: %d\n", width);
    Ini_Dispose(ini);
    return result;
}

int main(void) {
    int result = Save();
    if (result >= 0)
        result = Load();
    if (result < 0) {
        fprintf(stderr, "key store: %s\n", Ini_GetErrorString(result));
        return 1;
    }
    return 0;
}
