// Runs a scenario once for every call that passes a failure seam, failing
// that one call, until a run goes through without reaching the failure.  The
// scenario checks its own outcome; LeakSanitizer checks that nothing leaked.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/failure_seam.h"

// `reset`, run with the seam disarmed after each run, puts shared state back
// for the next one.  The result is the number of calls that were failed.
template <typename Scenario, typename Reset>
long ForEachFailingCall(platform::FailureSeam &seam, int error, Scenario scenario, Reset reset) {
    for (long k = 1;; ++k) {
        SCOPED_TRACE("call " + std::to_string(k) + " fails");
        seam.FailAt(k, error);
        scenario();
        bool reached = seam.CallsSinceArmed() >= k;
        seam.FailAt(0, 0);
        reset();
        if (!reached || ::testing::Test::HasFatalFailure())
            return k - 1;
    }
}
