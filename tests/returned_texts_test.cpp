// Any text an object hands out (a section name, a tag, a value) may come
// back as an argument of any call on that object, even of the call that
// frees or replaces the record the text lives in.  Every such call must do
// what it does with a private copy of the text.  Each scenario runs on two
// equal objects, once with the objects' own texts and once with copies of
// them; both runs must give the same results and leave the same content
// (AddressSanitizer reports any read of freed memory on the way).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"

namespace {

// Hands texts to the calls: as the object gave them, or as private copies.
class Texts {
  public:
    explicit Texts(bool copies) : copies_(copies) {}
    const char *operator()(const char *text) {
        if (!copies_ || !text)
            return text;
        kept_.emplace_back(text);
        return kept_.back().c_str();
    }

  private:
    bool copies_;
    std::deque<std::string> kept_;
};

const char *SectionAt(IniFile ini, int position) {
    const char *name = nullptr;
    EXPECT_EQ(Ini_NthSectionName(ini, position, &name), 1);
    return name;
}

const char *TagAt(IniFile ini, const char *section, int position) {
    const char *tag = nullptr;
    EXPECT_EQ(Ini_NthItemName(ini, section, position, &tag), 1);
    return tag;
}

const char *ValueOf(IniFile ini, const char *section, const char *tag) {
    const char *value = nullptr;
    EXPECT_EQ(Ini_GetPointerToRawString(ini, section, tag, &value), 1);
    return value;
}

// The object's own text of the first section of that name.
const char *SectionNamed(IniFile ini, const char *name) {
    for (int i = 1; i <= Ini_NumberOfSections(ini); ++i)
        if (toolbox::NamesEqual(SectionAt(ini, i), name))
            return SectionAt(ini, i);
    ADD_FAILURE() << "no section " << name;
    return name;
}

// The position of the first item of the tag in list order.
int PositionOf(IniFile ini, const char *section, const char *tag) {
    for (int i = 1; i <= Ini_NumberOfItems(ini, section); ++i)
        if (toolbox::NamesEqual(TagAt(ini, section, i), tag))
            return i;
    ADD_FAILURE() << "no item " << tag;
    return 0;
}

// A tag too long for a copy on the stack.
const std::string kLongTag(300, 'L');

struct Shape {
    int sorting;
    bool indexed;
    int extraItems; // enough of them give the lists a hash table
};

// Section S holds items whose texts were renewed by an earlier put, three
// items of one tag, and an item whose value is its own tag; T and U are
// plain sections.
IniPtr Fixture(const Shape &shape) {
    IniPtr ini = NewIni(shape.sorting);
    for (int i = 0; i < shape.extraItems; ++i) {
        EXPECT_EQ(Ini_PutInt(ini.get(), "S", ("k" + std::to_string(i)).c_str(), i), 0);
    }
    for (const char *tag : {"a", "b", "c", "self", kLongTag.c_str()}) {
        EXPECT_EQ(Ini_PutRawString(ini.get(), "S", tag, tag), 0);
    }
    EXPECT_EQ(Ini_PutRawString(ini.get(), "S", "A", "renewed a"), 0);
    EXPECT_EQ(Ini_PutRawString(ini.get(), "S", "b", "renewed b"), 0);
    Ini_SetDuplicateChecking(ini.get(), 0);
    for (const char *tag : {"d", "D", " d "}) {
        EXPECT_EQ(Ini_PutRawString(ini.get(), "S", tag, tag), 0);
    }
    Ini_SetDuplicateChecking(ini.get(), 1);
    for (const char *section : {"T", "U"}) {
        EXPECT_EQ(Ini_PutRawString(ini.get(), section, "t", section), 0);
    }
    for (int renewed = 0; renewed < 2; ++renewed) {
        EXPECT_EQ(Ini_PutRawString(ini.get(), "U", "a", "U"), 0);
    }
    if (shape.indexed) {
        EXPECT_EQ(Ini_SortInternally(ini.get()), 0);
    }
    return ini;
}

using Scenario = std::function<void(IniFile ini, IniFile other, Texts &pass, std::vector<int> &results)>;

struct Case {
    const char *name;
    Scenario run;
};

const Case kCases[] = {
    {"remove each item by the tag just listed",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         const char *tag;
         while (Ini_NthItemName(ini, "S", 1, &tag) == 1)
             results.push_back(Ini_RemoveItem(ini, "S", pass(tag)));
     }},
    {"remove by the tag of the last of several items of that tag",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         int last = PositionOf(ini, "S", "d") + 2;
         results.push_back(Ini_RemoveItem(ini, "S", pass(TagAt(ini, "S", last))));
     }},
    {"remove by a value that is the item's own tag",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         results.push_back(Ini_RemoveItem(ini, "S", pass(ValueOf(ini, "S", "self"))));
     }},
    {"remove a section by its own name",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         results.push_back(Ini_RemoveSection(ini, pass(SectionNamed(ini, "T"))));
         results.push_back(Ini_RemoveItem(ini, pass(SectionNamed(ini, "S")), "a"));
     }},
    {"every put under the tag of an item it replaces, renewed before",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         const unsigned char data[] = {1, 2, 3};
         int position = PositionOf(ini, "S", "a");
         results.push_back(Ini_PutRawString(ini, "S", pass(TagAt(ini, "S", position)), "raw"));
         results.push_back(Ini_PutString(ini, "S", pass(TagAt(ini, "S", position)), "escaped\t"));
         results.push_back(Ini_PutInt(ini, "S", pass(TagAt(ini, "S", position)), -1));
         results.push_back(Ini_PutUInt(ini, "S", pass(TagAt(ini, "S", position)), 1));
         results.push_back(Ini_PutDouble(ini, "S", pass(TagAt(ini, "S", position)), 0.5));
         results.push_back(Ini_PutBoolean(ini, "S", pass(TagAt(ini, "S", position)), 1));
         results.push_back(Ini_PutData(ini, "S", pass(TagAt(ini, "S", position)), data, sizeof data));
     }},
    {"a put under the tag of the last of several items of that tag",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         int last = PositionOf(ini, "S", "d") + 2;
         results.push_back(Ini_PutRawString(ini, "S", pass(TagAt(ini, "S", last)), "one"));
     }},
    {"a put of values taken from the items it replaces",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         int last = PositionOf(ini, "S", "d") + 2;
         results.push_back(Ini_PutRawString(ini, "S", "d", pass(ValueOf(ini, "S", TagAt(ini, "S", last)))));
         results.push_back(Ini_PutRawString(ini, "S", "b", pass(ValueOf(ini, "S", "b"))));
         results.push_back(Ini_PutString(ini, "S", "b", pass(ValueOf(ini, "S", "b"))));
         const char *decoded = nullptr;
         results.push_back(Ini_GetPointerToString(ini, "S", "b", &decoded));
         results.push_back(Ini_PutString(ini, "S", pass(decoded), pass(decoded)));
     }},
    {"a put into a section named by a tag and a value of the object",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         results.push_back(Ini_PutRawString(ini, pass(TagAt(ini, "S", 1)), pass(ValueOf(ini, "T", "t")), "x"));
         results.push_back(Ini_PutRawString(ini, pass(SectionAt(ini, 1)), pass(TagAt(ini, "S", 2)), "y"));
     }},
    {"a section copied onto itself, under every spelling",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         const char *s = SectionNamed(ini, "S");
         results.push_back(Ini_CopySectionEx(ini, pass(s), ini, pass(s), 0));
         results.push_back(Ini_CopySectionEx(ini, "S", ini, " s ", 0));
         results.push_back(Ini_CopySectionEx(ini, pass(s), ini, pass(s), 1));
         Ini_SetDuplicateChecking(ini, 0);
         results.push_back(Ini_CopySectionEx(ini, pass(s), ini, pass(s), 0));
     }},
    {"a copy under the name of a section the overwrite removes",
     [](IniFile ini, IniFile other, Texts &pass, std::vector<int> &results) {
         results.push_back(Ini_CopySectionEx(ini, "S", ini, pass(SectionNamed(ini, "T")), 1));
         results.push_back(Ini_CopySection(ini, pass(SectionAt(other, 1)), other, 1));
         results.push_back(Ini_CopySection(other, pass(SectionAt(ini, 1)), ini, 1));
         results.push_back(Ini_CopySectionEx(other, "U", ini, pass(TagAt(ini, "U", 1)), 1));
     }},
    {"a copy into a section named by a text that the copy renews",
     [](IniFile ini, IniFile, Texts &pass, std::vector<int> &results) {
         results.push_back(Ini_CopySectionEx(ini, "S", ini, pass(ValueOf(ini, "U", "a")), 0));
     }},
    {"a copy of the sections named by a text that the copy renews",
     [](IniFile ini, IniFile other, Texts &pass, std::vector<int> &results) {
         results.push_back(Ini_PutRawString(other, "V", "t", "after U"));
         results.push_back(Ini_CopySection(other, pass(ValueOf(ini, "U", "a")), ini, 0));
     }},
};

} // namespace

TEST(ReturnedTexts, EveryCallBehavesAsWithAPrivateCopy) {
    for (const Shape &shape : {Shape{0, false, 0}, Shape{1, false, 0}, Shape{0, true, 0}, Shape{1, true, 20},
                               Shape{0, false, 20}, Shape{0, true, 20}}) {
        for (const Case &c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", sorting " + std::to_string(shape.sorting) + ", indexed " +
                         std::to_string(shape.indexed) + ", extra items " + std::to_string(shape.extraItems));
            std::vector<int> results[2];
            std::string content[2];
            for (bool copies : {true, false}) {
                IniPtr ini = Fixture(shape);
                IniPtr other = Fixture(shape);
                Texts pass(copies);
                c.run(ini.get(), other.get(), pass, results[copies]);
                ExpectConsistent(ini.get());
                ExpectConsistent(other.get());
                content[copies] = Dump(ini.get()) + Dump(other.get());
            }
            EXPECT_EQ(results[false], results[true]);
            EXPECT_EQ(content[false], content[true]);
        }
    }
}

// A removal answers only whether it removed: however short memory is, it
// removes, also by a tag the object handed out, however long.
TEST(ReturnedTexts, ARemovalRemovesWithoutMemory) {
    IniPtr ini = Fixture(Shape{0, false, 0});
    // The long tag, and the last of the three items of one tag.
    for (auto removal : {std::pair{kLongTag.c_str(), 0}, std::pair{"d", 2}}) {
        // Named here, not bound: a lambda may not capture a structured
        // binding in every compiler we build with.
        const char *tag = removal.first;
        const int after = removal.second;
        SCOPED_TRACE(tag);
        ForEachFailingAllocation(
            [&] {
                const char *own = TagAt(ini.get(), "S", PositionOf(ini.get(), "S", tag) + after);
                EXPECT_EQ(Ini_RemoveItem(ini.get(), "S", own), 1);
                EXPECT_EQ(Ini_ItemExists(ini.get(), "S", tag), 0);
            },
            [&] {
                ini = Fixture(Shape{0, false, 0});
            });
    }
}
