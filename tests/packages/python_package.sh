#!/usr/bin/env bash
# Checks the python3-setwick package unpacked under ROOT (with the library
# package beside it): the system's python3 imports setwick from it, finds its
# type hints, runs a small configparser program that changes a file and
# keeps its comment, and passes the module's tests.
#
#   tests/packages/python_package.sh ROOT
set -euo pipefail
root=$1
here=$(cd "$(dirname "$0")" && pwd)
packages=$root/usr/lib/python3/dist-packages
export PYTHONPATH=$packages PYTHONDONTWRITEBYTECODE=1
export LD_LIBRARY_PATH=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[[ -f $packages/setwick/py.typed && -f $packages/setwick/_setwick.pyi ]] ||
    { echo "python3-setwick lacks its type hints" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '; kept\n[server]\nport = 80\n' >"$scratch/app.ini"
(cd "$scratch" && /usr/bin/python3 - <<'PY'
from setwick import ConfigParser
config = ConfigParser()
assert config.read("app.ini") == ["app.ini"]
config["server"]["port"] = str(config.getint("server", "port") + 1)
config.save()
PY
)
grep -q '^; kept' "$scratch/app.ini" && grep -q '^port = 81' "$scratch/app.ini" ||
    { echo "the packaged python3-setwick failed:" >&2; cat "$scratch/app.ini" >&2; exit 1; }
/usr/bin/python3 -m pytest -q -p no:cacheprovider "$here/../../python/tests" >"$scratch/pytest.log" ||
    { cat "$scratch/pytest.log" >&2; echo "the packaged python3-setwick fails its tests" >&2; exit 1; }
