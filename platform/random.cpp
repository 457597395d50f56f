#include "random.h"

#include <chrono>

namespace setwick::detail::platform {

namespace {

std::uint64_t Draw() {
    std::uint64_t key = 0;
    if (FillFromSystem(&key, sizeof key))
        return key;
    // No generator: the clock and where the stack and this code were placed
    // still differ from one process to the next.
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return now ^ reinterpret_cast<std::uintptr_t>(&key) * 0x9E3779B97F4A7C15ull ^
           reinterpret_cast<std::uintptr_t>(&Draw);
}

} // namespace

namespace detail {

std::uint64_t processKey = 0;
std::atomic<bool> processKeyReady{false};

std::uint64_t InitProcessKey() {
    static const std::uint64_t key = Draw();
    processKey = key;
    processKeyReady.store(true, std::memory_order_release);
    return key;
}

} // namespace detail

} // namespace setwick::detail::platform
