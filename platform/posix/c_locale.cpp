// The "C" locale through POSIX's locale objects.
#include <locale.h>
#include <stdlib.h>

#include "platform/c_locale.h"

namespace setwick::detail::platform {

namespace {

locale_t CLocale() {
    // glibc hands out its built-in "C" locale object here without allocating.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

double ParseDoubleInCLocale(const char *text, char **end) {
    locale_t c = CLocale();
    if (c == static_cast<locale_t>(0)) {
        *end = const_cast<char *>(text);
        return 0;
    }
    return strtod_l(text, end, c);
}

} // namespace setwick::detail::platform
