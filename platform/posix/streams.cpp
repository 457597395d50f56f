// Streams of the POSIX C library.
#include <stdio.h>

#include "platform/streams.h"

namespace setwick::detail::platform {

void LockStream(std::FILE *stream) { flockfile(stream); }
void UnlockStream(std::FILE *stream) { funlockfile(stream); }
std::size_t WriteLocked(const void *data, std::size_t size, std::FILE *stream) {
    return fwrite_unlocked(data, 1, size, stream);
}
void UseBinaryStandardOutput() {}

} // namespace setwick::detail::platform
