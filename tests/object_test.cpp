/*
 * Drives the ini object from an empty one to lists of thousands, through its C interface and,
 * where that does not reach, through its records and arena. A typical test fills a fresh object
 * with PutItem, then reads it back by lookup, by position or as a whole list. The results depend
 * on state kept in the object: whether duplicates are checked, whether lists are kept sorted, and
 * which section was found last. Long lists are looked up through a hash table, so the tests hold
 * it to the answers a walk of the list gives. The last test makes allocations fail and checks that
 * the object stays whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <random>
#include <string>

#include "allocation_failure.h"
#include "colliding_names.h"
#include "ini_fixture.h"
#include "multibyte.h"
#include "numbered_name.h"

using ini::PutItem;

TEST(Object, ANewObjectIsEmpty) {
    auto ini = NewIni();
    const char *name = "untouched";
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
    // -1 means no lookup has succeeded yet; 0 could not say so, since it is the line of an item
    // put by code.
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), -1);
    EXPECT_EQ(Ini_NthSectionName(ini.get(), 1, &name), 0);
    EXPECT_STREQ(name, "untouched");
    Ini_Dispose(nullptr);
}

TEST(Object, NullHandlesAndArguments) {
    // SectionExists, NumberOfItems, NthItemName and both removals answer 0 for a null object, as
    // for a name that is not there, while the other calls made here report IniError_NullArgument.
    const char *text = nullptr;
    EXPECT_EQ(Ini_SectionExists(nullptr, "a"), 0);
    EXPECT_EQ(Ini_NumberOfSections(nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_NthSectionName(nullptr, 1, &text), IniError_NullArgument);
    EXPECT_EQ(Ini_NumberOfItems(nullptr, "a"), 0);
    EXPECT_EQ(Ini_NthItemName(nullptr, "a", 1, &text), 0);
    EXPECT_EQ(Ini_ItemExists(nullptr, "a", "b"), IniError_NullArgument);
    EXPECT_EQ(Ini_ItemOrMultiLineItemExists(nullptr, "a", "b"), IniError_NullArgument);
    EXPECT_EQ(Ini_LineOfLastAccess(nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_RemoveSection(nullptr, "a"), 0);
    EXPECT_EQ(Ini_RemoveItem(nullptr, "a", "b"), 0);
    EXPECT_EQ(PutItem(nullptr, "a", "b", "c", 0), IniError_NullArgument);

    auto ini = NewIni();
    ASSERT_EQ(PutItem(ini.get(), "a", "b", "c", 0), 0);
    EXPECT_EQ(Ini_NthSectionName(ini.get(), 1, nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_NthItemName(ini.get(), "a", 1, nullptr), IniError_NullArgument);
    // A put needs both names; a lookup with a null name finds nothing.
    EXPECT_EQ(PutItem(ini.get(), nullptr, "b", "c", 0), IniError_NullArgument);
    EXPECT_EQ(PutItem(ini.get(), "a", nullptr, "c", 0), IniError_NullArgument);
    EXPECT_EQ(Ini_SectionExists(ini.get(), nullptr), 0);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "a", nullptr), 0);
    EXPECT_EQ(Ini_ItemExists(ini.get(), nullptr, "b"), 0);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "a", nullptr), 0);
    EXPECT_EQ(Ini_RemoveSection(ini.get(), nullptr), 0);
    // A null value is stored as the empty text.
    ASSERT_EQ(PutItem(ini.get(), "a", "empty", nullptr, 0), 0);
    EXPECT_STREQ(FindItem(ini.get(), "a", "empty")->Value(), "");
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 1);
}

TEST(Object, LookupIgnoresCaseAndSurroundingSpaceButStoresNamesAsGiven) {
    auto ini = NewIni();
    ASSERT_EQ(PutItem(ini.get(), "  General\t", " bsPower ", "1", 0), 0);
    EXPECT_EQ(Ini_ItemExists(ini.get(), " general ", "BSPOWER "), 1);
    EXPECT_EQ(Ini_SectionExists(ini.get(), "GENERAL"), 1);
    // White space inside a name is part of it; only the ends are trimmed.
    EXPECT_EQ(Ini_ItemExists(ini.get(), "gen eral", "bsPower"), 0);
    EXPECT_EQ(SectionNames(ini.get()), std::vector<std::string>{"General"});
    EXPECT_EQ(Items(ini.get(), "General"), std::vector<std::string>{"bsPower=1"});
}

TEST(Object, ATagLongerThanARecordCanMeasureKeepsItsValue) {
    // A record notes where its value starts in a few bits; a longer tag
    // has it found past the tag's terminator, when made and when renewed.
    IniPtr ini = NewIni();
    for (std::size_t length : {std::size_t(IniItem::kFarValue) - 2, std::size_t(IniItem::kFarValue) + 5}) {
        const std::string tag(length, 't');
        // Duplicates are checked unless turned off, so the second value replaces the first rather
        // than standing behind it.
        for (const char *value : {"first", "second"}) {
            ASSERT_EQ(ini::PutItem(ini.get(), "s", tag.c_str(), value, 0), 0);
            const char *found = nullptr;
            ASSERT_EQ(ini::LookupItem(ini.get(), "s", tag.c_str(), &found), 1);
            EXPECT_STREQ(found, value) << length;
        }
    }
}

TEST(Object, DuplicateCheckingReplacesInPlaceOrAddsBeside) {
    for (int check : {1, 0}) {
        auto ini = NewIni();
        Ini_SetDuplicateChecking(ini.get(), check);
        ASSERT_EQ(PutItem(ini.get(), "s", "a", "1", 0), 0);
        ASSERT_EQ(PutItem(ini.get(), "s", "b", "2", 0), 0);
        ASSERT_EQ(PutItem(ini.get(), "s", "A", "3", 0), 0);
        const char *value;
        ASSERT_EQ(ini::LookupItem(ini.get(), "s", "a", &value), 1);
        if (check) {
            // The replacement keeps the place of the old item but brings its own spelling of the
            // tag: a=1 becomes A=3, still ahead of b.
            EXPECT_EQ(Items(ini.get(), "s"), (std::vector<std::string>{"A=3", "b=2"}));
            EXPECT_STREQ(value, "3");
        } else {
            EXPECT_EQ(Items(ini.get(), "s"), (std::vector<std::string>{"a=1", "b=2", "A=3"}));
            EXPECT_STREQ(value, "1"); // the first in list order
        }
    }
}

TEST(Object, SortedObjectsInsertInNameOrder) {
    auto ini = NewIni(1);
    for (const char *section : {"Panel", "General", "_tail", "zeta"})
        for (const char *tag : {"top", "Left", "a_b", "ab"}) {
            ASSERT_EQ(PutItem(ini.get(), section, tag, "v", 0), 0);
        }
    // Names fold to upper case, so '_' orders after every letter.
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"General", "Panel", "zeta", "_tail"}));
    // ab and a_b part at their second character, where B (0x42) orders before the underscore
    // (0x5F).
    EXPECT_EQ(Items(ini.get(), "panel"), (std::vector<std::string>{"ab=v", "a_b=v", "Left=v", "top=v"}));
    ExpectConsistent(ini.get());
    // Only the low 8 bits of the argument count.
    auto unsorted = NewIni(0x100);
    // 0x100 is nonzero as an int, but its low byte is 0, which means unsorted.
    EXPECT_FALSE(unsorted->sections.Sorted());
}

TEST(Object, RemovingItemsAndSections) {
    auto ini = NewIni();
    Ini_SetDuplicateChecking(ini.get(), 0);
    for (const char *tag : {"x", "y", "X", " x "}) {
        ASSERT_EQ(PutItem(ini.get(), "s", tag, "v", 0), 0);
    }
    // Takes out x, X and " x " in one call; the result is 1 for success, not the number removed.
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "s", "x"), 1);
    EXPECT_EQ(Items(ini.get(), "s"), std::vector<std::string>{"y=v"});
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "s", "x"), 0);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "missing", "y"), 0);

    ASSERT_EQ(PutItem(ini.get(), "t", "k", "v", 0), 0);
    ASSERT_EQ(Ini_ItemExists(ini.get(), "t", "k"), 1); // "t" is now the cached section
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "T"), 1);
    // The remembered section has to be forgotten when it is removed, or the next lookup would
    // compare names through a pointer to a record that is gone.
    EXPECT_EQ(ini->lastSection, nullptr);
    EXPECT_EQ(Ini_SectionExists(ini.get(), "t"), 0);
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "t"), 0);
    EXPECT_EQ(SectionNames(ini.get()), std::vector<std::string>{"s"});
}

TEST(Object, RemovingASectionTakesOneOfSeveral) {
    auto ini = NewIni();
    // PutItem would find the first section again, so the namesakes are made and added by hand.
    for (const char *name : {"dup", "other", "DUP"}) {
        IniSection *section = ini::MakeSection(ini->arena, name, std::strlen(name), false);
        ASSERT_TRUE(ini::AddSection(ini.get(), section));
    }
    // Unlike RemoveItem, this takes a single namesake, here the first in the list, and DUP stays.
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "dup"), 1);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"other", "DUP"}));
}

TEST(Object, EnumerationBoundsLeaveThePointerAlone) {
    auto ini = NewIni();
    ASSERT_EQ(PutItem(ini.get(), "s", "a", "1", 0), 0);
    ASSERT_EQ(PutItem(ini.get(), "s", "b", "2", 0), 0);
    const char *tag = "untouched";
    // Positions count from 1, so 0 and 3 lie just outside a list of two. A caller must look at the
    // result before using the pointer, which keeps its old value.
    EXPECT_EQ(Ini_NthItemName(ini.get(), "s", 0, &tag), 0);
    EXPECT_EQ(Ini_NthItemName(ini.get(), "s", 3, &tag), 0);
    EXPECT_EQ(Ini_NthItemName(ini.get(), "nope", 1, &tag), 0);
    EXPECT_STREQ(tag, "untouched");
    EXPECT_EQ(Ini_NthItemName(ini.get(), "S", 2, &tag), 1);
    EXPECT_STREQ(tag, "b");
    EXPECT_EQ(Ini_NumberOfItems(ini.get(), " s "), 2);
    EXPECT_EQ(Ini_NumberOfItems(ini.get(), "nope"), 0);
}

TEST(Object, LineOfLastAccessChangesOnlyOnASuccessfulLookup) {
    auto ini = NewIni();
    ASSERT_EQ(PutItem(ini.get(), "s", "a", "1", 0), 0);
    FindItem(ini.get(), "s", "a")->line = 7;
    ASSERT_EQ(PutItem(ini.get(), "s", "b", "2", 0), 0);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), -1);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "s", "a"), 1);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 7);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "s", "zz"), 0);
    // Puts and removals do not count as an access, and neither does a miss: the 7 survives one of
    // each.
    ASSERT_EQ(PutItem(ini.get(), "s", "c", "3", 0), 0);
    EXPECT_EQ(Ini_RemoveItem(ini.get(), "s", "c"), 1);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 7);
    EXPECT_EQ(Ini_ItemOrMultiLineItemExists(ini.get(), "s", "b"), 1);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 0);
}

TEST(Object, QuotesAreStrippedOnlyWhenReading) {
    toolbox::Arena arena;
    auto ini = NewIni();
    ASSERT_EQ(PutItem(ini.get(), "s", "t", "\"x\"", 0), 0);
    EXPECT_STREQ(FindItem(ini.get(), "s", "t")->Value(), "\"x\"");
    EXPECT_EQ(FindItem(ini.get(), "s", "t")->quoted, 0);

    // Quotes go only as a pair around the whole text. A lone quote cannot be both the opening and
    // the closing one, so it stays as the value, while two quotes make the empty text with quoted
    // set to 1.
    struct Case {
        const char *text, *value;
        int quoted;
    } cases[] = {{"\"x\"", "x", 1}, {"\"\"", "", 1}, {"\"", "\"", 0}, {"\"x", "\"x", 0}, {"x\"", "x\"", 0}};
    for (const auto &c : cases) {
        // The length of 3 takes in the white space around the tag, which MakeItem trims to t. The
        // last argument asks for the quotes to be stripped, as when reading.
        IniItem *item = ini::MakeItem(arena, " t ", 3, c.text, std::strlen(c.text), true);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->tag, "t");
        EXPECT_STREQ(item->Value(), c.value) << c.text;
        EXPECT_EQ(item->quoted, c.quoted) << c.text;
        ini::DisposeItem(arena, item);
    }
}

TEST(MultiByteObject, AQuoteAfterALeadByteIsACharacterOfItsOwn) {
    REQUIRE_CODEPAGE_932();
    toolbox::Arena arena;
    // 0x22 can be no trail byte: the closing quote after 0x81 counts, as
    // the writer, which put it there, means it to.
    const char text[] = "\"a\x81\"";
    // Had 0x81 swallowed the quote as its trail byte, no closing quote would be found and the
    // value would keep its opening one.
    IniItem *item = ini::MakeItem(arena, "t", 1, text, sizeof text - 1, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->quoted, 1);
    EXPECT_STREQ(item->Value(), "a\x81");
    ini::DisposeItem(arena, item);
    const char quoted[] = "\"a\x81\x40\"";
    item = ini::MakeItem(arena, "t", 1, quoted, sizeof quoted - 1, true);
    EXPECT_EQ(item->quoted, 1);
    EXPECT_STREQ(item->Value(), "a\x81\x40");
    ini::DisposeItem(arena, item);
}

// Lookups in long lists go through a hash table; they must still return
// exactly the record a list search returns, duplicates included.
TEST(Object, LargeSectionsBehaveLikeTheirListSearch) {
    for (int sorting : {0, 1}) {
        auto ini = NewIni(sorting);
        Ini_SetDuplicateChecking(ini.get(), 0);
        const int n = 5000;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(PutItem(ini.get(), "big", NumberedName("k", i).c_str(), std::to_string(i).c_str(), 0), 0);
        }
        // Equals k17 once trimmed and folded, so with checking off it adds a namesake. The list
        // holds 5001 items until the put of "third" leaves one of the two and brings it back to
        // 5000.
        ASSERT_EQ(PutItem(ini.get(), "big", " K17 ", "second", 0), 0);
        for (int i = 0; i < n; i += 7) {
            const char *value;
            ASSERT_EQ(ini::LookupItem(ini.get(), "BIG", NumberedName("K", i).c_str(), &value), 1);
            if (i == 17 && sorting) {
                EXPECT_TRUE(std::string(value) == "17" || std::string(value) == "second");
            } else
                EXPECT_STREQ(value, std::to_string(i).c_str());
        }
        EXPECT_EQ(Ini_ItemExists(ini.get(), "big", "k5000"), 0);
        Ini_SetDuplicateChecking(ini.get(), 1);
        ASSERT_EQ(PutItem(ini.get(), "big", "k17", "third", 0), 0); // replaces both
        const char *value;
        ASSERT_EQ(ini::LookupItem(ini.get(), "big", "k17", &value), 1);
        EXPECT_STREQ(value, "third");
        EXPECT_EQ(Ini_NumberOfItems(ini.get(), "big"), n);
        for (int i = 0; i < n; i += 2) {
            ASSERT_EQ(Ini_RemoveItem(ini.get(), "big", NumberedName("k", i).c_str()), 1);
        }
        EXPECT_EQ(Ini_NumberOfItems(ini.get(), "big"), n / 2);
        EXPECT_EQ(Ini_ItemExists(ini.get(), "big", "k2"), 0);
        EXPECT_EQ(Ini_ItemExists(ini.get(), "big", "k3"), 1);
        if (!sorting) {
            EXPECT_EQ(Items(ini.get(), "big")[0], "k1=1");
        }
        ExpectConsistent(ini.get());
    }
}

// Tags that collide in the hash table (equal tags, and tags made to share
// their hash) leave every lookup what the list search gives: the first in
// list order in a section kept in the order items came, also once sorting
// has put the list in another order and stopped.
TEST(Object, CollidingTagsFindWhatTheListSearchFinds) {
    // Two hundred spellings of one name join the made ones, and the shuffle mixes them. Equal tags
    // and merely colliding ones then meet in the table, so a shared hash must not pass for a
    // match.
    std::vector<std::string> tags = NamesCollidingForAnyKey(200);
    for (int i = 0; i < 200; ++i)
        tags.push_back(i % 2 ? "Same" : " same");
    std::mt19937 random(5);
    std::shuffle(tags.begin(), tags.end(), random);
    auto ini = NewIni(0);
    Ini_SetDuplicateChecking(ini.get(), 0);
    // Each tag is put twice with a different value, so the value tells which of the equal records
    // was found.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        ASSERT_EQ(PutItem(ini.get(), "S", tags[i].c_str(), std::to_string(i).c_str(), 0), 0);
        ASSERT_EQ(PutItem(ini.get(), "S", tags[i].c_str(), ("again " + std::to_string(i)).c_str(), 0), 0);
    }
    // The reference walks the list from position 1 and stops at the first equal tag, without the
    // hash table. A failed ASSERT in here leaves only the lambda, not the test.
    auto expectFirstInListOrder = [&] {
        IniSection *section = ini::LookupSection(ini.get(), "S");
        for (const std::string &tag : tags) {
            const char *expected = nullptr;
            for (int i = 1; i <= section->items.Count() && !expected; ++i)
                if (toolbox::NamesEqual(tag.c_str(), section->items.At(i)->tag))
                    expected = section->items.At(i)->Value();
            const char *value = nullptr;
            ASSERT_EQ(ini::LookupItem(ini.get(), "S", tag.c_str(), &value), 1);
            ASSERT_STREQ(value, expected) << tag.substr(0, 20);
        }
    };
    expectFirstInListOrder();
    // After sorting, the first of several equal tags need not be the one put first, and disabling
    // sorting does not bring the old order back. The lookup has to follow the list as it now
    // stands, so the reference is worked out afresh.
    Ini_Sort(ini.get());
    Ini_DisableSorting(ini.get());
    expectFirstInListOrder();
    ExpectConsistent(ini.get());
}

TEST(Object, ManySectionsWithTheCache) {
    auto ini = NewIni();
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(PutItem(ini.get(), NumberedName("s", i).c_str(), "k", "v", 0), 0);
    }
    // Counting down asks for a different section each time, so the remembered one is of no help
    // beyond the first step; s0 comes last and stays remembered.
    for (int i = 299; i >= 0; --i) {
        ASSERT_EQ(Ini_ItemExists(ini.get(), NumberedName("S", i).c_str(), "K"), 1);
    }
    EXPECT_STREQ(ini->lastSection->name, "s0");
    EXPECT_EQ(Ini_RemoveSection(ini.get(), "s150"), 1);
    EXPECT_EQ(Ini_SectionExists(ini.get(), "s150"), 0);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 299);
}

// Among sections of one name a lookup returns the last one found while it
// matches, even where the list now puts another of the name first: in short
// lists, in hashed ones, and in lists that grew a hash table since.
TEST(Object, TheLastSectionFoundWinsAmongNamesakes) {
    struct Case {
        // Numbers of other sections put before and after the namesakes are made: none keeps the
        // list short, 20 is enough for a hash table.
        int sectionsBefore, sectionsAfter;
    } cases[] = {{0, 0}, {20, 0}, {0, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sectionsBefore * 100 + c.sectionsAfter);
        auto ini = NewIni();
        auto addSections = [&](int count, const char *prefix) {
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(PutItem(ini.get(), (prefix + std::to_string(i)).c_str(), "k", "v", 0), 0);
        };
        addSections(c.sectionsBefore, "b");
        ASSERT_EQ(PutItem(ini.get(), "Dup", "a", "first", 0), 0);
        IniSection *second = ini::MakeSection(ini->arena, "Dup", 3, false);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(ini::AddSection(ini.get(), second));
        ASSERT_EQ(PutItem(ini.get(), "b0", "k", "v", 0), 0); // another last section
        IniSection *first = ini::LookupSection(ini.get(), "dup");
        ASSERT_NE(first, second);
        addSections(c.sectionsAfter, "a");

        // Put the second namesake ahead of the first, as a sort may.
        ini->sections.Remove(first);
        // The first goes back in at the end, behind the second. Working on the list directly
        // leaves lastSection alone, which Ini_RemoveSection would have cleared.
        ASSERT_TRUE(ini->sections.Append(first));
        ASSERT_LT(ini->sections.List().PositionOf(second), ini->sections.List().PositionOf(first));

        EXPECT_EQ(ini::LookupSection(ini.get(), " DUP "), first);
        // With nothing remembered the list order decides, and the second now stands first.
        ini->lastSection = nullptr;
        EXPECT_EQ(ini::LookupSection(ini.get(), "dup"), second);
    }
}

// A GTK program runs in the user's locale; names must compare as in "C".
TEST(Object, LatinOneLocaleDoesNotMergeNames) {
    if (!std::setlocale(LC_ALL, "de_DE.ISO-8859-1"))
        GTEST_SKIP() << "no de_DE.ISO-8859-1 locale (scripts/test generates it)";
    auto ini = NewIni(1);
    // In Latin-1 0xE9 and 0xC9 are the small and capital forms of one letter, and 0xA0 is a
    // no-break space. Folding or trimming by the locale would make the first two tags equal and
    // turn the third into pad.
    ASSERT_EQ(PutItem(ini.get(), "s", "\xE9t\xE9", "lower", 0), 0);
    ASSERT_EQ(PutItem(ini.get(), "s", "\xC9T\xC9", "upper", 0), 0);
    ASSERT_EQ(PutItem(ini.get(), "s", "\xA0pad", "nbsp", 0), 0);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(Ini_NumberOfItems(ini.get(), "s"), 3);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "s", "pad"), 0);
    EXPECT_STREQ(FindItem(ini.get(), "s", "\xA0pad")->tag, "\xA0pad");
}

TEST(ObjectMemory, EveryFailingAllocationIsReported) {
    ForEachFailingAllocation([] {
        IniFile ini = Ini_New(0);
        if (!ini)
            return;
        Ini_Dispose(ini);
    });
    for (int sorting : {0, 1}) {
        auto ini = NewIni(sorting);
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(PutItem(ini.get(), "s", NumberedName("k", i).c_str(), "old", 0), 0);
        }
        ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
        // The first function has to hold whichever allocation fails, or none; the second undoes
        // its changes so that the next run starts from the same items.
        ForEachFailingAllocation(
            [&] {
                int count = Ini_NumberOfItems(ini.get(), "s");
                // A new item into an existing section, a replacement, a new section.
                int added = PutItem(ini.get(), "s", "new", "v", 0);
                // All or nothing: either the item is there and the count is one up, or the put
                // reports IniError_OutOfMemory and both are as before.
                ASSERT_TRUE(added == 0 || added == IniError_OutOfMemory);
                EXPECT_EQ(Ini_ItemExists(ini.get(), "s", "new"), added == 0 ? 1 : 0);
                EXPECT_EQ(Ini_NumberOfItems(ini.get(), "s"), count + (added == 0));
                // A failed replacement must leave the old value readable, so nothing of it may be
                // given up before the memory for the new one is in hand.
                int replaced = PutItem(ini.get(), "s", "k3", "fresh", 0);
                const char *value;
                ASSERT_EQ(ini::LookupItem(ini.get(), "s", "k3", &value), 1);
                EXPECT_STREQ(value, replaced == 0 ? "fresh" : "old");
                // This put needs a section and an item in it; if the item cannot be made, no empty
                // section t may remain.
                int made = PutItem(ini.get(), "t", "k", "v", 0);
                ASSERT_TRUE(made == 0 || made == IniError_OutOfMemory);
                EXPECT_EQ(Ini_SectionExists(ini.get(), "t"), made == 0 ? 1 : 0);
                ExpectConsistent(ini.get());
            },
            [&] {
                // The results of the removals are not checked, because new and t exist only if
                // their puts went through.
                Ini_RemoveItem(ini.get(), "s", "new");
                ASSERT_EQ(PutItem(ini.get(), "s", "k3", "old", 0), 0);
                Ini_RemoveSection(ini.get(), "t");
                ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
            });
    }
}
