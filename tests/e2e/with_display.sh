#!/usr/bin/env bash
# Runs a command on a virtual display of its own.
set -euo pipefail
work=$(mktemp -d /tmp/setwick-display.XXXXXX)
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.05
done
DISPLAY=:$(head -n1 "$work/display") "$@"
