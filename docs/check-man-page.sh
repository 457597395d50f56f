#!/bin/sh
# Installs the build into a scratch prefix and checks the manual pages where
# man looks for them: each renders without a warning; each function of the
# header has its page, whose description holds the contract above its
# prototype word for word; and, where pandoc made it, the library's page has
# its sections.
# Usage: check-man-page.sh <build folder> <scratch prefix> <header> <yes|no: the library's page>
set -eu
build=$1 prefix=$2 header=$3 library_page=$4
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
export LC_ALL=C.UTF-8
failed=0
fail() {
  printf "%s\n" "$*"
  failed=1
}
# Renders a page of section 3 as man shows it; any warning is a failure.
render() {
  MANWIDTH=${2:-80} man --warnings -M "$prefix/share/man" 3 "$1" 2>"$prefix/warnings.txt"
  if [ -s "$prefix/warnings.txt" ]; then
    fail "man warns on $1:"
    cat "$prefix/warnings.txt"
  fi
}
squeezed() { tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'; }

if [ "$library_page" = yes ]; then
  page=$prefix/share/man/man3/setwick-ini.3
  [ -f "$page" ] || { echo "not installed: $page"; exit 1; }
  text=$prefix/rendered.txt
  render setwick-ini >"$text"
  for heading in NAME SYNOPSIS DESCRIPTION FUNCTIONS ENVIRONMENT FILES ERRORS; do
    grep -q "^$heading" "$text" || fail "rendered page lacks $heading"
  done
  grep -q "setwick-ini - INI configuration text" "$text" || fail "rendered page lacks its name line"
  grep -q "$prefix/share/doc/.*/guide.md\|/share/doc/.*/guide.md" "$text" || fail "the page does not say where the guide is"
fi

# Each function's contract: the comment ending just above its declaration,
# as one line of words.
awk '
  /^\/\*/ { contract = ""; inComment = 1 }
  inComment { line = $0; sub(/^\/\*+/, "", line); sub(/\*\/[[:space:]]*$/, "", line); contract = contract " " line }
  inComment && /\*\/[[:space:]]*$/ { inComment = 0; end = NR; next }
  inComment { next }
  /^[A-Za-z].*[^A-Za-z0-9_](Ini|LineFile)_[A-Za-z0-9]+\(/ && !/^typedef/ {
    name = $0; sub(/\(.*/, "", name); sub(/.*[^A-Za-z0-9_]/, "", name)
    print name "\t" (end == NR - 1 ? contract : "")
  }' "$header" >"$prefix/contracts.txt"
[ -s "$prefix/contracts.txt" ] || fail "no function found in $header"
while IFS='	' read -r name contract; do
  [ -f "$prefix/share/man/man3/$name.3" ] || { fail "no manual page for $name"; continue; }
  # Wide enough that no paragraph is broken.
  rendered=$(render "$name" 1000 | squeezed)
  case $rendered in
    *"NAME $name - "*"SYNOPSIS #include <setwick/ini.h> "*"$name("*"DESCRIPTION $(printf "%s" "$contract" | squeezed) "*) ;;
    *) fail "the page of $name does not give its header's synopsis and contract: $rendered" ;;
  esac
done <"$prefix/contracts.txt"
exit $failed
