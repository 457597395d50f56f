// A seam through which every call of one kind passes (an allocation, a change
// of the key store, a file-system call), so that a test can make any single
// one of them fail and watch what the caller does about it.  The counting
// costs one atomic add per call; nothing fails unless a test arms the seam.
#pragma once

#include <atomic>

namespace setwick::detail::platform {

class FailureSeam {
  public:
    // The `k`-th call from now on (1 = the next one) fails with the errno
    // `error` (not 0), and every one after it goes through again.  0
    // disarms.
    void FailAt(long k, int error) {
        calls_.store(0, std::memory_order_relaxed);
        failedCall_.store(nullptr, std::memory_order_relaxed);
        error_.store(error, std::memory_order_relaxed);
        failAt_.store(k, std::memory_order_relaxed);
    }
    // Calls that passed since the last FailAt, the failed one included.
    long CallsSinceArmed() const { return calls_.load(std::memory_order_relaxed); }
    // The name of the call made to fail since the last FailAt, as it passed
    // the seam; null when none has failed.
    const char *FailedCall() const { return failedCall_.load(std::memory_order_relaxed); }

    // Called first by every call of the kind, with a name that says which
    // call it is: 0 when it may go ahead, or the errno it is to fail with.
    int Pass(const char *call = nullptr) {
        long n = calls_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n != failAt_.load(std::memory_order_relaxed))
            return 0;
        failAt_.store(0, std::memory_order_relaxed);
        failedCall_.store(call, std::memory_order_relaxed);
        return error_.load(std::memory_order_relaxed);
    }

  private:
    // Different threads may own different objects, so the counters are
    // atomic; they only mean something in the single-threaded tests that
    // arm them.
    std::atomic<long> failAt_{0};
    std::atomic<long> calls_{0};
    std::atomic<int> error_{0};
    std::atomic<const char *> failedCall_{nullptr};
};

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
