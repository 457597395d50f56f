#!/bin/sh
# Installs the build into a scratch prefix and checks that the library's
# manual page is where man looks for it and renders without a warning.
# Usage: check-man-page.sh <build folder> <scratch prefix>
set -eu
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man3/setwick-ini.3
[ -f "$page" ] || { echo "not installed: $page"; exit 1; }
text=$prefix/rendered.txt warnings=$prefix/warnings.txt
MANWIDTH=80 man --warnings -M "$prefix/share/man" 3 setwick-ini >"$text" 2>"$warnings"
MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>>"$warnings"
if [ -s "$warnings" ]; then
  echo "man warns:"
  cat "$warnings"
  exit 1
fi
for heading in NAME SYNOPSIS DESCRIPTION FUNCTIONS ENVIRONMENT ERRORS; do
  grep -q "^$heading" "$text" || { echo "rendered page lacks $heading"; exit 1; }
done
grep -q "setwick-ini - INI configuration text" "$text" || { echo "rendered page lacks its name line"; exit 1; }
