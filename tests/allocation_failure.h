// Runs a scenario once for every allocation it makes, failing that one
// allocation, until a run goes through without reaching the failure.  The
// scenario checks its own outcome (success, or the out-of-memory result with
// the object unchanged); LeakSanitizer checks that nothing leaked.
#pragma once

#include <gtest/gtest.h>

#include "failing_calls.h"
#include "toolbox/memory.h"

// `reset`, run with allocations working again after each run, puts shared
// state back for the next one.
template <typename Scenario, typename Reset> void ForEachFailingAllocation(Scenario scenario, Reset reset) {
    ForEachFailingCall(toolbox::AllocationSeam(), ENOMEM, scenario, reset);
}

template <typename Scenario> void ForEachFailingAllocation(Scenario scenario) {
    ForEachFailingAllocation(scenario, [] {});
}
