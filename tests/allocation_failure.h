// Runs a scenario once for every allocation it makes, failing that one
// allocation, until a run goes through without reaching the failure.  The
// scenario checks its own outcome (success, or the out-of-memory result with
// the object unchanged); LeakSanitizer checks that nothing leaked.
#pragma once

#include <gtest/gtest.h>

#include "toolbox/memory.h"

// `reset`, run with allocations working again after each run, puts shared
// state back for the next one.
template <typename Scenario, typename Reset> void ForEachFailingAllocation(Scenario scenario, Reset reset) {
    for (long k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        toolbox::FailAllocationAt(k);
        scenario();
        bool reached = toolbox::AllocationsSinceArmed() >= k;
        toolbox::FailAllocationAt(0);
        reset();
        if (!reached || ::testing::Test::HasFatalFailure())
            break;
    }
}

template <typename Scenario> void ForEachFailingAllocation(Scenario scenario) {
    ForEachFailingAllocation(scenario, [] {});
}
