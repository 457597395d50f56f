// Streams of the Windows C runtime.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "platform/streams.h"

namespace setwick::detail::platform {

void LockStream(std::FILE *stream) { _lock_file(stream); }
void UnlockStream(std::FILE *stream) { _unlock_file(stream); }
// The runtime's stream locks are recursive: fwrite takes the one its caller
// holds again.
std::size_t WriteLocked(const void *data, std::size_t size, std::FILE *stream) {
    return std::fwrite(data, 1, size, stream);
}
void UseBinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace setwick::detail::platform
