#!/usr/bin/env bash
# setwick-ini beside crudini, whole processes timed side by side in one run
# by hyperfine: 1,000 gets on a typical settings file, against 1,000 starts
# of true and of a trivial C program (what starting a process costs at all);
# and one set on a 3 MB file.  Quote the ratios between rows of one run: the
# machine is shared and its speed drifts from run to run.
#
#   cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSETWICK_BUILD_PROGRAM=OFF
#   cmake --build build/release --target setwick-ini-tool
#   bench/tool_bench.sh build/release [RUNS]
set -euo pipefail
build=${1:-build/release}
runs=${2:-2}
tool=$(realpath "$build/tools/setwick-ini")
for program in hyperfine crudini cc; do
  command -v "$program" >/dev/null || { echo "$program is needed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A typical settings file: a head comment, eight sections of six items, some
# commented, some quoted.
{
  echo "; Settings of an application"
  echo
  for s in General Window Editor Network Proxy Fonts Colors Recent; do
    echo "[$s]"
    for i in 1 2 3 4 5 6; do
      ((i % 3 == 1)) && echo "; what key$i of $s is for"
      if ((i % 2)); then echo "key$i = \"value $i of $s\""; else echo "key$i = $((i * 97))"; fi
    done
    echo
  done
} >typical.ini

# About 3 MB: 2,300 sections of 40 items.
awk 'BEGIN {
  for (s = 1; s <= 2300; s++) {
    printf "; section %d\n[Section%d]\n", s, s
    for (i = 1; i <= 40; i++) printf "key%d = value %d of section %d\n", i, i, s
  }
}' >large.ini
echo "large.ini: $(stat -c %s large.ini) bytes"

echo 'int main(void) { return 0; }' >trivial.c
cc -O2 -o trivial trivial.c

loop() { echo "for i in \$(seq 1000); do $1 >/dev/null; done"; }
hyperfine --shell=bash --runs "$runs" \
  -n "setwick-ini get x1000" "$(loop "$tool get typical.ini Network key5")" \
  -n "crudini --get x1000" "$(loop "crudini --get typical.ini Network key5")" \
  -n "true x1000" "$(loop /bin/true)" \
  -n "trivial C program x1000" "$(loop ./trivial)"

hyperfine --shell=bash --warmup 1 --runs "$((runs * 5))" --prepare "cp large.ini work.ini" \
  -n "setwick-ini set, 3 MB" "$tool set work.ini Section1000 key20 changed" \
  -n "crudini --set, 3 MB" "crudini --set work.ini Section1000 key20 changed"
