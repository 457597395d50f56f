#!/bin/sh
# setwick-ini.exe run as a user runs it, under a runner (Wine): files and
# standard output carry line ends as written (no text mode adds a CR), an
# edit in place keeps the file's own, concurrent sets under the file lock
# lose nothing, and --registry reaches the registry.
# Usage: tool.sh <runner> <setwick-ini.exe>
set -eu
runner=$1 tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
ini() { "$runner" "$tool" "$@"; }

ini set settings.ini Window width 800
printf '[Window]\nwidth = 800\n' >expected
cmp settings.ini expected || fail "set wrote $(od -c settings.ini)"

printf '[A]\r\nx = 1\r\n' | ini set - A y 2 >piped
printf '[A]\r\nx = 1\r\ny = 2\r\n' >expected
cmp piped expected || fail "standard output holds $(od -c piped)"

[ "$(ini get settings.ini window WIDTH)" = 800 ] || fail "get"

printf '# app\n[server]\nport=8080\n\n[client]\nretries=3' >app.ini
ini set app.ini server port 9090
printf '# app\n[server]\nport=9090\n\n[client]\nretries=3' >expected
cmp app.ini expected || fail "edit in place wrote $(od -c app.ini)"
printf '[A]\nx=1\n' | ini set - A x 2 >piped
printf '[A]\nx=2\n' >expected
cmp piped expected || fail "standard input edited in place gave $(od -c piped)"

# Writers that each set their own tags of one file, all at once.
for writer in 1 2 3; do
  (for n in 1 2 3 4; do ini set shared.ini "w$writer" "t$n" "$n" || exit 1; done) &
done
wait
for writer in 1 2 3; do
  for n in 1 2 3 4; do
    [ "$(ini get shared.ini "w$writer" "t$n")" = "$n" ] || fail "w$writer t$n lost: $(cat shared.ini)"
  done
done
ls | grep -vxE 'settings.ini|expected|piped|app.ini|shared.ini' && fail "files left beside"

ini set --registry 'user\Software\Setwick\Tool' Window height 600
[ "$(ini get --registry 'user\Software\Setwick\Tool' Window height)" = 600 ] || fail "registry round trip"
ini del --registry 'user\Software\Setwick\Tool' Window
if ini get --registry 'user\Software\Setwick\Tool' Window height >/dev/null 2>&1; then
  fail "deleted item still there"
fi
echo "tool: all passed"
