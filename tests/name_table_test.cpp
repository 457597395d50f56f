#include "toolbox/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "colliding_names.h"
#include "numbered_name.h"
#include "toolbox/names.h"
#include "toolbox/pointer_list.h"

namespace {

struct Named {
    std::string name;
};

// Names looked at by the table since the count was last reset: the work a
// search does, whatever the clock says.
long namesLookedAt = 0;

const char *NameOf(const void *record) {
    ++namesLookedAt;
    return static_cast<const Named *>(record)->name.c_str();
}

// What the table must say of a name: the records carrying it, in the order
// they were added.
toolbox::NameTable::Match Expected(const std::vector<Named *> &added, const char *name) {
    toolbox::NameTable::Match match{nullptr, 0};
    for (Named *record : added)
        if (toolbox::NamesEqual(name, record->name.c_str()) && match.count++ == 0)
            match.record = record;
    match.count = std::min(match.count, 2);
    return match;
}

} // namespace

TEST(NameTable, CountsRecordsOfANameAsTheyComeAndGo) {
    std::vector<Named> records(200);
    for (int i = 0; i < 200; ++i)
        records[i].name = "name" + std::to_string(i);
    Named twin{" NAME7 "}, third{"name7"};
    toolbox::NameTable table(NameOf);
    for (auto &r : records)
        ASSERT_TRUE(table.Add(&r));
    EXPECT_EQ(table.Find("Name7").count, 1);
    EXPECT_EQ(table.Find("Name7").record, &records[7]);
    EXPECT_EQ(table.Find("name200").count, 0);
    EXPECT_EQ(table.Find(nullptr).count, 0);

    ASSERT_TRUE(table.Add(&twin));
    ASSERT_TRUE(table.Add(&third));
    EXPECT_EQ(table.Find("name7").count, 2);
    table.Remove(&records[7]);
    EXPECT_EQ(table.Find("name7").count, 2);
    table.Remove(&twin);
    EXPECT_EQ(table.Find("name7").count, 1);
    EXPECT_EQ(table.Find("name7").record, &third);
    table.Remove(&third);
    EXPECT_EQ(table.Find("name7").count, 0);
    table.Remove(&third); // not held: nothing happens
    // Every other record is still reachable after the backward shifts.
    for (int i = 0; i < 200; ++i)
        if (i != 7) {
            EXPECT_EQ(table.Find(records[i].name.c_str()).record, &records[i]) << i;
        }
}

TEST(NameTable, BuildFromAListAndFailWithoutHarm) {
    std::vector<Named> records(50);
    toolbox::PointerList list;
    for (int i = 0; i < 50; ++i) {
        records[i].name = i % 10 == 0 ? "same" : NumberedName("n", i);
        ASSERT_TRUE(list.Append(&records[i]));
    }
    ForEachFailingAllocation([&] {
        toolbox::NameTable table(NameOf);
        if (!table.Build(list)) {
            EXPECT_EQ(table.Find("n1").count, 0);
            return;
        }
        EXPECT_EQ(table.Find("SAME").count, 2);
        EXPECT_EQ(table.Find("n49").record, &records[49]);
    });
}

// Names that collide (equal names, and names made to share their hash
// whatever the key) are added, removed and looked up at random, and the
// table built anew from the records held now and then: it must always say
// what a search of the records in their order says.
TEST(NameTable, SaysWhatASearchInOrderSaysWhateverTheNames) {
    std::vector<std::string> names = NamesCollidingForAnyKey(300);
    for (const char *plain : {"a", "A", " a ", "b", "B\t", "c"})
        for (int i = 0; i < 40; ++i)
            names.push_back(plain);
    for (int i = 0; i < 200; ++i)
        names.push_back("n" + std::to_string(i));
    std::vector<Named> records(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        records[i].name = names[i];

    std::mt19937 random(11);
    toolbox::NameTable table(NameOf);
    std::vector<Named *> added;
    for (int step = 0; step < 20000; ++step) {
        Named *record = &records[random() % records.size()];
        auto held = std::find(added.begin(), added.end(), record);
        switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            if (held == added.end()) {
                ASSERT_TRUE(table.Add(record));
                added.push_back(record);
            }
            break;
        case 3:
            if (held != added.end()) {
                table.Remove(record);
                added.erase(held);
            }
            break;
        case 4:
            if (step % 500 == 4) {
                toolbox::PointerList list;
                for (Named *r : added)
                    ASSERT_TRUE(list.Append(r));
                ASSERT_TRUE(table.Build(list));
            }
            break;
        default: {
            const std::string &name = names[random() % names.size()];
            auto found = table.Find(name.c_str());
            auto expected = Expected(added, name.c_str());
            ASSERT_EQ(found.count, expected.count) << "step " << step << " " << name.substr(0, 20);
            ASSERT_EQ(found.record, expected.record) << "step " << step << " " << name.substr(0, 20);
        }
        }
    }
}

// However the names collide, a search compares a bounded number of names:
// those in one window of slots, and a bisection of the rest.
TEST(NameTable, ASearchLooksAtABoundedNumberOfNames) {
    struct Case {
        const char *kind;
        std::vector<std::string> names;
    } cases[] = {
        {"equal names", std::vector<std::string>(8000, "same")},
        {"names colliding for any key", NamesCollidingForAnyKey(8000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<Named> records(c.names.size());
        toolbox::PointerList list;
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].name = c.names[i];
            ASSERT_TRUE(list.Append(&records[i]));
        }
        for (bool built : {true, false}) {
            toolbox::NameTable table(NameOf);
            if (built) {
                ASSERT_TRUE(table.Build(list));
            } else {
                for (Named &record : records)
                    ASSERT_TRUE(table.Add(&record));
            }
            long bound = static_cast<long>(toolbox::NameTable::kWindow) + 2 * 16 + 4;
            for (std::size_t i = 0; i < records.size(); i += 997) {
                namesLookedAt = 0;
                auto found = table.Find(c.names[i].c_str());
                EXPECT_LE(namesLookedAt, bound) << i;
                EXPECT_EQ(found.record, Expected({&records[0], &records[i]}, c.names[i].c_str()).record);
            }
            namesLookedAt = 0;
            table.Remove(&records[records.size() - 1]);
            EXPECT_LE(namesLookedAt, bound + 16);
        }
    }
}

// Adding a record, into a slot, through a growth of the table or into the
// spill, either works or leaves the table as it was.
TEST(NameTable, AddingCollidingNamesFailsWithoutHarm) {
    std::vector<std::string> names = NamesCollidingForAnyKey(150);
    std::vector<Named> records(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        records[i].name = names[i];
    toolbox::NameTable table(NameOf);
    std::vector<Named *> added;
    for (Named &record : records) {
        ForEachFailingAllocation([&] {
            bool stored = table.Add(&record);
            EXPECT_EQ(table.Find(record.name.c_str()).record, stored ? &record : nullptr);
            for (Named *held : added)
                ASSERT_EQ(table.Find(held->name.c_str()).record, held);
            if (stored)
                table.Remove(&record);
        });
        ASSERT_TRUE(table.Add(&record));
        added.push_back(&record);
    }
}
