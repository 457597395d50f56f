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

// Switches the process to a code page for one scope and back after it.
class ScopedCodePage {
  public:
    explicit ScopedCodePage(int codePage) { platform::UseCodePage(codePage); }
    ~ScopedCodePage() { platform::UseCodePage(saved_); }
    ScopedCodePage(const ScopedCodePage &) = delete;
    ScopedCodePage &operator=(const ScopedCodePage &) = delete;

  private:
    int saved_ = platform::CodePage().codePage;
};

// Single-byte mode and the four double-byte code pages.
inline constexpr int kEveryCodePage[] = {1252, 932, 936, 949, 950};
