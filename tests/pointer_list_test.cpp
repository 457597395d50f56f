#include "toolbox/pointer_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "allocation_failure.h"
#include "toolbox/memory.h"

using toolbox::PointerList;

namespace {

void *P(std::intptr_t v) { return reinterpret_cast<void *>(v); }
std::intptr_t V(const void *p) { return reinterpret_cast<std::intptr_t>(p); }

int CompareValues(const void *a, const void *b) { return V(a) < V(b) ? -1 : V(a) > V(b) ? 1 : 0; }
// Orders by tens only, so that 31 and 35 are "equal".
int CompareTens(const void *a, const void *b) { return CompareValues(P(V(a) / 10), P(V(b) / 10)); }

std::vector<std::intptr_t> Values(const PointerList &list) {
    std::vector<std::intptr_t> values;
    for (void *p : list)
        values.push_back(V(p));
    return values;
}

} // namespace

TEST(PointerList, PositionsCountFromOneAndZeroAppends) {
    PointerList list;
    ASSERT_TRUE(list.Insert(0, P(1)));
    ASSERT_TRUE(list.Insert(0, P(3)));
    ASSERT_TRUE(list.Insert(2, P(2)));  // before the entry at position 2
    ASSERT_TRUE(list.Insert(4, P(4)));  // count + 1 appends
    ASSERT_TRUE(list.Insert(99, P(5))); // past the end appends
    EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(V(list.Remove(1)), 1);
    EXPECT_EQ(V(list.Remove(4)), 5);
    EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{2, 3, 4}));
    EXPECT_EQ(list.PositionOf(P(4)), 3);
    EXPECT_EQ(list.PositionOf(P(9)), 0);
}

TEST(PointerList, OrderedInsertionGoesBeforeAnEqualEntry) {
    PointerList list;
    for (std::intptr_t v : {10, 20, 30, 40}) {
        ASSERT_TRUE(list.InsertInOrder(P(v), CompareTens));
    }
    ASSERT_TRUE(list.InsertInOrder(P(35), CompareTens)); // equal to 30
    ASSERT_TRUE(list.InsertInOrder(P(5), CompareTens));
    ASSERT_TRUE(list.InsertInOrder(P(50), CompareTens));
    EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{5, 10, 20, 35, 30, 40, 50}));
    auto keyCompare = [](const void *key, const void *entry) { return CompareTens(key, entry); };
    EXPECT_EQ(list.BinarySearch(P(41), keyCompare), 6);
    EXPECT_EQ(list.BinarySearch(P(60), keyCompare), 0);
    int either = list.BinarySearch(P(33), keyCompare);
    EXPECT_TRUE(either == 4 || either == 5);
    EXPECT_EQ(list.FindFirst(P(33), keyCompare), 4);
}

TEST(PointerList, SortAndCopy) {
    PointerList list, copy;
    for (std::intptr_t v : {5, 3, 9, 1, 7}) {
        ASSERT_TRUE(list.Append(P(v)));
    }
    ASSERT_TRUE(list.CopyTo(copy));
    list.Sort(CompareValues);
    EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 3, 5, 7, 9}));
    EXPECT_EQ(Values(copy), (std::vector<std::intptr_t>{5, 3, 9, 1, 7}));
}

TEST(PointerList, FailedGrowthLeavesTheListAsItWas) {
    ForEachFailingAllocation([] {
        PointerList list;
        std::vector<std::intptr_t> expected;
        for (std::intptr_t v = 1; v <= 20; ++v) {
            if (list.InsertInOrder(P(v), CompareValues))
                expected.push_back(v);
            ASSERT_EQ(Values(list), expected);
        }
        PointerList copy;
        if (list.CopyTo(copy)) {
            EXPECT_EQ(Values(copy), expected);
        } else
            EXPECT_EQ(copy.Count(), 0);
    });
}

// Giving back a list's room keeps its entries, in its own entries or on the
// heap, and the list grows again from there; without memory it keeps its
// room.  (A wrong capacity after it shows as a write past the block.)
TEST(PointerList, ReleasedRoomKeepsTheEntries) {
    for (int count : {0, 3, 4, 5, 9, 60}) {
        SCOPED_TRACE(count);
        ForEachFailingAllocation([count] {
            PointerList list;
            if (!list.Reserve(64))
                return;
            std::vector<std::intptr_t> expected;
            for (std::intptr_t v = 1; v <= count; ++v) {
                ASSERT_TRUE(list.Append(P(v)));
                expected.push_back(v);
            }
            list.ReleaseRoom();
            ASSERT_EQ(Values(list), expected);
            for (std::intptr_t v = count + 1; v <= count + 10; ++v)
                if (list.Append(P(v)))
                    expected.push_back(v);
            EXPECT_EQ(Values(list), expected);
        });
    }
}

// A tail appended in any order, then sorted alone, ends where ordered
// insertion would have put it, with or without memory for the merge buffer.
TEST(PointerList, MergedTailEndsInOrder) {
    const struct {
        std::vector<std::intptr_t> head, tail;
    } cases[] = {
        {{}, {5, 1, 3}},                     // nothing before the tail
        {{1, 2, 3}, {6, 4, 5}},              // all after the head
        {{4, 5, 6}, {3, 1, 2}},              // all before the head
        {{10, 20, 30, 40}, {35, 5, 25, 45}}, // interleaved
        {{10, 20}, {}},                      // no tail
    };
    for (const auto &c : cases) {
        for (bool memoryShort : {false, true}) {
            PointerList list;
            for (std::intptr_t v : c.head)
                ASSERT_TRUE(list.Append(P(v)));
            for (std::intptr_t v : c.tail)
                ASSERT_TRUE(list.Append(P(v)));
            std::vector<std::intptr_t> expected = c.head;
            expected.insert(expected.end(), c.tail.begin(), c.tail.end());
            std::sort(expected.begin(), expected.end());
            list.Sort(CompareValues, static_cast<int>(c.head.size()) + 1);
            toolbox::FailAllocationAt(memoryShort ? 1 : 0);
            list.MergeTail(static_cast<int>(c.tail.size()), CompareValues);
            toolbox::FailAllocationAt(0);
            EXPECT_EQ(Values(list), expected) << (memoryShort ? "moved one by one" : "merged");
        }
    }
}
