#!/bin/sh
# Runs one example program in a scratch folder holding a copy of the data
# folder, with a scratch key store, and compares what it printed, followed by
# every file it made or changed there (shown as "== name ==" and the text
# through cat -v, so that a CR shows as ^M), with the expected text.
# Usage: run-example.sh <program> <expected output> <data folder> [<runner>]
# A runner (Wine, for a Windows build) runs the program; the program's own
# output then has Windows line ends, which count as plain ones.
set -eu
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
program=$(absolute "$1") expected=$(absolute "$2") data=$(absolute "$3") runner=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cp -R "$data"/. "$work/run"
cd "$work/run"
if [ -n "$runner" ]; then
  "$runner" "$program" >"$work/raw"
  sed 's/\r$//' "$work/raw" >"$work/output"
  rm "$work/raw"
else
  SETWICK_REGISTRY="$work/registry.sqlite3" "$program" >"$work/output"
fi
for file in *; do
  if [ ! -e "$data/$file" ] || ! cmp -s "$file" "$data/$file"; then
    printf '== %s ==\n' "$file"
    cat -v "$file"
  fi
done >>"$work/output"
diff -u "$expected" "$work/output"
