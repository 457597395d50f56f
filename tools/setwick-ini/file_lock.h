// An advisory lock that serializes the tool's changes to one file, one
// implementation per system (posix/, windows/).  The library replaces a file
// by renaming a new one over it, so a lock on the old file would guard
// nothing once the rename is done.  On POSIX the lock is taken on the file
// the path names (flock), and taken again whenever the path has come to name
// another file meanwhile; a file that does not exist yet is guarded by a lock
// on its folder until it does, and every change starts under the folder's
// lock, because the library, making a file, first puts an empty one under
// its name for a moment.  Windows locks are mandatory, and a file held
// open may not be renamed over on every file system: there the lock is a
// named mutex of the system, named after the path the file resolves to, so
// that every path reaching the file takes the same one.  Nothing is made
// beside the file.
#pragma once

#include <cstdint>
#include <string>

class FileLock {
  public:
    // Waits until this process alone among the lock's takers may change the
    // file at path.  Throws a Failure when the file or its folder cannot be
    // opened.
    explicit FileLock(const std::string &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // false: the file did not exist when the lock was taken (its folder is
    // locked instead).
    bool FileExisted() const { return fileExisted_; }

  private:
    // What holds the lock: a descriptor (POSIX) or a mutex's handle
    // (Windows); -1 for none.
    std::intptr_t held_ = -1;
    bool fileExisted_ = false;
};
