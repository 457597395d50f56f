#!/usr/bin/env bash
# Runs a command on a virtual display of its own.
set -euo pipefail
work=$(mktemp -d /tmp/setwick-display.XXXXXX)
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
# A loaded machine may take seconds to start it.
deadline=$((SECONDS + 30))
until [[ -s $work/display ]] || ((SECONDS >= deadline)); do
    sleep 0.05
done
DISPLAY=:$(head -n1 "$work/display") "$@"
