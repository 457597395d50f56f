# Cross build for 64-bit Windows with MinGW-w64 (Debian's mingw-w64
# packages), for example:
#
#   cmake -S . -B build/windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
#
# The compilers of the posix thread model, whose C++ runtime has std::mutex
# and std::call_once; their programs need libwinpthread-1.dll beside them or
# on Wine's path (WINEPATH).  Wine, where found, runs the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SETWICK_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${SETWICK_MINGW_TRIPLE}-gcc-posix ${SETWICK_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SETWICK_MINGW_TRIPLE}-g++-posix ${SETWICK_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${SETWICK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SETWICK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 lives in Wine's library folder, not on PATH.
find_program(SETWICK_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine NO_CMAKE_FIND_ROOT_PATH)
if(SETWICK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SETWICK_WINE})
endif()
