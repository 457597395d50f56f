/* Prints "code<TAB>message" for each error code given as an argument, so
   that the documentation can be checked against the library's own texts. */
#include <setwick/ini.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    int i;
    for (i = 1; i < argc; ++i) {
        int code = atoi(argv[i]);
        printf("%d\t%s\n", code, Ini_GetErrorString(code));
    }
    return 0;
}
