// Randomness from the system's preferred generator.
#include <windows.h>

#include <bcrypt.h>

#include "platform/random.h"

namespace setwick::detail::platform {

bool FillFromSystem(void *bytes, std::size_t size) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

} // namespace setwick::detail::platform
