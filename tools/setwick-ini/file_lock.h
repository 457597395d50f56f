// An advisory lock that serializes the tool's changes to one file.  The
// library replaces a file by renaming a new one over it, so a lock on the old
// file would guard nothing once the rename is done: the lock is taken on the
// file the path names, and taken again whenever the path has come to name
// another file meanwhile.  A file that does not exist yet is guarded by a
// lock on its folder until it does.  Nothing is made beside the file.
#pragma once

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
    int descriptor_ = -1;
    bool fileExisted_ = false;
};
