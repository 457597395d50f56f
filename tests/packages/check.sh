#!/usr/bin/env bash
# Checks the Debian packages that scripts/package built into FOLDER: their
# build gave no warning, lintian finds no error, their dependencies can be met
# on this system, and, unpacked into a scratch root, the development package
# serves the install-test consumers and the program starts from its desktop
# entry and keeps its settings in the user's configuration folder.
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
# The packaged tool runs and reads what it writes.
printf '[s]\r\nt = 1\r\n' >"$root/probe.ini"
"$root/usr/bin/setwick-ini" set "$root/probe.ini" s t 2
[[ $("$root/usr/bin/setwick-ini" get "$root/probe.ini" s t) == 2 ]] || { echo "packaged setwick-ini failed" >&2; exit 1; }
"$here/python_package.sh" "$root"
"$here/../e2e/setwick_e2e.sh" desktop_entry "$root/usr" "$root/usr/share/setwick/Setwick.ui" "$folder/screenshots"
echo "packages checked: ${debs[*]##*/}"
