#!/usr/bin/env bash
# Checks the Debian packages that scripts/package built into FOLDER: their
# build gave no warning, lintian finds no error, their dependencies can be met
# on this system, and, unpacked into a scratch root, the development package
# serves the install-test consumers, its installed examples build from their
# own build file and give their expected output, its manual pages open and
# name the guide where it lies, the program and the tool link the shared
# library, and the program starts from its desktop entry and keeps its
# settings in the user's configuration folder.
#
#   tests/packages/check.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "$1" && pwd)
shopt -s nullglob
debs=("$folder"/*.deb)
((${#debs[@]})) || { echo "no packages in $folder" >&2; exit 1; }
changes=("$folder"/*.changes)

# The build passed on warnings, as a distribution's build must; here any
# warning of the compiler, the linker or the packaging tools is a fault.
if grep -n ': warning: ' "$folder/build.log" >&2; then
    echo "warnings in the package build: $folder/build.log" >&2
    exit 1
fi

# Lintian prints every tag it finds; only errors fail the check.
lintian --fail-on error --info "${changes[@]}" 2> >(grep -v 'running with root privileges' >&2)

# Every dependency can be met (a simulated install: nothing is changed).
apt-get install --simulate --no-install-recommends "${debs[@]}" >/dev/null

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "${debs[@]}"; do dpkg-deb --extract "$deb" "$root"; done

"$here/../install/consume.sh" "$here/../install" "$root/usr"
# The documentation is whole where it lies: the examples build from their
# own build file against the packaged library and pass their tests, and man
# opens a function's page and the library's, which names the guide and the
# examples where they are.
docs=$root/usr/share/doc/libsetwick-ini-dev
cmake -S "$docs/examples" -B "$root/examples-build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$root/examples-build" >/dev/null
ctest --test-dir "$root/examples-build" --output-on-failure >/dev/null
pages=$root/usr/share/man
MANWIDTH=80 man --warnings -M "$pages" 3 Ini_GetInt 2>&1 >"$root/page.txt" | (! grep .) ||
    { echo "man warns on Ini_GetInt(3)" >&2; exit 1; }
grep -q '^ *int Ini_GetInt(IniFile ini' "$root/page.txt" || { echo "man Ini_GetInt shows no synopsis" >&2; exit 1; }
for named in /usr/share/doc/libsetwick-ini-dev/guide.md /usr/share/doc/libsetwick-ini-dev/examples/; do
    MANWIDTH=200 man -M "$pages" 3 setwick-ini | grep -qF "$named" || { echo "setwick-ini(3) does not name $named" >&2; exit 1; }
    [[ -e $root$named ]] || { echo "setwick-ini(3) names $named, which is not packaged" >&2; exit 1; }
done
[[ -f $docs/README.md && -f $docs/examples/CMakeLists.txt ]] || { echo "no README or examples build file in $docs" >&2; exit 1; }

# The packaged program and tool use the packaged shared library, so that a
# fix of the library reaches them; from here on they find it in the scratch
# root.
libdir=$(dirname "$(find "$root/usr/lib" -name 'libsetwick-ini.so.*' -print -quit)")
for program in setwick-ini Setwick; do
    readelf --dynamic "$root/usr/bin/$program" | grep -q 'NEEDED.*\[libsetwick-ini\.so\.0\]' ||
        { echo "packaged $program does not link libsetwick-ini.so.0" >&2; exit 1; }
done
export LD_LIBRARY_PATH=$libdir
# The packaged tool runs and reads what it writes.
printf '[s]\r\nt = 1\r\n' >"$root/probe.ini"
"$root/usr/bin/setwick-ini" set "$root/probe.ini" s t 2
[[ $("$root/usr/bin/setwick-ini" get "$root/probe.ini" s t) == 2 ]] || { echo "packaged setwick-ini failed" >&2; exit 1; }
"$here/python_package.sh" "$root"
"$here/../e2e/setwick_e2e.sh" desktop_entry "$root/usr" "$root/usr/share/setwick/Setwick.ui" "$folder/screenshots"
echo "packages checked: ${debs[*]##*/}"
