#!/usr/bin/env bash
# setwick-ini beside crudini, whole processes timed side by side in one run
# by hyperfine: 1,000 gets on a typical settings file, against 1,000 starts
# of true and of a trivial C program (what starting a process costs at all);
# one set on each of a Linux configuration file, the typical file and a 3 MB
# file; and for each of those sets, the size of the change each tool makes
# (lines that differ, as diff counts them).  Quote the ratios between rows of
# one run: the machine is shared and its speed drifts from run to run.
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

# A configuration file as Linux programs ship them: LF, key=value, # lines,
# blank lines, an inline remark.
cat >linux.ini <<'END'
# Settings of the app
name=demo

[server]
host=example.org
port=8080 ; default port
# workers=4

[log]
level=info
END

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

# The size of each tool's change: one set of an existing item.
sets=("linux.ini server port 9090" "typical.ini Network key5 changed" "large.ini Section1000 key20 changed")
echo
printf '%-40s %12s %12s\n' "set (lines differing)" setwick-ini crudini
for set in "${sets[@]}"; do
  read -r file section tag value <<<"$set"
  cp "$file" setwick.ini
  cp "$file" crudini.ini
  "$tool" set setwick.ini "$section" "$tag" "$value"
  crudini --set crudini.ini "$section" "$tag" "$value"
  differing() { diff "$file" "$1" | grep -c '^[<>]' || true; }
  printf '%-40s %12s %12s\n' "$file [$section] $tag" "$(differing setwick.ini)" "$(differing crudini.ini)"
done
echo

for set in "${sets[@]}"; do
  read -r file section tag value <<<"$set"
  hyperfine --shell=bash --warmup 1 --runs "$((runs * 5))" --prepare "cp $file work.ini" \
    -n "setwick-ini set, $file" "$tool set work.ini $section $tag $value" \
    -n "crudini --set, $file" "crudini --set work.ini $section $tag $value"
done
