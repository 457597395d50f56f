// A hierarchical key/value store: on Windows the system's registry itself,
// elsewhere a registry of this library's own, kept in one SQLite database
// file.  What follows holds for both, except where it names one.
//
// Windows: the four root trees are HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE and HKEY_USERS; names and texts pass the "A" functions,
// in the process's ANSI code page.  The registry orders subkeys by name and
// values in the order they were made.  It has no transactions that every
// Windows (or Wine) offers, so a writing session's changes take effect one
// by one as they are made: Commit() makes nothing more visible, and closing
// without it undoes nothing.  The name lengths QueryInfo reports are what
// the longest name takes in the ANSI code page at most (the registry counts
// UTF-16 units; a double-byte code page needs up to two bytes for each).
//
// SQLite, where it lives: the file named by SETWICK_REGISTRY; when that is unset or
// empty, $XDG_DATA_HOME/setwick/registry.sqlite3, with ~/.local/share standing
// in for XDG_DATA_HOME when that is unset, empty or not an absolute path.  The
// variables are read each time a store is opened.  The file and its folders
// are made by the first write; a store that does not exist reads as empty.
//
// Layout: four root trees (indexes 0 to 3).  Below a root, keys form a tree;
// a key path names one key per component, separated by backslashes (empty
// components are ignored, so "A\\B\\" is "A\\B" and "" is the key itself).  In
// multi-byte mode a backslash that is the trail byte of a double-byte
// character is part of a name, not a separator.  Key names and value names
// compare case-insensitively and keep the case they were first made with.
// Each key holds typed values under names; the value named "" is the key's
// unnamed default value.
//
// Case folding is SQLite's NOCASE: ASCII letters, byte by byte, whatever the
// code page, so that every process orders the file's indexes the same way.
// Enumeration is by name in that folding (ASCII letters as lower case, every
// other byte by its value), so indexes are stable while the key is unchanged.
//
// Sessions (SQLite): a KeyStore is one connection holding one transaction for its
// whole life.  A reading session sees one consistent snapshot; a writing
// session holds the store's write lock from the start and changes nothing
// that others can see until Commit(); closing without Commit() (or failing
// to commit) leaves the store exactly as it was.  Several processes may use
// one store: a session waits up to a few seconds for another one's lock.
// The file keeps SQLite's rollback journal, so a user who may read the file
// but not write it can still read it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/failure_seam.h"

#ifdef _WIN32
struct HKEY__;
#else
struct sqlite3;
struct sqlite3_stmt;
#endif

namespace setwick::detail::platform {

class StoreQuery;

enum class KeyResult {
    Ok,
    NotFound,     // no such key, or enumeration index past the end
    AccessDenied, // the store (or its folder) may not be read, or written by a writing operation
    Failed,       // anything else, including a name or data too long for the caller's buffer
};

enum class ValueType : int {
    String = 1,      // text; by convention with its terminating NUL
    Number = 2,      // an integer, little-endian bytes
    Binary = 3,      // any bytes
    MultiString = 4, // NUL-separated texts ending in an empty one
};

// A key of an open store: a plain value, valid while its session is open and
// the key is not deleted.  It needs no closing (the session closes what it
// opened).
struct Key {
    std::int64_t id = 0;
};

struct KeyInfo {
    int subkeyCount;
    std::size_t longestSubkeyName; // bytes, terminator not counted
    int valueCount;
    std::size_t longestValueName; // bytes, terminator not counted
    std::size_t largestValueData; // bytes
};

class KeyStore {
  public:
    static constexpr int kRootCount = 4;

    KeyStore() = default;
    KeyStore(const KeyStore &) = delete;
    KeyStore &operator=(const KeyStore &) = delete;
    ~KeyStore() { Close(); }

    // A reading session: creates nothing.  A missing store is an empty one,
    // in which only the roots exist.
    KeyResult OpenForReading();
    // A writing session: (SQLite) makes the folders and the file when
    // missing and takes the write lock.  AccessDenied when the file or its
    // folder may not be written.
    KeyResult OpenForWriting();
    // Makes the writing session's changes visible to everyone, atomically
    // (SQLite; on Windows they already are).
    KeyResult Commit();
    // Ends the session; (SQLite) changes not committed are dropped.
    void Close();

    // An existing key: `path` below root `root` (0 to 3); null or empty
    // `path` gives the root itself.
    KeyResult OpenKey(int root, const char *path, Key *key);
    KeyResult OpenSubkey(Key parent, const char *path, Key *key);
    // The direct subkey named exactly `name`, as enumeration gives it: no
    // byte of it separates components, whatever the code page.
    KeyResult OpenChild(Key parent, const char *name, Key *child);
    // Opens the key, making every missing key on the path (writing only).
    KeyResult CreateKey(int root, const char *path, Key *key);
    KeyResult CreateSubkey(Key parent, const char *path, Key *key);

    KeyResult QueryInfo(Key key, KeyInfo *info);
    // The name of the `index`-th direct subkey (from 0, in name order) into
    // `name`, which holds `capacity` bytes with the terminator.  Asking for
    // the indexes of one key in turn costs the same for each, however many
    // subkeys there are.
    KeyResult EnumSubkey(Key key, int index, char *name, std::size_t capacity);
    // The name, type and data of the `index`-th value (from 0, in name order).
    // `data` receives at most `dataCapacity` bytes, unterminated; `*dataSize`
    // is the value's size.  Costs as EnumSubkey does.
    KeyResult EnumValue(Key key, int index, char *name, std::size_t nameCapacity, ValueType *type, unsigned char *data,
                        std::size_t dataCapacity, std::size_t *dataSize);

    // Sets or replaces the value `name` (the case of an existing name stays).
    KeyResult SetValue(Key key, const char *name, ValueType type, const void *data, std::size_t size);
    // Deletes the direct subkey named exactly `name` with all keys and values
    // below it, however deep the tree below it goes.
    KeyResult DeleteChild(Key parent, const char *name);

  private:
#ifdef _WIN32
    using Handle = HKEY__ *;
    KeyResult Walk(Key from, const char *path, bool create, Key *key);
    KeyResult OpenOne(Handle parent, const char *name, bool create, Handle *opened);
    KeyResult Keep(Handle handle, Key *key);
    KeyResult MayChange();

    bool open_ = false;
    bool writing_ = false;
    Handle *handles_ = nullptr; // every key the session opened, closed with it
    std::size_t handleCount_ = 0;
    std::size_t handleCapacity_ = 0;
#else
    enum Statement {
        kUserVersion,
        kFindChild,
        kMakeChild,
        kInfo,
        kEnumSubkey,
        kEnumValue,
        kSetValue,
        kTreeDeepestFirst,
        kDeleteLeaf,
        kStatementCount
    };

    // An enumeration's statement is left standing on its last row between
    // calls, so that the next index is one step away.
    struct Enumeration {
        Statement statement;
        std::int64_t key = 0;
        int next = -1; // the index the next step gives; -1 when not standing
    };

    KeyResult Open(bool forWriting);
    KeyResult Connect(const char *path, bool forWriting);
    KeyResult Begin(bool forWriting);
    KeyResult Walk(Key from, const char *path, bool create, Key *key);
    KeyResult FindChild(Key parent, const char *name, std::size_t length, Key *child);
    KeyResult MakeChild(Key parent, const char *name, std::size_t length, Key *child);
    KeyResult MayChange();
    // Deletes a key that has no subkeys, with its values: NotFound when it
    // has subkeys (or is a root), and nothing is deleted.
    KeyResult DeleteLeaf(Key key);
    int StepEnumeration(Enumeration &enumeration, Key key, int index);
    void StopEnumerations();
    sqlite3_stmt *Prepare(Statement which);
    StoreQuery Start(Statement which, std::int64_t key);
    KeyResult Exec(const char *sql);
    // What SQLite's result code means here: of a query that fetches a row
    // (none is NotFound), of one that changes the store, of any failure.
    KeyResult Fetched(int code) const;
    KeyResult Done(int code) const;
    KeyResult Failure(int code) const;

    sqlite3 *db_ = nullptr;
    bool writing_ = false;
    bool empty_ = false; // a reading session on a store that has no keys yet
    sqlite3_stmt *statements_[kStatementCount] = {};
    Enumeration subkeys_{kEnumSubkey};
    Enumeration values_{kEnumValue};
#endif
};

// Every change passes this seam (making a key, setting a value, deleting a
// tree, committing); an armed failure fails the change as the store's own
// failure would.
FailureSeam &KeyStoreChangeSeam();

// Test hook: the `k`-th change from now on (1 = the next one) fails, and
// every one after it succeeds again.  0 switches failures off.
inline void FailKeyStoreChangeAt(long k) { KeyStoreChangeSeam().FailAt(k, EIO); }
// Changes attempted since the last FailKeyStoreChangeAt call.
inline long KeyStoreChangesSinceArmed() { return KeyStoreChangeSeam().CallsSinceArmed(); }

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
