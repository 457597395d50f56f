#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds consumer.c, and the
# C++17 consumer.cpp with every warning an error, against it the ways a user
# would: pkg-config (shared, then static) and find_package.
set -euo pipefail
build=$1 source=$2 prefix=$3
rm -rf "$prefix" && mkdir -p "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(dirname "$(find "$prefix" -name setwick-ini.pc)")
export PKG_CONFIG_PATH=$pc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sanitizer build of the library needs its runtime in every program that
# links it; that is the only flag added to what pkg-config says.
extra=${CONSUMER_FLAGS:-}

# Shared: cc, the source and pkg-config's words, nothing else.
cc -std=c11 -pedantic-errors -Wall -Werror "$source/consumer.c" -o "$work/shared" \
   $(pkg-config --cflags --libs setwick-ini) $extra
libdir=$(pkg-config --variable=libdir setwick-ini)
LD_LIBRARY_PATH=$libdir "$work/shared"
# ldd's output is captured first: grep -q closing the pipe early could make
# ldd fail, and pipefail would report that as a missing library.
needed=$(ldd "$work/shared")
grep -q 'libsetwick-ini.so' <<<"$needed" || { echo "not linked to the shared library"; exit 1; }
cxxflags=(-std=c++17 -Wall -Wextra -Werror -pedantic)
c++ "${cxxflags[@]}" "$source/consumer.cpp" -o "$work/shared-cpp" $(pkg-config --cflags --libs setwick-ini) $extra
LD_LIBRARY_PATH=$libdir "$work/shared-cpp"

# Static: a copy of the prefix without the shared library, so that
# -lsetwick-ini can only mean the archive, and pkg-config --static must name
# everything the archive needs.
cp -a "$prefix" "$work/static-prefix"
rm -f "$work/static-prefix"/${libdir#"$prefix"/}/libsetwick-ini.so*
export PKG_CONFIG_PATH=$work/static-prefix/${pc#"$prefix"/}
cc -std=c11 -pedantic-errors -Wall -Werror "$source/consumer.c" -o "$work/static" \
   $(pkg-config --static --cflags --libs setwick-ini) $extra
"$work/static"
needed=$(ldd "$work/static")
if grep -q 'libsetwick-ini' <<<"$needed"; then echo "static build still needs the shared library"; exit 1; fi
c++ "${cxxflags[@]}" "$source/consumer.cpp" -o "$work/static-cpp" $(pkg-config --static --cflags --libs setwick-ini) $extra
"$work/static-cpp"

# CMake package.
cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXE_LINKER_FLAGS="$extra" >/dev/null
cmake --build "$work/cmake" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/cmake/consumer"
LD_LIBRARY_PATH=$libdir "$work/cmake/consumer_cpp"
"$work/cmake/consumer_cpp_static"
echo "installed library consumed from C and C++ through pkg-config (shared, static) and find_package"
