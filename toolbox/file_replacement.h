// Replacing a file safely.  The new content goes into a temporary file beside
// the target, which takes the target's place in one step once the whole
// content is on the device: at every moment the target is either the whole
// old file or the whole new one, and a failure leaves no temporary file
// behind.  Every routine answers 0 or one of the library's codes.
#pragma once

#include <climits>
#include <cstddef>

#include "platform/files.h"
#include "toolbox/memory.h"

namespace setwick::detail::toolbox {

// The library's code for a write, a flush, a sync or a close that failed
// with the errno `error`: lack of rights, of memory and of space are told
// apart, and every other errno, 0 included, is an input/output error.
int WriteErrorCode(int error);
// The library's code for a rename that failed with the errno `error`: the
// rename's own codes tell more of the cause (a read-only file system or a
// quota are told as lack of rights and of space, a missing file as not
// found), and an errno that tells nothing of it gives IniError_RenameFailed.
int RenameErrorCode(int error);

// One replacement, step by step: the steps are taken in the order they are
// declared, each only after the one before succeeded.
class FileReplacement {
  public:
    FileReplacement() = default;
    // A temporary file that has not taken the target's place is closed and
    // deleted.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // The file to replace: the path itself, or the file a symbolic link
    // there names, so that the link stays.  FileStatusUnavailable when the
    // file system cannot say what is there, FileIOError for a loop of links,
    // TempFileNotCreated for a path too long to work with.
    int ResolveTarget(const char *path);

    // AccessDenied unless the target may be written, or made when it does
    // not exist yet; anything but a plain file (a directory, a device, a
    // pipe) counts as not writable, since replacing it would destroy what
    // is there.  Nothing is changed or left behind.  FileStatusUnavailable
    // when the file system cannot say what is there.
    int CheckWritable();

    // Makes the temporary file in the target's directory: `prefix` (at most
    // 5 characters of it), a number from 0 to 999 and "." `extension`,
    // trying the numbers in turn and skipping every name that is taken.  It
    // is never opened through an entry planted under its name, and takes
    // the old file's owner and mode before any content goes in (a new
    // target gets the usual default, less the umask).  FileStatusUnavailable,
    // NoFreeTempFileName, TempFileNotCreated (also when the name would not
    // fit) or OutOfMemory for the write buffer.
    int CreateTemporaryFile(const char *prefix, const char *extension);

    // Adds content, through a buffer.  The code for the errno of a failed
    // write.
    int Write(const char *data, std::size_t size);

    // Writes out the buffer, syncs the content to the device and closes the
    // file.  The code for the errno of the failed call.
    int Sync();

    // Moves the temporary file onto the target in one step and syncs the
    // directory, so that the new entry survives a crash.  Once the move is
    // done the new content is the target's, whatever the directory's sync
    // says.  The code for the errno of a failed move (RenameFailed for a
    // reason of the move's own); the target is then untouched.
    int MoveIntoPlace();

  private:
    int WriteBuffer();

    char target_[PATH_MAX] = "";
    bool targetExists_ = false;
    platform::FileInfo old_ = {};
    char temporary_[PATH_MAX] = "";
    bool temporaryMade_ = false; // made by this replacement and not yet moved into place
    int descriptor_ = -1;
    Owned<char> buffer_;
    std::size_t buffered_ = 0;
};

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
