// Numbers as a number field shows them and as the user types them, in the
// current locale.  GTK shows a field's value with printf, so with the
// locale's decimal point (2,500 in a German session); what the user types is
// read back the same way, and only that way: a decimal point of another
// locale or a digit group separator makes the text no number at all, since
// guessing what 1,5 or 1.000 was meant to be is how values get mangled.

#include "platform/ui/panel.h"

#include <clocale>
#include <cstring>

bool ui::ReadTypedNumber(const char *text, double *value) {
    const char *point = localeconv()->decimal_point;
    size_t pointLength = strlen(point);
    // The number in the form g_ascii_strtod reads, whatever the locale.
    std::string plain;
    const char *at = text;
    while (g_ascii_isspace(*at))
        ++at;
    if (*at == '-' || *at == '+')
        plain += *at++;
    bool digits = false;
    bool pointSeen = false;
    for (;;) {
        if (g_ascii_isdigit(*at)) {
            plain += *at++;
            digits = true;
        } else if (!pointSeen && pointLength > 0 && strncmp(at, point, pointLength) == 0) {
            plain += '.';
            at += pointLength;
            pointSeen = true;
        } else {
            break;
        }
    }
    while (g_ascii_isspace(*at))
        ++at;
    if (*at != '\0' || !digits)
        return false;
    *value = g_ascii_strtod(plain.c_str(), nullptr);
    return true;
}

std::string ui::ShownNumber(double value, int digits) {
    gchar *text = g_strdup_printf("%0.*f", digits, value);
    std::string shown = text;
    g_free(text);
    return shown;
}
