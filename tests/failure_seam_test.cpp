// The seam through which allocations, key-store changes and file calls pass,
// and the loop that fails each call of a scenario in turn.
#include "platform/failure_seam.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "failing_calls.h"

TEST(FailureSeam, TheArmedCallFailsOnceWithItsErrnoAndName) {
    platform::FailureSeam seam;
    EXPECT_EQ(seam.Pass("unarmed"), 0);
    // Arming starts the count afresh, so the pass made before it takes no place: "first" is call 1
    // and "second" is call 2, the one that fails.
    seam.FailAt(2, EIO);
    EXPECT_EQ(seam.Pass("first"), 0);
    EXPECT_EQ(seam.FailedCall(), nullptr);
    EXPECT_EQ(seam.Pass("second"), EIO);
    EXPECT_STREQ(seam.FailedCall(), "second");
    EXPECT_EQ(seam.Pass("third"), 0);
    EXPECT_STREQ(seam.FailedCall(), "second");
    EXPECT_EQ(seam.CallsSinceArmed(), 3);

    // Arguments of 0 disarm the seam and also clear the name that the third pass had left
    // standing.
    seam.FailAt(0, 0);
    EXPECT_EQ(seam.FailedCall(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seam.Pass("disarmed"), 0);
}

TEST(FailureSeam, EveryCallOfAScenarioIsFailedInTurn) {
    platform::FailureSeam seam;
    const std::vector<std::string> calls = {"a", "b", "c", "d"};
    std::vector<std::string> failed;
    int resets = 0;
    // Runs 1 to 4 fail "a" to "d". In run 5 only four calls pass, 4 < 5, so the loop resets once
    // more and returns 5 - 1 = 4.
    long points = ForEachFailingCall(
        seam, ENOSPC,
        [&] {
            for (const std::string &call : calls)
                if (seam.Pass(call.c_str()) == ENOSPC)
                    failed.push_back(call);
        },
        [&] { ++resets; });
    EXPECT_EQ(points, 4);
    EXPECT_EQ(failed, calls);
    EXPECT_EQ(resets, 5) << "the last run, which fails nothing, is reset too";
}
