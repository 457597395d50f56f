// Number texts in the "C" locale, whatever locale the process has set: a
// file must mean the same to every user, and a program running in the
// user's locale would otherwise read "2.5" as 2.
#pragma once

namespace setwick::detail::platform {

// strtod in the "C" locale: the value, `*end` past the text it took, errno
// as strtod sets it.  Where the "C" locale cannot be had, 0 with `*end` at
// `text` (nothing taken).
double ParseDoubleInCLocale(const char *text, char **end);

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
