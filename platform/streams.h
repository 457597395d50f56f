// The C runtime's streams where systems differ: locking a stream for a run
// of writes, and the binary mode of standard output.
#pragma once

#include <cstddef>
#include <cstdio>

namespace setwick::detail::platform {

// Holds other threads' writes to `stream` off while its owner writes a run of
// lines through WriteLocked.
void LockStream(std::FILE *stream);
void UnlockStream(std::FILE *stream);
// fwrite into a stream the caller has locked (without taking the lock again
// where the runtime allows).
std::size_t WriteLocked(const void *data, std::size_t size, std::FILE *stream);

// Puts standard output into binary mode, so that the bytes written are the
// bytes that arrive: in the text mode that Windows starts it in, each LF
// would become CR LF, and every CR LF line end CR CR LF.  Nothing to do on
// POSIX.
void UseBinaryStandardOutput();

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
