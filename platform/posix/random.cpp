// Randomness from the kernel's generator.
#include <sys/random.h>

#include <cerrno>

#include "platform/random.h"

namespace setwick::detail::platform {

bool FillFromSystem(void *bytes, std::size_t size) {
    auto next = static_cast<unsigned char *>(bytes);
    std::size_t got = 0;
    while (got < size) {
        // A large request can come back short, so each call asks for the rest: of 300 bytes with
        // 256 got, 44 more at offset 256.
        ssize_t n = getrandom(next + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already filled stay in the buffer on failure.
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace setwick::detail::platform
