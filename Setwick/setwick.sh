#!/bin/sh
# Starts the Setwick program in the folder that keeps its settings, so that
# every start (the desktop menu, a terminal, scripts/run) reads and writes
# the same Setwick.ini.  The program itself works in its current folder and
# finds its panel there or in its installed data folder.
#
# The folder is $XDG_CONFIG_HOME/setwick, or ~/.config/setwick when that
# variable is unset, empty or not an absolute path.
set -e
case ${XDG_CONFIG_HOME:-} in
/*) config=$XDG_CONFIG_HOME ;;
*) config=$HOME/.config ;;
esac
program=$(dirname "$(readlink -f "$0")")/Setwick
mkdir -p "$config/setwick"
cd "$config/setwick"
exec "$program" "$@"
