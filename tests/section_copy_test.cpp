/*
 * Exercises copying one section, or a whole object, from one ini object into another, both under
 * the old name and under a new one. Each test builds a small source object, copies from it and
 * compares the destination's section names and its items in stored order. The last argument of the
 * copy calls chooses between merging into a section that is already there (0) and replacing it
 * (1). The final test repeats a whole copy under failing allocations.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocation_failure.h"
#include "ini_fixture.h"

using ini::PutItem;
using Strings = std::vector<std::string>;

namespace {

// The backslash and the t are two stored characters, not a tab, so a copy that decoded or
// re-escaped the text would show in the expected lists. Only this item is stored with a final 1;
// the quoting checks rely on that difference.
IniPtr Source() {
    auto ini = NewIni(0);
    PutItem(ini.get(), "General", "strSTRING", "a\\tb", 1);
    PutItem(ini.get(), "General", "numSettingTime", "2.5", 0);
    PutItem(ini.get(), "Panel", "top", "29", 0);
    return ini;
}

} // namespace

TEST(SectionCopy, CopiesStoredTextWithTheDestinationsSettings) {
    auto source = Source();
    auto destination = NewIni(0);
    PutItem(destination.get(), "General", "numSettingTime", "9", 0);
    PutItem(destination.get(), "General", "other", "x", 0);
    // The lower-case name must still find "General", and the result keeps the destination's
    // spelling.
    ASSERT_EQ(Ini_CopySection(source.get(), "general", destination.get(), 0), 0);
    // Duplicate checking on: the shared tag takes the source's value in place.
    EXPECT_EQ(Items(destination.get(), "General"), (Strings{"numSettingTime=2.5", "other=x", "strSTRING=a\\tb"}));
    EXPECT_EQ(SectionNames(destination.get()), (Strings{"General"}));
    // Quoting follows the destination's addQuotes, not the source item.
    IniItem *copied = FindItem(destination.get(), "General", "numSettingTime");
    EXPECT_EQ(copied->quoted, 1);
    EXPECT_EQ(copied->line, 0);
    EXPECT_EQ(copied->comment, nullptr);

    // Replacing drops "other", which only the destination had, and the items now stand in the
    // source's order.
    ASSERT_EQ(Ini_CopySection(source.get(), "General", destination.get(), 1), 0);
    EXPECT_EQ(Items(destination.get(), "General"), (Strings{"strSTRING=a\\tb", "numSettingTime=2.5"}));

    auto unquoted = NewIni(1);
    Ini_SetAddQuotesToStrings(unquoted.get(), 0);
    Ini_SetDuplicateChecking(unquoted.get(), 0);
    PutItem(unquoted.get(), "Panel", "top", "1", 0);
    // A null section name copies every section. With duplicate checking off, "top" is added beside
    // the one already there, so Panel ends with two items.
    ASSERT_EQ(Ini_CopySection(source.get(), nullptr, unquoted.get(), 0), 0);
    EXPECT_EQ(SectionNames(unquoted.get()), (Strings{"General", "Panel"}));
    EXPECT_EQ(Items(unquoted.get(), "Panel").size(), 2u);
    EXPECT_EQ(FindItem(unquoted.get(), "General", "strSTRING")->quoted, 0);
}

TEST(SectionCopy, EmptySectionsSameObjectAndNullArguments) {
    auto source = Source();
    // Takes away Panel's only item but leaves the section itself, as the name list further down
    // shows.
    Ini_RemoveItem(source.get(), "Panel", "top");
    // The section is made in the arena of the same object it is then added to.
    ini::AddSection(source.get(), ini::MakeSection(source->arena, "Empty", 5, false));
    auto destination = NewIni(0);
    PutItem(destination.get(), "Panel", "keep", "1", 0);
    PutItem(destination.get(), "Empty", "gone", "1", 0);
    // Replacing with an empty section removes the destination's "Empty" and puts nothing back,
    // while merging an empty "Panel" leaves "keep" alone.
    ASSERT_EQ(Ini_CopySection(source.get(), "Empty", destination.get(), 1), 0);
    ASSERT_EQ(Ini_CopySection(source.get(), "Panel", destination.get(), 0), 0);
    EXPECT_EQ(SectionNames(destination.get()), (Strings{"Panel"}));
    EXPECT_EQ(Items(destination.get(), "Panel"), (Strings{"keep=1"}));

    // Source and destination are the same pointer in these two calls, both null in the second, and
    // that counts as success with nothing changed.
    EXPECT_EQ(Ini_CopySection(source.get(), nullptr, source.get(), 1), 0);
    EXPECT_EQ(Ini_CopySection(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(SectionNames(source.get()), (Strings{"General", "Panel", "Empty"}));
    EXPECT_EQ(Ini_CopySection(nullptr, "x", destination.get(), 0), IniError_NullArgument);
    EXPECT_EQ(Ini_CopySection(source.get(), "x", nullptr, 0), IniError_NullArgument);
    // Each row makes exactly one of the four pointers null.
    for (auto args : {std::make_tuple(true, true, true, false), std::make_tuple(true, true, false, true),
                      std::make_tuple(true, false, true, true), std::make_tuple(false, true, true, true)}) {
        auto [s, name, d, newName] = args;
        EXPECT_EQ(Ini_CopySectionEx(s ? source.get() : nullptr, name ? "General" : nullptr,
                                    d ? destination.get() : nullptr, newName ? "New" : nullptr, 0),
                  IniError_NullArgument);
    }
}

TEST(SectionCopy, CopySectionExUnderANewName) {
    auto ini = Source();
    // A missing source section is no error, and no empty "New" may appear.
    EXPECT_EQ(Ini_CopySectionEx(ini.get(), "Missing", ini.get(), "New", 1), 0);
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"General", "Panel"}));
    // Same object, same name, overwrite: nothing changes.
    EXPECT_EQ(Ini_CopySectionEx(ini.get(), "GENERAL", ini.get(), " general ", 1), 0);
    EXPECT_EQ(Items(ini.get(), "General"), (Strings{"strSTRING=a\\tb", "numSettingTime=2.5"}));

    ASSERT_EQ(Ini_CopySectionEx(ini.get(), "General", ini.get(), "Copy", 0), 0);
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"General", "Panel", "Copy"}));
    EXPECT_EQ(Items(ini.get(), "Copy"), Items(ini.get(), "General"));

    // The new name may be the destination's own text of the section an
    // overwrite removes.
    const char *panelName = nullptr;
    // Positions count from 1, so 2 is "Panel". The pointer leads into the object's own text, which
    // the next call must not lose while it removes that section.
    ASSERT_EQ(Ini_NthSectionName(ini.get(), 2, &panelName), 1);
    ASSERT_EQ(Ini_CopySectionEx(ini.get(), "Copy", ini.get(), panelName, 1), 0);
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"General", "Copy", "Panel"}));
    EXPECT_EQ(Items(ini.get(), "Panel"), Items(ini.get(), "General"));
}

TEST(SectionCopyMemory, ShortageStopsTheCopyWithWhatWasCopied) {
    auto source = Source();
    IniPtr destination = NewIni(0);
    ForEachFailingAllocation(
        [&] {
            int result = Ini_CopySection(source.get(), nullptr, destination.get(), 1);
            if (result == 0) {
                EXPECT_EQ(SectionNames(destination.get()), (Strings{"General", "Panel"}));
            } else {
                EXPECT_EQ(result, IniError_OutOfMemory);
            }
            // Checked after success and failure alike: a copy that stopped half way must still
            // leave a well-formed object.
            ExpectConsistent(destination.get());
        },
        [&] { destination = NewIni(0); });
}
