#include "toolbox/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_failure.h"
#include "numbered_name.h"
#include "toolbox/pointer_list.h"

namespace {

struct Named {
    std::string name;
};

const char *NameOf(const void *record) { return static_cast<const Named *>(record)->name.c_str(); }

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
