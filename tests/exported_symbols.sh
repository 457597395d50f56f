#!/usr/bin/env bash
# The static library lands in a user's program beside the user's own code, so
# every name it defines must be one of ours: the public operations, and
# the C++ insides under the setwick namespace.  The standard library's
# template instances and the placement new that come with any C++ object, and
# the constructors of the public record the opaque handle points to, are the
# only others.  Prints every other name defined and fails when there is one.
#
#   exported_symbols.sh LIBRARY.a
set -euo pipefail
library=$1

names=$(nm --defined-only --extern-only "$library" | awk 'NF == 3 { print $3 }' | sort -u)
[ -n "$names" ] || { echo "no symbols in $library" >&2; exit 1; }
foreign=$(grep -vE '^(Ini_|LineFile_|_ZZ?NK?7setwick|_ZZ?NK?St|_ZSt|_ZZ?NK?9__gnu_cxx|_ZN13IniFileRecord[CD][12]Ev$|_ZnwmPv$|DW\.ref\.__gxx_personality_v0$|__odr_asan)' <<<"$names" || true)
if [ -n "$foreign" ]; then
  echo "names outside the library's own:" >&2
  c++filt <<<"$foreign" >&2
  exit 1
fi
echo "$(wc -l <<<"$names") names, all the library's own"
