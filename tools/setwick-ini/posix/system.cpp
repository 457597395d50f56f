/*
 * Reads files and standard input whole through POSIX descriptors, and names the locale's character
 * set.
 */
#include "system.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A descriptor the read opened, closed however the read ends.
class ReadDescriptor {
  public:
    explicit ReadDescriptor(int descriptor) : descriptor_(descriptor) {}
    ReadDescriptor(const ReadDescriptor &) = delete;
    ReadDescriptor &operator=(const ReadDescriptor &) = delete;
    ~ReadDescriptor() {
        if (descriptor_ != STDIN_FILENO)
            close(descriptor_);
    }
    int Get() const { return descriptor_; }

  private:
    int descriptor_;
};

} // namespace

// POSIX streams have no text mode, so there is nothing to switch.
void UseBinaryStandardStreams() {}

ReadOutcome ReadWholeFile(const char *path, std::string *bytes) {
    int opened = path ? open(path, O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
    if (opened < 0)
        return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kNotOpened;
    ReadDescriptor file(opened);
    struct stat info;
    // The size only spares regrowth: the loop below reads until read returns 0, so a pipe, or a
    // file that has grown since, is still taken to its end.
    if (fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode))
        bytes->reserve(bytes->size() + static_cast<std::size_t>(info.st_size));
    char block[65536];
    for (;;) {
        ssize_t count = read(file.Get(), block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        // Blocks appended before the failure stay in bytes.
        if (count < 0)
            return ReadOutcome::kReadFailed;
        if (count == 0)
            return ReadOutcome::kRead;
        bytes->append(block, static_cast<std::size_t>(count));
    }
}

// Depends on main's setlocale call coming first; until then this names the C locale's set.
std::string SystemCharacterSet() { return nl_langinfo(CODESET); }
