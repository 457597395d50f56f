// Text in memory: Ini_ReadFromMemory reads bytes as a file's are read, and
// Ini_WriteToMemory hands out exactly the bytes a file would get.
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "scratch_directory.h"

namespace {

// Ini_WriteToMemory's text is released with std::free, so unique_ptr cannot use its default delete
// here. unique_ptr skips the deleter for a null pointer, so a failed write needs no special case.
struct TextDeleter {
    void operator()(char *text) const { std::free(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

// The object's text through Ini_WriteToMemory, checking its NUL and size.
std::string InMemory(IniFile ini) {
    char *text = nullptr;
    long size = -1;
    EXPECT_EQ(Ini_WriteToMemory(ini, &text, &size), 0);
    // Ownership is taken before the null check, so each return below frees the block; the returned
    // string is copied out before that happens.
    Text owned(text);
    if (!text)
        return "<null>";
    // The NUL sits just past the counted bytes. The string is built from the size because the text
    // may itself hold NULs, where a strlen would stop early.
    EXPECT_EQ(text[size], '\0');
    return std::string(text, static_cast<std::size_t>(size));
}

// The layout choice is made before the read, while the object is still empty. The length is passed
// explicitly, so NUL bytes inside the text reach the reader.
IniPtr ReadFromMemory(const std::string &text, int keepLayout) {
    IniPtr ini = NewIni();
    Ini_SetKeepLayout(ini.get(), keepLayout);
    EXPECT_EQ(Ini_ReadFromMemory(ini.get(), text.data(), static_cast<long>(text.size())), 0);
    return ini;
}

class MemoryText : public ::testing::Test {
  protected:
    // The object read from `text` as a file, and what a write gives it.
    IniPtr ReadFromFile(const std::string &text, int keepLayout) {
        IniPtr ini = NewIni();
        Ini_SetKeepLayout(ini.get(), keepLayout);
        WriteWholeFile(path_, text);
        EXPECT_EQ(Ini_ReadFromFile(ini.get(), path_.c_str()), 0);
        return ini;
    }
    // Overwrites the file that ReadFromFile read from; that is harmless because ReadFromFile
    // writes its text anew on each call.
    std::string Saved(IniFile ini) {
        EXPECT_EQ(Ini_WriteToFile(ini, path_.c_str()), 0);
        return ReadWholeFile(path_);
    }

    // Must stay declared before path_, whose initializer calls it: members are initialized in
    // declaration order.
    ScratchDirectory scratch_;
    std::string path_ = scratch_.At("app.ini");
};

// The entry with NULs gives its length, 27, because a string made from the bare literal would end
// at the first NUL, after 21 bytes. The count takes in both trailing NULs but not the literal's
// own terminator.
const std::string kTexts[] = {
    "",
    "\r\n",
    "\n[a]\nx=1\n",
    "[a]\r\nx = 1\r\n\r\n[b]\r\ny=2",
    std::string("[a]\nx=1\r\ny=2\rz=3\n\rw=4\0v=5\0\0", 27),
    "\xEF\xBB\xBF[a]\nx=1\n",
    "# hash\n; semi\nstray\nx=before\n[a]\n  x = \"q\" \nempty=\n[ bad\n[b] ; no\n",
    "[a]\nv Line0001 = ab\n; between\nv Line0002 = cd\n",
    "[a]\nlong=" + std::string(3000, 'x') + "\ny=2\n",
    "[a]\nbig=" + std::string(70000, 'y') + "\n", // more than one block of the line reader
};

// Bytes read from memory make the object a file of those bytes makes, and a
// write to memory gives what a write to a file gives: kept or not, changed
// or not.
TEST_F(MemoryText, ReadsAndWritesAsAFileDoes) {
    for (int keepLayout = 0; keepLayout <= 1; ++keepLayout) {
        for (const std::string &text : kTexts) {
            SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)) + " kept " + std::to_string(keepLayout));
            IniPtr fromMemory = ReadFromMemory(text, keepLayout);
            IniPtr fromFile = ReadFromFile(text, keepLayout);
            EXPECT_EQ(Dump(fromMemory.get()), Dump(fromFile.get()));
            // Only a kept layout promises the input bytes back; otherwise the write may respace
            // lines and change line ends, so the file's output is the only reference.
            if (keepLayout) {
                EXPECT_EQ(InMemory(fromMemory.get()), text);
            }
            EXPECT_EQ(InMemory(fromMemory.get()), Saved(fromFile.get()));
            // The same change goes to both objects, so the last comparison covers an edited
            // object. For a text without section a, such as the empty one, the put has to create
            // it.
            ASSERT_EQ(Ini_PutInt(fromMemory.get(), "a", "x", 7), 0);
            ASSERT_EQ(Ini_PutInt(fromFile.get(), "a", "x", 7), 0);
            EXPECT_EQ(InMemory(fromMemory.get()), Saved(fromFile.get()));
        }
    }
}

TEST(MemoryTextArguments, AreCheckedAndOutputsClearedFirst) {
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_ReadFromMemory(nullptr, "[a]", 3), IniError_NullArgument);
    EXPECT_EQ(Ini_ReadFromMemory(ini.get(), nullptr, 1), IniError_NullArgument);
    EXPECT_EQ(Ini_ReadFromMemory(ini.get(), "[a]", -1), IniError_NullArgument);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
    // A null pointer is accepted when the size is 0, though refused above with size 1.
    EXPECT_EQ(Ini_ReadFromMemory(ini.get(), nullptr, 0), 0);
    // Only the size given is read: the rest of the block is no part of it.
    EXPECT_EQ(Ini_ReadFromMemory(ini.get(), "[a]\nx=1[b]", 7), 0);
    // Seven bytes end right after "x=1" (3 + 1 + 3), so the value is 1 and not "1[b]".
    EXPECT_EQ(Items(ini.get(), "a"), std::vector<std::string>{"x=1"});
    EXPECT_EQ(Ini_SectionExists(ini.get(), "b"), 0);

    // Both outputs start with values other than null and 0, so the checks below prove that the
    // refused call cleared them.
    char *text = reinterpret_cast<char *>(&text);
    long size = 5;
    EXPECT_EQ(Ini_WriteToMemory(nullptr, &text, &size), IniError_NullArgument);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(Ini_WriteToMemory(ini.get(), nullptr, &size), IniError_NullArgument);
    // The size is optional.
    ASSERT_EQ(Ini_WriteToMemory(ini.get(), &text, nullptr), 0);
    Text owned(text);
    EXPECT_STREQ(text, "[a]\r\nx = 1\r\n\r\n");
}

TEST(MemoryTextArguments, ANameNoTextHoldsIsRefusedWithNothingHandedOut) {
    IniPtr ini = NewIni();
    // The put accepts the tag, but a line with "=" inside the tag would not read back under the
    // same name, so the refusal comes at the write.
    ASSERT_EQ(Ini_PutString(ini.get(), "a", "x=y", "1"), 0);
    char *text = nullptr;
    long size = 5;
    EXPECT_EQ(Ini_WriteToMemory(ini.get(), &text, &size), IniError_InvalidName);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(MemoryTextAllocation, EveryFailureIsReportedWithNothingHandedOut) {
    const std::string text = "[a]\n# c\nx=1\nv Line0001 = a\nv Line0002 = b\n[b]\ny=2\n";
    // The edited line keeps its own spacing, "x=1" becoming "x=2", while the added item gets the
    // padded form "z = 3". The comment and the split value stay as read, and section b is gone.
    const std::string changed = "[a]\n# c\nx=2\nv Line0001 = a\nv Line0002 = b\nz = 3\n";
    ForEachFailingAllocation([&] {
        IniPtr ini = NewIni();
        if (!ini)
            return;
        int result = Ini_SetKeepLayout(ini.get(), 1);
        if (result == 0)
            result = Ini_ReadFromMemory(ini.get(), text.data(), static_cast<long>(text.size()));
        if (result == 0)
            result = Ini_PutInt(ini.get(), "a", "x", 2);
        if (result == 0)
            result = Ini_PutInt(ini.get(), "a", "z", 3);
        // The removal returns a count, so 1 is turned into the 0 that lets the chain go on;
        // anything else stops it before the write.
        if (result == 0)
            result = Ini_RemoveSection(ini.get(), "b") == 1 ? 0 : -1;
        // A non-null start value shows whether a failed write really cleared the pointer. It
        // points at a local, so it may be freed only after a successful write has replaced it.
        char *written = reinterpret_cast<char *>(&result);
        long size = -1;
        if (result == 0)
            result = Ini_WriteToMemory(ini.get(), &written, &size);
        EXPECT_TRUE(result == 0 || result == IniError_OutOfMemory) << result;
        if (result == 0) {
            Text owned(written);
            EXPECT_EQ(std::string(written, static_cast<std::size_t>(size)), changed);
        } else if (size != -1) {
            // A size still at -1 means an earlier step failed and the write was not called, which
            // leaves no outputs to check.
            EXPECT_EQ(written, nullptr);
            EXPECT_EQ(size, 0);
        }
    });
}

} // namespace
