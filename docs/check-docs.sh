#!/bin/sh
# Checks that the documentation keeps up with the public header:
#   - every function of the header is described in the manual page;
#   - every error code of the header is in the manual page and in the
#     guide's table with the library's own message, and neither lists a code
#     the header does not have;
#   - each program the guide shows in full is the example program of that
#     name, which the tests build and run.
# Usage: check-docs.sh <source folder> <error_messages program>
set -eu
source=$1 messages=$2
header=$source/ini/include/setwick/ini.h
page=$source/docs/setwick-ini.3.md
guide=$source/docs/guide.md
failed=0
fail() {
  echo "$*"
  failed=1
}

# Every function and caller function type of the header has its contract:
# a comment that ends on the line just above the declaration and is not a
# family heading ("/* ===== ...").
awk -v header="$header" '
  /^\/\*/ { inComment = 1; heading = /^\/\* =====/ }
  inComment && /\*\/[[:space:]]*$/ { inComment = 0; commentEnd = NR; commentIsHeading = heading; next }
  inComment { next }
  /^[A-Za-z].*[^A-Za-z0-9_](Ini|LineFile)_[A-Za-z0-9]+\(/ || /^typedef [^(]*\(\*[A-Za-z]+\)\(/ {
    if (commentEnd != NR - 1 || commentIsHeading) {
      print header ":" NR ": no contract comment above: " $0
      missing = 1
    }
  }
  END { exit missing }' "$header" || failed=1

# Declarations start in the first column; comments and continuations do not.
functions=$(grep -E '^[A-Za-z].*\b(Ini|LineFile)_[A-Za-z0-9]+\(' "$header" | grep -v '^typedef' |
  sed -E 's/.*\b((Ini|LineFile)_[A-Za-z0-9]+)\(.*/\1/')
[ -n "$functions" ] || fail "no function found in $header"
for name in $functions; do
  grep -qF "**$name**" "$page" || fail "manual page: $name is not described"
done

codes=$(grep -oE '\bIniError_[A-Za-z]+ = -[0-9]+' "$header" | sed 's/^IniError_//; s/ = /:/')
[ -n "$codes" ] || fail "no error code found in $header"
for entry in $codes; do
  name=${entry%%:*} code=${entry#*:}
  message=$("$messages" "$code" | cut -f2)
  grep -qF "| $code | \`IniError_$name\` | $message |" "$guide" ||
    fail "guide: no row \"| $code | \`IniError_$name\` | $message |\""
  grep -qF "**IniError_$name** ($code), \"$message\"" "$page" ||
    fail "manual page: no entry \"**IniError_$name** ($code), \"$message\"\""
done
listed=$(sed -nE 's/^\| (-[0-9]+) \| `IniError_([A-Za-z]+)` \|.*/\2:\1/p' "$guide"
  sed -nE 's/^\*\*IniError_([A-Za-z]+)\*\* \((-[0-9]+)\).*/\1:\2/p' "$page")
for entry in $listed; do
  name=${entry%%:*} code=${entry#*:}
  grep -qE "\bIniError_$name = $code\b" "$header" || fail "documented, but not in the header: IniError_$name = $code"
done

# A program shown in full follows the line "<!-- example: name.c -->".
for file in $(sed -nE 's/^<!-- example: ([A-Za-z0-9_.]+) -->$/\1/p' "$guide"); do
  awk -v marker="<!-- example: $file -->" '
    $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```$/ { exit }
    state == 2 { print }' "$guide" | diff -u "$source/examples/$file" - >/dev/null ||
    fail "guide: the program shown as $file differs from examples/$file"
done

exit $failed
