#include <gtest/gtest.h>

#include <random>
#include <string>

#include "allocation_failure.h"
#include "ini_fixture.h"

namespace {

// Names that differ in case, inside white space, high bytes, and only after
// a long shared beginning.  Names from one stem alone share their beginning
// (in any case), and a stem may be a whole name.
std::string RandomName(std::mt19937 &random, bool oneStem = false) {
    static const char *const stems[] = {"", "Section", "section ", "SECTION 1", "settingNameOfAVeryLongKind"};
    static const char *const cased[] = {"settingNameOf", "SETTINGNAMEOF", "SettingNameOf"};
    static const char pieces[] = "aAbB zZ09_\x01\x7F\x80\xE9\xFF";
    std::string name = oneStem ? cased[random() % 3] : stems[random() % 5];
    for (int n = static_cast<int>(random() % 6) + (oneStem ? 0 : 1); n > 0; --n)
        name += pieces[random() % (sizeof pieces - 1)];
    toolbox::Span trimmed = toolbox::TrimSpace(name.c_str());
    name.assign(trimmed.begin, trimmed.length);
    return name.empty() ? "x" : name;
}

} // namespace

TEST(NameSort, SortingOrdersAsTheComparisonDoes) {
    std::mt19937 random(99);
    for (int count : {0, 1, 2, 17, 300, 5000}) {
        auto ini = NewIni(0);
        for (int i = 0; i < count; ++i)
            ini::PutItem(ini.get(), RandomName(random).c_str(), RandomName(random).c_str(), "v", 0);
        int sections = Ini_NumberOfSections(ini.get());
        Ini_Sort(ini.get());
        ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
        EXPECT_EQ(Ini_NumberOfSections(ini.get()), sections);
        ExpectConsistent(ini.get()); // both the lists and the indexes in order
        for (void *s : ini->sections.List())
            EXPECT_EQ(ini::LookupSection(ini.get(), static_cast<IniSection *>(s)->name)->name,
                      std::string(static_cast<IniSection *>(s)->name));
    }
}

// The tags of one section all begin alike, as a program's often do.
TEST(NameSort, NamesThatShareTheirBeginningSortAsTheComparisonDoes) {
    std::mt19937 random(7);
    for (int count : {2, 17, 300, 5000}) {
        auto ini = NewIni(0);
        for (int i = 0; i < count; ++i)
            ini::PutItem(ini.get(), "s", RandomName(random, true).c_str(), "v", 0);
        int items = Ini_NumberOfItems(ini.get(), "s");
        Ini_Sort(ini.get());
        ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
        EXPECT_EQ(Ini_NumberOfItems(ini.get(), "s"), items);
        ExpectConsistent(ini.get());
    }
}

TEST(NameSortMemory, ASortWithoutRoomForItsKeysStillSorts) {
    auto ini = NewIni(0);
    for (const char *name : {"d", "B", "c", "a"})
        ini::PutItem(ini.get(), name, "k", "v", 0);
    toolbox::FailAllocationAt(1);
    Ini_Sort(ini.get());
    toolbox::FailAllocationAt(0);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"a", "B", "c", "d"}));
}
