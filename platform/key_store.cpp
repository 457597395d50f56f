/*
 * Keeps a tree of keys with typed values in one SQLite file. Opening finds the file, makes its
 * folders when writing, and begins a transaction that lasts until Commit or Close; closing without
 * a commit rolls the changes back. Paths are walked one component at a time from a parent key, and
 * the operations share prepared statements that are reset after use. A store opened for reading
 * without a file or a schema counts as empty, and look-ups then answer without the database.
 * Changes to keys and values, and the commit itself, first pass MayChange.
 */
#include "key_store.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"

namespace platform {

namespace {

// Must equal the user_version that kSchema sets at its end. Open refuses a file with any other
// version except 0, which means that no schema has been made yet.
constexpr int kSchemaVersion = 1;
// Long enough for another process's write to finish, short enough that a
// stuck one does not freeze the caller for good.
constexpr int kBusyTimeoutMs = 5000;

// Keys form one table of parent links; the roots are the rows 1 to 4 without a
// parent.  Deleting a key takes its subkeys and values with it (foreign-key
// cascades, which recurse through the tree).
constexpr const char *kSchema = "CREATE TABLE keys("
                                "  id INTEGER PRIMARY KEY,"
                                "  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
                                "  name TEXT NOT NULL COLLATE NOCASE,"
                                "  UNIQUE(parent, name));"
                                "INSERT INTO keys(id, parent, name) VALUES (1, NULL, '0'), (2, NULL, '1'),"
                                "  (3, NULL, '2'), (4, NULL, '3');"
                                "CREATE TABLE key_values("
                                "  owner INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                                "  name TEXT NOT NULL COLLATE NOCASE,"
                                "  type INTEGER NOT NULL,"
                                "  data BLOB NOT NULL,"
                                "  PRIMARY KEY(owner, name)) WITHOUT ROWID;"
                                "PRAGMA user_version = 1;";

// The number of the change to fail, counted from 1 since the last arming; 0 when none is to fail.
std::atomic<long> g_failChangeAt{0};
std::atomic<long> g_changes{0};

// Counts one change and tells whether it is the one to fail. With 3 armed, the third call returns
// true and disarms, so the fourth goes through.
bool ShouldFailChange() {
    long n = g_changes.fetch_add(1, std::memory_order_relaxed) + 1;
    long failAt = g_failChangeAt.load(std::memory_order_relaxed);
    if (failAt != 0 && n == failAt) {
        g_failChangeAt.store(0, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// A read-only file system counts as a refusal of access, like missing rights; other errors are
// plain failures.
KeyResult FromErrno(int error) {
    return (error == EACCES || error == EPERM || error == EROFS) ? KeyResult::AccessDenied : KeyResult::Failed;
}

bool NonEmpty(const char *text) { return text && *text; }

// The store's file name into `path`; false when it cannot be formed.
bool StorePath(char *path, std::size_t capacity) {
    // This variable names the file itself, not a folder. Unset or empty, it gives way to the
    // user's data folder.
    const char *explicitPath = std::getenv("SETWICK_REGISTRY");
    if (NonEmpty(explicitPath)) {
        int length = std::snprintf(path, capacity, "%s", explicitPath);
        // snprintf returns the length the whole text needs without its terminator, so a length
        // equal to the capacity already means a cut name. A negative error result turns into a
        // huge number in the cast and is refused too.
        return static_cast<std::size_t>(length) < capacity;
    }
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    const char *suffix = "/setwick/registry.sqlite3";
    const char *middle = "";
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. With HOME set to
    // /h the name becomes /h/.local/share/setwick/registry.sqlite3.
    if (!NonEmpty(dataHome) || dataHome[0] != '/') {
        dataHome = std::getenv("HOME");
        middle = "/.local/share";
        if (!NonEmpty(dataHome))
            return false;
    }
    int length = std::snprintf(path, capacity, "%s%s%s", dataHome, middle, suffix);
    return length > 0 && static_cast<std::size_t>(length) < capacity;
}

// Makes every folder above the file `path`, like mkdir -p.
KeyResult MakeFolders(char *path) {
    // The search starts at the second byte, so the path must not be empty, and the leading slash
    // of an absolute path is never cut to an empty name. For /a/b/f the folders made are /a and
    // /a/b.
    for (char *slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        int made = mkdir(path, 0777);
        int error = errno;
        *slash = '/';
        // The slash is already back in place here, so the caller's path is whole on failure as
        // well.
        if (made != 0 && error != EEXIST)
            return FromErrno(error);
    }
    return KeyResult::Ok;
}

// Whether the folder holding `path` lets us make the rollback journal beside it.
int FolderWritable(const char *path) {
    // Answers as access() does: 0, or -1 with errno set, which Open turns into its result.
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        return access(".", W_OK);
    // The file lies in the root folder; cutting the path at this slash would leave an empty name.
    if (slash == path)
        return access("/", W_OK);
    char folder[PATH_MAX];
    std::size_t length = static_cast<std::size_t>(slash - path);
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return access(folder, W_OK);
}

// The length of the first component of `path` (up to a backslash that is not
// the trail byte of a double-byte character, or the end).
std::size_t ComponentLength(const char *path) {
    // The result is 0 for a text that begins with a backslash; Walk then steps over that
    // backslash.
    std::size_t i = 0;
    while (path[i] && path[i] != '\\') {
        if (platform::IsLeadByte(static_cast<unsigned char>(path[i])) && path[i + 1])
            ++i;
        ++i;
    }
    return i;
}

// Resets a statement when the operation that stepped it is done, so that no
// statement is left pending and no binding points at a caller's text.
class Use {
  public:
    // A null statement is accepted and ignored, so Open can build the guard before it checks what
    // Prepare returned.
    explicit Use(sqlite3_stmt *statement) : statement_(statement) {}
    ~Use() {
        if (statement_) {
            // Texts and data are bound with SQLITE_STATIC, so SQLite holds the caller's own
            // pointers until the bindings are cleared. The reset only repeats the error of the
            // last step, which the caller has already seen.
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;

  private:
    sqlite3_stmt *statement_;
};

} // namespace

// Compiles a statement at its first use and keeps it until Close. Null means that it could not be
// compiled, with the reason in sqlite3_errcode; the next call tries again.
sqlite3_stmt *KeyStore::Prepare(Statement which) {
    // Indexed by Statement, so both orders must stay the same. Names are cast to BLOB because
    // length() counts characters in a text but bytes in a blob, and callers size buffers in bytes.
    // The delete skips rows without a parent, which keeps the roots.
    static const char *const kSql[kStatementCount] = {
        "PRAGMA user_version",
        "SELECT id FROM keys WHERE parent = ?1 AND name = ?2",
        "INSERT INTO keys(parent, name) VALUES (?1, ?2)",
        "SELECT EXISTS (SELECT 1 FROM keys WHERE id = ?1),"
        " (SELECT count(*) FROM keys WHERE parent = ?1),"
        " (SELECT ifnull(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ?1),"
        " (SELECT count(*) FROM key_values WHERE owner = ?1),"
        " (SELECT ifnull(max(length(CAST(name AS BLOB))), 0) FROM key_values WHERE owner = ?1),"
        " (SELECT ifnull(max(length(data)), 0) FROM key_values WHERE owner = ?1)",
        "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2",
        "SELECT name, type, data FROM key_values WHERE owner = ?1 ORDER BY name LIMIT 1 OFFSET ?2",
        "INSERT INTO key_values(owner, name, type, data) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(owner, name) DO UPDATE SET type = excluded.type, data = excluded.data",
        "DELETE FROM keys WHERE id = ?1 AND parent IS NOT NULL",
    };
    if (!statements_[which] &&
        sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &statements_[which], nullptr) != SQLITE_OK)
        statements_[which] = nullptr;
    return statements_[which];
}

KeyResult KeyStore::Failure(int code) const {
    // The low byte of an extended code is its primary code: 1032 is 0x408, which gives 8,
    // SQLITE_READONLY.
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return KeyResult::AccessDenied;
    // This code does not say why the file could not be opened, so the errno that SQLite kept
    // decides between a refusal and a failure.
    case SQLITE_CANTOPEN: return db_ ? FromErrno(sqlite3_system_errno(db_)) : KeyResult::Failed;
    default: return KeyResult::Failed;
    }
}

// Runs the statements of the text in turn and stops at the first that fails.
KeyResult KeyStore::Exec(const char *sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? KeyResult::Ok : Failure(rc);
}

KeyResult KeyStore::OpenForReading() { return Open(false); }
KeyResult KeyStore::OpenForWriting() { return Open(true); }

// Drops whatever was open, then on success leaves a connection inside a transaction or, when
// reading a file that does not exist, only the empty mark without a connection. On failure nothing
// stays open.
KeyResult KeyStore::Open(bool forWriting) {
    Close();
    char path[PATH_MAX];
    if (!StorePath(path, sizeof path))
        return KeyResult::Failed;
    if (forWriting) {
        if (KeyResult made = MakeFolders(path); made != KeyResult::Ok)
            return made;
        // A missing file is no refusal, since SQLite will make it. The errno used is that of the
        // second access call.
        if (access(path, F_OK) == 0 && access(path, W_OK) != 0)
            return FromErrno(errno);
        if (FolderWritable(path) != 0)
            return FromErrno(errno);
    } else {
        struct stat status;
        if (stat(path, &status) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return FromErrno(errno);
            empty_ = true; // reading what does not exist: nothing to make
            return KeyResult::Ok;
        }
        if (access(path, R_OK) != 0)
            return FromErrno(errno);
    }
    // Read-write where the file allows it, even for reading, so that a reader
    // can roll back the journal that a crashed writer left behind; SQLite
    // falls back to read-only by itself when the file is write-protected.
    int flags = SQLITE_OPEN_READWRITE | (forWriting ? SQLITE_OPEN_CREATE : 0);
    // SQLite usually hands back a connection even when the open fails. Failure asks it for the
    // errno, and Close must still release it.
    int rc = sqlite3_open_v2(path, &db_, flags, nullptr);
    KeyResult result = rc == SQLITE_OK ? KeyResult::Ok : Failure(rc);
    // Because of the fall back to read-only, a successful open does not prove that the file can be
    // written.
    if (result == KeyResult::Ok && forWriting && sqlite3_db_readonly(db_, "main") == 1)
        result = KeyResult::AccessDenied;
    if (result == KeyResult::Ok) {
        // Set before the first statement that may need a lock, so that the BEGIN below already
        // waits for another writer.
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        result = Exec("PRAGMA foreign_keys = ON"); // has no effect inside a transaction
    }
    // A writer takes the write lock at once, so two first-time writers cannot both find version 0
    // and build the schema. A plain BEGIN takes no lock until the first read, the version query
    // below; from then on the reader sees one unchanging state.
    if (result == KeyResult::Ok)
        result = Exec(forWriting ? "BEGIN IMMEDIATE" : "BEGIN");
    int version = 0;
    if (result == KeyResult::Ok) {
        sqlite3_stmt *statement = Prepare(kUserVersion);
        Use use(statement);
        rc = statement ? sqlite3_step(statement) : sqlite3_errcode(db_);
        if (rc == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        else
            result = Failure(rc);
    }
    if (result == KeyResult::Ok) {
        // Version 0 is what a newly made file reports. A writer builds the tables inside the open
        // transaction, so if it never commits, none are left behind.
        if (version == 0 && forWriting)
            result = Exec(kSchema);
        else if (version == 0)
            empty_ = true;
        else if (version != kSchemaVersion)
            result = KeyResult::Failed; // a layout this code does not know
    }
    if (result != KeyResult::Ok) {
        Close();
        return result;
    }
    // Set last, so that changes are refused until the whole opening has succeeded.
    writing_ = forWriting;
    return KeyResult::Ok;
}

// The mode is checked before the counter, so a change refused for want of write mode is not
// counted.
KeyResult KeyStore::MayChange() {
    if (!writing_)
        return KeyResult::AccessDenied;
    return ShouldFailChange() ? KeyResult::Failed : KeyResult::Ok;
}

// Counts as a change of its own, so a test can fail it too. After success writing_ is cleared,
// because the transaction is over and a later change would take effect by itself; the store must
// be opened again for more. After a failure Close still rolls back what remains open.
KeyResult KeyStore::Commit() {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    KeyResult result = Exec("COMMIT");
    if (result == KeyResult::Ok)
        writing_ = false;
    return result;
}

// May be called in any state, also twice in a row; the destroyed handles are set to null.
void KeyStore::Close() {
    // Statements go first: sqlite3_close refuses to close a connection that still has one.
    // Finalizing a null statement does nothing.
    for (sqlite3_stmt *&statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (db_) {
        // Autocommit is off exactly while a transaction is open, so nothing is rolled back after a
        // successful commit.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    writing_ = false;
    empty_ = false;
}

KeyResult KeyStore::OpenKey(int root, const char *path, Key *key) {
    if (root < 0 || root >= kRootCount)
        return KeyResult::NotFound;
    // Roots are numbered from 0 and their rows from 1, so root 2 starts the walk at row 3.
    return Walk(Key{root + 1}, path, false, key);
}

KeyResult KeyStore::OpenSubkey(Key parent, const char *path, Key *key) { return Walk(parent, path, false, key); }

KeyResult KeyStore::CreateKey(int root, const char *path, Key *key) {
    if (root < 0 || root >= kRootCount)
        return KeyResult::NotFound;
    return Walk(Key{root + 1}, path, true, key);
}

KeyResult KeyStore::CreateSubkey(Key parent, const char *path, Key *key) { return Walk(parent, path, true, key); }

// Goes down from `from` one component at a time. Extra backslashes at the start, in the middle or
// at the end are skipped, and a null or empty path gives `from` itself. `*key` is written only on
// success. When creating, keys made before a later component fails stay in the transaction, and
// disappear only if it is rolled back.
KeyResult KeyStore::Walk(Key from, const char *path, bool create, Key *key) {
    if (!db_ && !empty_)
        return KeyResult::Failed;
    Key current = from;
    for (const char *rest = path ? path : ""; *rest;) {
        std::size_t length = ComponentLength(rest);
        if (length > 0) {
            // The parent is passed by value, so `current` can serve as parent and result at once.
            // FindChild leaves it alone when nothing is found, and MakeChild then gets the right
            // parent.
            KeyResult found = empty_ ? KeyResult::NotFound : FindChild(current, rest, length, &current);
            if (found == KeyResult::NotFound && create)
                found = MakeChild(current, rest, length, &current);
            if (found != KeyResult::Ok)
                return found;
        }
        rest += length;
        if (*rest == '\\')
            ++rest;
    }
    *key = current;
    return KeyResult::Ok;
}

// Names match under the column's NOCASE collation, which folds ASCII letters only: "Font" finds
// "FONT", while other letters must match exactly.
KeyResult KeyStore::FindChild(Key parent, const char *name, std::size_t length, Key *child) {
    sqlite3_stmt *statement = Prepare(kFindChild);
    if (!statement)
        return Failure(sqlite3_errcode(db_));
    Use use(statement);
    sqlite3_bind_int64(statement, 1, parent.id);
    // The component may end at a backslash in the middle of the path, so its length is passed
    // instead of relying on a terminator.
    sqlite3_bind_text(statement, 2, name, static_cast<int>(length), SQLITE_STATIC);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        child->id = sqlite3_column_int64(statement, 0);
        return KeyResult::Ok;
    }
    return rc == SQLITE_DONE ? KeyResult::NotFound : Failure(rc);
}

// Each key made is one change: creating two missing levels in a single walk counts as two.
KeyResult KeyStore::MakeChild(Key parent, const char *name, std::size_t length, Key *child) {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    sqlite3_stmt *statement = Prepare(kMakeChild);
    if (!statement)
        return Failure(sqlite3_errcode(db_));
    Use use(statement);
    sqlite3_bind_int64(statement, 1, parent.id);
    sqlite3_bind_text(statement, 2, name, static_cast<int>(length), SQLITE_STATIC);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return Failure(rc);
    // An INTEGER PRIMARY KEY is the rowid itself, so the last inserted rowid is the new key's id.
    child->id = sqlite3_last_insert_rowid(db_);
    return KeyResult::Ok;
}

KeyResult KeyStore::QueryInfo(Key key, KeyInfo *info) {
    *info = KeyInfo{};
    if (empty_)
        return KeyResult::Ok; // only the roots exist, and they are empty
    if (!db_)
        return KeyResult::Failed;
    sqlite3_stmt *statement = Prepare(kInfo);
    if (!statement)
        return Failure(sqlite3_errcode(db_));
    Use use(statement);
    sqlite3_bind_int64(statement, 1, key.id);
    int rc = sqlite3_step(statement);
    // The query consists of subqueries without a table of its own and yields one row for any id,
    // so anything but a row is an error.
    if (rc != SQLITE_ROW)
        return Failure(rc);
    if (sqlite3_column_int(statement, 0) == 0)
        return KeyResult::NotFound; // deleted while open
    info->subkeyCount = sqlite3_column_int(statement, 1);
    // Lengths are in bytes without a terminator; a buffer for the longest name needs one byte
    // more.
    info->longestSubkeyName = static_cast<std::size_t>(sqlite3_column_int64(statement, 2));
    info->valueCount = sqlite3_column_int(statement, 3);
    info->longestValueName = static_cast<std::size_t>(sqlite3_column_int64(statement, 4));
    info->largestValueData = static_cast<std::size_t>(sqlite3_column_int64(statement, 5));
    return KeyResult::Ok;
}

namespace {

// Copies column `column` of the current row into `name` with its terminator;
// false when it does not fit.
bool CopyName(sqlite3_stmt *statement, int column, char *name, std::size_t capacity) {
    // The text is fetched before its size, because fetching may convert the value and change the
    // size.
    const unsigned char *text = sqlite3_column_text(statement, column);
    std::size_t length = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    // An equal length does not fit either: 8 bytes of name need a capacity of 9 for the
    // terminator.
    if (!text || length >= capacity)
        return false;
    std::memcpy(name, text, length);
    name[length] = '\0';
    return true;
}

} // namespace

// The index counts from 0 in name order over the keys as they are now, and NotFound past the last
// one ends a listing. Deleting the key at index 0 moves the one at 1 down to 0, so a loop that
// deletes must not step forward.
KeyResult KeyStore::EnumSubkey(Key key, int index, char *name, std::size_t capacity) {
    if (empty_ || index < 0)
        return KeyResult::NotFound;
    sqlite3_stmt *statement = db_ ? Prepare(kEnumSubkey) : nullptr;
    if (!statement)
        return db_ ? Failure(sqlite3_errcode(db_)) : KeyResult::Failed;
    Use use(statement);
    sqlite3_bind_int64(statement, 1, key.id);
    sqlite3_bind_int(statement, 2, index);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? KeyResult::NotFound : Failure(rc);
    return CopyName(statement, 0, name, capacity) ? KeyResult::Ok : KeyResult::Failed;
}

// Values are numbered in name order as subkeys are. The name and type may already be written when
// the data turns out not to fit; `*dataSize` is set only on success.
KeyResult KeyStore::EnumValue(Key key, int index, char *name, std::size_t nameCapacity, ValueType *type,
                              unsigned char *data, std::size_t dataCapacity, std::size_t *dataSize) {
    if (empty_ || index < 0)
        return KeyResult::NotFound;
    sqlite3_stmt *statement = db_ ? Prepare(kEnumValue) : nullptr;
    if (!statement)
        return db_ ? Failure(sqlite3_errcode(db_)) : KeyResult::Failed;
    Use use(statement);
    sqlite3_bind_int64(statement, 1, key.id);
    sqlite3_bind_int(statement, 2, index);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? KeyResult::NotFound : Failure(rc);
    if (!CopyName(statement, 0, name, nameCapacity))
        return KeyResult::Failed;
    *type = static_cast<ValueType>(sqlite3_column_int(statement, 1));
    const void *blob = sqlite3_column_blob(statement, 2);
    std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 2));
    if (size > dataCapacity)
        return KeyResult::Failed;
    // SQLite returns a null pointer for an empty blob, which memcpy must not be given even for 0
    // bytes.
    if (size > 0)
        std::memcpy(data, blob, size);
    *dataSize = size;
    return KeyResult::Ok;
}

// Adds the value or, when the key has one of that name, replaces its type and data; the stored
// name keeps its first spelling. A null name means the empty name. If the key's row is gone, the
// foreign key refuses the insert and the result is Failed.
KeyResult KeyStore::SetValue(Key key, const char *name, ValueType type, const void *data, std::size_t size) {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    sqlite3_stmt *statement = Prepare(kSetValue);
    if (!statement)
        return Failure(sqlite3_errcode(db_));
    Use use(statement);
    sqlite3_bind_int64(statement, 1, key.id);
    sqlite3_bind_text(statement, 2, name ? name : "", -1, SQLITE_STATIC);
    sqlite3_bind_int(statement, 3, static_cast<int>(type));
    // A null pointer would bind NULL, which the column refuses.
    static const char kNoBytes = 0;
    sqlite3_bind_blob64(statement, 4, size > 0 ? data : &kNoBytes, size, SQLITE_STATIC);
    int rc = sqlite3_step(statement);
    return rc == SQLITE_DONE ? KeyResult::Ok : Failure(rc);
}

KeyResult KeyStore::DeleteKeyTree(Key parent, const char *path) {
    Key doomed;
    // The walk comes before MayChange, so a missing key answers NotFound and is not counted as a
    // change. An empty path means the parent itself.
    if (KeyResult found = Walk(parent, path, false, &doomed); found != KeyResult::Ok)
        return found;
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    sqlite3_stmt *statement = Prepare(kDeleteKey);
    if (!statement)
        return Failure(sqlite3_errcode(db_));
    Use use(statement);
    sqlite3_bind_int64(statement, 1, doomed.id);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return Failure(rc);
    // sqlite3_changes leaves out rows removed by foreign-key cascades, so a tree of any size
    // counts 1, and a root, which the statement skips, counts 0.
    return sqlite3_changes(db_) == 1 ? KeyResult::Ok : KeyResult::Failed; // a root is never deleted
}

// The count restarts at 0, so 1 fails the very next change; 0 disarms.
void FailKeyStoreChangeAt(long k) {
    g_changes.store(0, std::memory_order_relaxed);
    g_failChangeAt.store(k, std::memory_order_relaxed);
}

// The change that was made to fail is included in the count.
long KeyStoreChangesSinceArmed() { return g_changes.load(std::memory_order_relaxed); }

} // namespace platform
