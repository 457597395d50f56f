#!/usr/bin/env bash
# Builds consumer.c, and the C++17 consumer.cpp with every warning an error,
# against an installed library the ways a user would: pkg-config (shared,
# then static) and find_package (both targets, and the static one from a
# C-only project).
#
#   consume.sh SOURCE PREFIX [BUILD]
#
# PREFIX is the installed tree (the folder holding include/ and lib/); with
# BUILD, that build tree is installed into an emptied PREFIX first.
set -euo pipefail
source=$1 prefix=$2 build=${3:-}
if [[ -n $build ]]; then
    rm -rf "$prefix" && mkdir -p "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
fi
pc=$(dirname "$(find "$prefix" -name setwick-ini.pc)")
export PKG_CONFIG_PATH=$pc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The file names the prefix it was installed for: PREFIX itself, or, for a
# package unpacked into a scratch root, the prefix below that root, which
# pkg-config is then told to put its paths under.
installed=$(pkg-config --variable=prefix setwick-ini)
if [[ $installed != "$prefix" ]]; then
    [[ $installed == /* && $prefix == *"$installed" ]] ||
        { echo "setwick-ini.pc names the prefix $installed, not $prefix"; exit 1; }
    export PKG_CONFIG_SYSROOT_DIR=${prefix%"$installed"}
fi
# Plain paths, as a user reads them: no "..", no "//", no "/./".
words=$(pkg-config --cflags --libs setwick-ini)
[[ $words != *..* && $words != *//* && $words != */./* ]] ||
    { echo "pkg-config gives paths that are not plain: $words"; exit 1; }

# A sanitizer build of the library needs its runtime in every program that
# links it; that is the only flag added to what pkg-config says.
extra=${CONSUMER_FLAGS:-}

# Fails unless the program named is linked to the shared library as asked
# (yes or no).  ldd's output is captured first: grep -q closing the pipe
# early could make ldd fail, and pipefail would report that as a missing
# library.
expect_shared() {
    local needed
    needed=$(ldd "$1")
    if grep -q 'libsetwick-ini\.so' <<<"$needed"; then
        [[ $2 == yes ]] || { echo "$1: a static build still needs the shared library"; exit 1; }
    else
        [[ $2 == no ]] || { echo "$1: not linked to the shared library"; exit 1; }
    fi
}

# Shared: cc, the source and pkg-config's words, nothing else.
cc -std=c11 -pedantic-errors -Wall -Werror "$source/consumer.c" -o "$work/shared" \
   $(pkg-config --cflags --libs setwick-ini) $extra
libdir=$(pkg-config --variable=libdir setwick-ini)
LD_LIBRARY_PATH=$libdir "$work/shared"
expect_shared "$work/shared" yes
cxxflags=(-std=c++17 -Wall -Wextra -Werror -pedantic)
c++ "${cxxflags[@]}" "$source/consumer.cpp" -o "$work/shared-cpp" $(pkg-config --cflags --libs setwick-ini) $extra
LD_LIBRARY_PATH=$libdir "$work/shared-cpp"

# Static: a copy of the prefix without the shared library, so that
# -lsetwick-ini can only mean the archive, and pkg-config --static must name
# everything the archive needs.
# Its pkg-config file is moved with it, as a user would move one.
cp -a "$prefix" "$work/static-prefix"
rm -f "$work/static-prefix"/${libdir#"$prefix"/}/libsetwick-ini.so*
PKG_CONFIG_PATH=$work/static-prefix/${pc#"$prefix"/}
sed -i "s|^prefix=.*|prefix=$work/static-prefix|" "$PKG_CONFIG_PATH/setwick-ini.pc"
unset PKG_CONFIG_SYSROOT_DIR
cc -std=c11 -pedantic-errors -Wall -Werror "$source/consumer.c" -o "$work/static" \
   $(pkg-config --static --cflags --libs setwick-ini) $extra
"$work/static"
expect_shared "$work/static" no
c++ "${cxxflags[@]}" "$source/consumer.cpp" -o "$work/static-cpp" $(pkg-config --static --cflags --libs setwick-ini) $extra
"$work/static-cpp"

# CMake package: the C and C++ consumers with both targets, then the C
# consumer with the static target from a project that enables C alone.
cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXE_LINKER_FLAGS="$extra" >/dev/null
cmake --build "$work/cmake" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/cmake/consumer"
LD_LIBRARY_PATH=$libdir "$work/cmake/consumer_cpp"
"$work/cmake/consumer_cpp_static"
expect_shared "$work/cmake/consumer" yes
expect_shared "$work/cmake/consumer_cpp_static" no
cmake -S "$source" -B "$work/cmake-c-static" -DCMAKE_PREFIX_PATH="$prefix" -DSETWICK_CONSUMER_CXX=OFF \
    -DSETWICK_INI_TARGET=setwick::ini-static -DCMAKE_EXE_LINKER_FLAGS="$extra" >/dev/null
cmake --build "$work/cmake-c-static" >/dev/null
"$work/cmake-c-static/consumer"
expect_shared "$work/cmake-c-static/consumer" no
echo "installed library consumed from C and C++ through pkg-config (shared, static) and find_package (both targets, the static one from C alone)"

# The command-line tool, where the build tree made it, runs from the prefix,
# with its manual page and its bash completion beside it (the page only
# where pandoc could build it).
if [[ -n $build && -e $build/tools ]]; then
  "$prefix/bin/setwick-ini" --version
  [[ $(printf '[s]\nk = 1\n' | "$prefix/bin/setwick-ini" get - s k) == 1 ]]
  test -f "$prefix/share/bash-completion/completions/setwick-ini"
  if command -v pandoc >/dev/null; then test -f "$prefix/share/man/man1/setwick-ini.1"; fi
fi
