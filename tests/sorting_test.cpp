/*
 * Checks in what order an ini object keeps its sections and items: moved by a sort, appended once
 * sorting is off, or left as put while a separate index serves lookups. The tests put a few items,
 * switch the mode, and compare the listed names with the expected order. The last one repeats the
 * internal sort while allocations are made to fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocation_failure.h"
#include "ini_fixture.h"

using ini::PutItem;

namespace {

// Sections and tags go in against alphabetical order, so a sort has something to move in both
// lists.
IniPtr PanelThenGeneral() {
    auto ini = NewIni(0);
    PutItem(ini.get(), "Panel", "top", "29", 0);
    PutItem(ini.get(), "Panel", "left", "5", 0);
    PutItem(ini.get(), "General", "strSTRING", "x", 0);
    PutItem(ini.get(), "General", "numSettingTime", "2.5", 0);
    return ini;
}

} // namespace

TEST(Sorting, SortReordersTheListsAndLaterPutsKeepOrder) {
    auto ini = PanelThenGeneral();
    Ini_Sort(ini.get());
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"General", "Panel"}));
    EXPECT_EQ(Items(ini.get(), "Panel"), (std::vector<std::string>{"left=5", "top=29"}));
    PutItem(ini.get(), "Alpha", "z", "1", 0);
    PutItem(ini.get(), "Panel", "middle", "1", 0);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"Alpha", "General", "Panel"}));
    EXPECT_EQ(Items(ini.get(), "Panel"), (std::vector<std::string>{"left=5", "middle=1", "top=29"}));
    ExpectConsistent(ini.get());
}

// The order already reached stays: C and B were sorted to B, C, and A then lands at the end, not
// the front.
TEST(Sorting, DisableSortingAppendsFromThenOn) {
    auto ini = NewIni(1);
    PutItem(ini.get(), "C", "k", "v", 0);
    PutItem(ini.get(), "B", "k", "v", 0);
    Ini_DisableSorting(ini.get());
    PutItem(ini.get(), "A", "k", "v", 0);
    PutItem(ini.get(), "B", "a", "v", 0);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(Items(ini.get(), "B"), (std::vector<std::string>{"k=v", "a=v"}));
    // A null object must be tolerated here; there is no result to check, only that the calls come
    // back.
    Ini_Sort(nullptr);
    Ini_DisableSorting(nullptr);
    Ini_DisableInternalSorting(nullptr);
}

TEST(Sorting, InternalSortingKeepsTheOutputOrder) {
    auto ini = PanelThenGeneral();
    ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"Panel", "General"}));
    EXPECT_EQ(Ini_ItemExists(ini.get(), "General", "numSettingTime"), 1);
    // Puts and removals keep the indexes whole.
    PutItem(ini.get(), "Middle", "k", "v", 0);
    PutItem(ini.get(), "Panel", "aaa", "v", 0);
    // Replacing a value keeps the item's place, so top is still first below.
    PutItem(ini.get(), "Panel", "top", "30", 0);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "General", "strSTRING"), 1);
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "general"), 1);
    ExpectConsistent(ini.get());
    // Panel and Middle remain after General, matched as general, is gone.
    EXPECT_EQ(ini->sections.Index()->Count(), 2);
    EXPECT_EQ(ini::LookupSection(ini.get(), "Middle")->items.Index(), nullptr); // made after the sort
    EXPECT_EQ(Items(ini.get(), "Panel"), (std::vector<std::string>{"top=30", "left=5", "aaa=v"}));

    Ini_DisableInternalSorting(ini.get());
    EXPECT_EQ(ini->sections.Index(), nullptr);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"Panel", "Middle"}));
    EXPECT_EQ(Ini_SortInternally(nullptr), IniError_NullArgument);
}

TEST(SortingMemory, AFailedInternalSortDropsEveryIndex) {
    auto ini = PanelThenGeneral();
    ForEachFailingAllocation([&] {
        int result = Ini_SortInternally(ini.get());
        if (result == 0) {
            EXPECT_NE(ini->sections.Index(), nullptr);
            for (void *s : ini->sections.List()) {
                EXPECT_NE(static_cast<IniSection *>(s)->items.Index(), nullptr);
            }
        } else {
            EXPECT_EQ(result, IniError_OutOfMemory);
            // Indexes come all or none: those built before the failure have to go too.
            EXPECT_EQ(ini->sections.Index(), nullptr);
            for (void *s : ini->sections.List()) {
                EXPECT_EQ(static_cast<IniSection *>(s)->items.Index(), nullptr);
            }
        }
        // Lookups ignore case and must work with or without indexes.
        EXPECT_EQ(Ini_ItemExists(ini.get(), "general", "strSTRING"), 1);
    });
}
