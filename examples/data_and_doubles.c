/* Byte blocks and doubles through a file and back.
 *
 * Ini_PutData stores any bytes as printable text (4 characters for every 3
 * bytes), which Ini_GetData turns back into the same bytes.  Ini_PutDouble
 * writes 16 significant digits: enough for every double that has a decimal
 * form of at most 16 digits (pi, 0.1, 2.5), not for the few that need 17
 * (0.1 + 0.2 is 0.30000000000000004).  A double whose every bit matters can
 * travel as its 8 bytes.
 *
 *   cc data_and_doubles.c $(pkg-config --cflags --libs setwick-ini)
 *   ./a.out                         (writes values.ini)
 */
#include <setwick/ini.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const unsigned char salt[] = {0x00, 0xFF, 0x41, 0x0A, 0x0D, 0x22, 0x3B, 0x5B, 0x5D, 0x3D, 0x80, 0x7F};

static int Save(const char *path) {
    double sum = 0.1 + 0.2;
    IniFile ini = Ini_New(0);
    int result = ini ? 0 : IniError_OutOfMemory;
    if (result >= 0)
        result = Ini_PutData(ini, "values", "salt", salt, (long)sizeof salt);
    if (result >= 0)
        result = Ini_PutDouble(ini, "values", "pi", 3.141592653589793);
    if (result >= 0)
        result = Ini_PutDouble(ini, "values", "sum", sum);
    if (result >= 0) /* the bytes in this machine's order */
        result = Ini_PutData(ini, "values", "sum bits", (const unsigned char *)&sum, (long)sizeof sum);
    if (result >= 0)
        result = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);
    return result;
}

/* Reads a double stored as its bytes: 1, 0 when missing, or a code. */
static int GetDoubleBits(IniFile ini, const char *section, const char *tag, double *value) {
    unsigned char *bytes;
    long size;
    int result = Ini_GetData(ini, section, tag, &bytes, &size);
    if (result == 1 && size != (long)sizeof *value)
        result = 0;
    if (result == 1)
        memcpy(value, bytes, sizeof *value);
    free(bytes);
    return result;
}

static int Load(const char *path) {
    double pi = 0, sum = 0, exact = 0;
    unsigned char *bytes = NULL;
    long size = 0;
    IniFile ini = Ini_New(0);
    int result = ini ? Ini_ReadFromFile(ini, path) : IniError_OutOfMemory;
    if (result >= 0)
        result = Ini_GetData(ini, "values", "salt", &bytes, &size);
    if (result >= 0) {
        printf("salt: %ld bytes, %s\n", size,
               size == (long)sizeof salt && memcmp(bytes, salt, sizeof salt) == 0 ? "the same" : "CHANGED");
        result = Ini_GetDouble(ini, "values", "pi", &pi);
    }
    if (result >= 0) {
        printf("pi: %.17g, %s\n", pi, pi == 3.141592653589793 ? "the same" : "CHANGED");
        result = Ini_GetDouble(ini, "values", "sum", &sum);
    }
    if (result >= 0) {
        printf("sum: %.17g, %s\n", sum, sum == 0.1 + 0.2 ? "the same" : "not 0.1 + 0.2");
        result = GetDoubleBits(ini, "values", "sum bits", &exact);
    }
    if (result >= 0)
        printf("sum bits: %.17g, %s\n", exact, exact == 0.1 + 0.2 ? "the same" : "CHANGED");
    free(bytes);
    Ini_Dispose(ini);
    return result;
}

int main(void) {
    const char *path = "values.ini";
    int result = Save(path);
    if (result >= 0)
        result = Load(path);
    if (result < 0) {
        fprintf(stderr, "%s: %s\n", path, Ini_GetErrorString(result));
        return 1;
    }
    return 0;
}
