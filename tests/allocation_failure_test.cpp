#include "allocation_failure.h"

#include "toolbox/memory.h"

// The hook itself: the k-th allocation fails once, and only that one.
TEST(AllocationFailure, TheArmedAllocationFailsOnce) {
    toolbox::FailAllocationAt(2);
    void *first = toolbox::Allocate(8);
    void *second = toolbox::Allocate(8);
    void *third = toolbox::Allocate(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(toolbox::AllocationsSinceArmed(), 3);
    toolbox::FailAllocationAt(0);
    toolbox::Release(first);
    toolbox::Release(third);
}
