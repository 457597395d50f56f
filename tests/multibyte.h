// Tests of double-byte behaviour run in a process whose mode is fixed to code
// page 932 (INI_CODEPAGE=932, see CMakeLists.txt); anywhere else they skip.
#pragma once

#include <gtest/gtest.h>

#include "platform/codepage.h"

#define REQUIRE_CODEPAGE_932()                                                                                         \
    do {                                                                                                               \
        if (platform::CodePage().codePage != 932)                                                                      \
            GTEST_SKIP() << "needs INI_CODEPAGE=932";                                                                  \
    } while (0)

#define REQUIRE_SINGLE_BYTE()                                                                                          \
    do {                                                                                                               \
        if (platform::IsMultiByte())                                                                                   \
            GTEST_SKIP() << "needs single-byte mode";                                                                  \
    } while (0)
