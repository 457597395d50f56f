// The version the header and the library give is the project's own, which
// the build passes in: the two cannot drift apart.
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <string>

TEST(Version, HeaderAndLibraryGiveTheProjectVersion) {
    EXPECT_EQ(SETWICK_INI_VERSION_MAJOR, SETWICK_PROJECT_VERSION_MAJOR);
    EXPECT_EQ(SETWICK_INI_VERSION_MINOR, SETWICK_PROJECT_VERSION_MINOR);
    EXPECT_EQ(SETWICK_INI_VERSION_PATCH, SETWICK_PROJECT_VERSION_PATCH);
    EXPECT_STREQ(SETWICK_INI_VERSION, SETWICK_PROJECT_VERSION);
    EXPECT_STREQ(Ini_GetVersion(), SETWICK_PROJECT_VERSION);
    // The text is the three numbers, so that either form may be shown.
    EXPECT_EQ(std::string(SETWICK_INI_VERSION), std::to_string(SETWICK_INI_VERSION_MAJOR) + "." +
                                                    std::to_string(SETWICK_INI_VERSION_MINOR) + "." +
                                                    std::to_string(SETWICK_INI_VERSION_PATCH));
}
