#!/bin/sh
# setwick-ini.exe run as a user runs it, under a runner (Wine): files and
# standard output carry CR LF line ends as written (no text mode adds a CR),
# and --registry reaches the registry.
# Usage: tool.sh <runner> <setwick-ini.exe>
set -eu
runner=$1 tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
ini() { "$runner" "$tool" "$@"; }

ini set settings.ini Window width 800
printf '[Window]\r\nwidth = "800"\r\n\r\n' >expected
cmp settings.ini expected || fail "set wrote $(od -c settings.ini)"

printf '[A]\r\nx = 1\r\n' | ini set - A y 2 >piped
printf '[A]\r\nx = 1\r\ny = "2"\r\n\r\n' >expected
cmp piped expected || fail "standard output holds $(od -c piped)"

[ "$(ini get settings.ini window WIDTH)" = 800 ] || fail "get"

ini set --registry 'user\Software\Setwick\Tool' Window height 600
[ "$(ini get --registry 'user\Software\Setwick\Tool' Window height)" = 600 ] || fail "registry round trip"
ini del --registry 'user\Software\Setwick\Tool' Window
if ini get --registry 'user\Software\Setwick\Tool' Window height >/dev/null 2>&1; then
  fail "deleted item still there"
fi
echo "tool: all passed"
