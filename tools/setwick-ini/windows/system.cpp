/*
 * Handles byte-exact input and output on Windows and names the system's ANSI code page.
 * ReadWholeFile opens a path or falls back to standard input, then appends blocks to the caller's
 * string until the input ends. UseBinaryStandardStreams has to run before standard input is read,
 * or the runtime translates line endings.
 */
#include "system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace {

// A descriptor the read opened, closed however the read ends.
class ReadDescriptor {
  public:
    explicit ReadDescriptor(int descriptor) : descriptor_(descriptor) {}
    ReadDescriptor(const ReadDescriptor &) = delete;
    ReadDescriptor &operator=(const ReadDescriptor &) = delete;
    ~ReadDescriptor() {
        if (descriptor_ != 0)
            _close(descriptor_);
    }
    int Get() const { return descriptor_; }

  private:
    int descriptor_;
};

} // namespace

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

ReadOutcome ReadWholeFile(const char *path, std::string *bytes) {
    // A null path means descriptor 0, standard input, which ReadDescriptor leaves open.
    int opened = path ? _open(path, _O_RDONLY | _O_BINARY) : 0;
    if (opened < 0)
        return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kNotOpened;
    ReadDescriptor file(opened);
    struct _stat64 info;
    // The size only reserves memory; the loop below finds the real end, so pipes work too.
    if (_fstat64(file.Get(), &info) == 0 && (info.st_mode & _S_IFREG))
        bytes->reserve(bytes->size() + static_cast<std::size_t>(info.st_size));
    char block[65536];
    for (;;) {
        int count = _read(file.Get(), block, sizeof block);
        // Blocks appended before a failure stay in the string.
        if (count < 0)
            return ReadOutcome::kReadFailed;
        if (count == 0)
            return ReadOutcome::kRead;
        bytes->append(block, static_cast<std::size_t>(count));
    }
}

std::string SystemCharacterSet() {
    UINT codePage = GetACP();
    // Code page 1252 gives "CP1252", the form iconv_open parses.
    return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}
