/* Reading INI text from memory and writing it back to memory, through the
 * line functions that the file operations use themselves.
 *
 * A line reader hands over one line per call, without its line end, and
 * stores that line's number (the reader never counts lines itself); it sets
 * the end flag when no line is left.  A line writer receives one line per
 * call, without a line end: it adds whatever line end it likes.  Either one
 * stops the operation by returning a negative code, which the operation then
 * returns.
 *
 *   cc memory_text.c $(pkg-config --cflags --libs setwick-ini)
 */
#include <setwick/ini.h>

#include <stdio.h>
#include <string.h>

static const char text[] = "[colors]\n"
                           "background = #202020\n"
                           "; a comment stays with the item after it\n"
                           "foreground = #e0e0e0\n";

struct Source {
    const char *next; /* the rest of the text */
    int line;         /* number of the line last handed over */
};

static int NextLine(void *data, char *line, int maxChars, int *endOfFile, int *lineNumber) {
    struct Source *source = data;
    size_t length = strcspn(source->next, "\n");
    if (*source->next == '\0') {
        *endOfFile = 1;
        return 0;
    }
    if (length > (size_t)maxChars) /* a longer line is cut, as in a file */
        length = (size_t)maxChars;
    memcpy(line, source->next, length);
    line[length] = '\0';
    *lineNumber = ++source->line;
    source->next += strcspn(source->next, "\n");
    if (*source->next == '\n')
        ++source->next;
    return 0;
}

struct Sink {
    char text[512];
    size_t length;
};

static int PutLine(void *data, const char *line) {
    struct Sink *sink = data;
    size_t length = strlen(line);
    if (sink->length + length + 2 > sizeof sink->text)
        return IniError_OutOfMemory; /* any negative code stops the writer */
    memcpy(sink->text + sink->length, line, length);
    sink->length += length;
    sink->text[sink->length++] = '\n';
    sink->text[sink->length] = '\0';
    return 0;
}

int main(void) {
    struct Source source = {text, 0};
    struct Sink sink = {"", 0};
    IniFile ini = Ini_New(0);
    int result = ini ? Ini_ReadGeneric(ini, NextLine, &source) : IniError_OutOfMemory;
    if (result >= 0 && Ini_ItemExists(ini, "colors", "foreground") == 1)
        printf("foreground is on line %d\n", Ini_LineOfLastAccess(ini));
    if (result >= 0)
        result = Ini_PutString(ini, "colors", "accent", "#ff8800");
    if (result >= 0)
        result = Ini_WriteGeneric(ini, PutLine, &sink);
    Ini_Dispose(ini);
    if (result < 0) {
        fprintf(stderr, "%s\n", Ini_GetErrorString(result));
        return 1;
    }
    fputs(sink.text, stdout);
    return 0;
}
