#include "platform/key_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/files.h"

namespace setwick::detail::platform {

namespace {

constexpr int kSchemaVersion = 1;
// Long enough for another process's write to finish, short enough that a
// stuck one does not freeze the caller for good.
constexpr int kBusyTimeoutMs = 5000;

// The layout of a store of version kSchemaVersion.  Keys form one table of
// parent links; the roots are the rows 1 to 4 without a parent.  Deleting a
// key takes its values with it (a foreign-key cascade).  Only keys without
// subkeys are deleted (DeleteChild), since SQLite stops cascades nested
// deeper than 1,000 levels.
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
                                "  PRIMARY KEY(owner, name)) WITHOUT ROWID;";

FailureSeam g_changes;

KeyResult FromErrno(int error) {
    return (error == EACCES || error == EPERM || error == EROFS) ? KeyResult::AccessDenied : KeyResult::Failed;
}

bool NonEmpty(const char *text) { return text && *text; }

// The store's file name into `path`; false when it cannot be formed.
bool StorePath(char *path, std::size_t capacity) {
    const char *explicitPath = std::getenv("SETWICK_REGISTRY");
    if (NonEmpty(explicitPath)) {
        int length = std::snprintf(path, capacity, "%s", explicitPath);
        return static_cast<std::size_t>(length) < capacity;
    }
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    const char *suffix = "/setwick/registry.sqlite3";
    const char *middle = "";
    if (!NonEmpty(dataHome) || dataHome[0] != '/') {
        dataHome = std::getenv("HOME");
        middle = "/.local/share";
        if (!NonEmpty(dataHome))
            return false;
    }
    int length = std::snprintf(path, capacity, "%s%s%s", dataHome, middle, suffix);
    return length > 0 && static_cast<std::size_t>(length) < capacity;
}

// Nothing is under the name: the errno of a look-up that found nothing.
bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

// Makes every folder above the file `path`, like mkdir -p.
KeyResult MakeFolders(char *path) {
    for (char *slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        int error = platform::MakeFolder(path, 0777);
        *slash = '/';
        if (error != 0 && error != EEXIST)
            return FromErrno(error);
    }
    return KeyResult::Ok;
}

// Whether the folder holding `path` lets us make the rollback journal beside
// it: 0, or an errno.
int FolderWritable(const char *path) {
    char folder[PATH_MAX];
    if (int error = platform::DirectoryPath(path, folder, sizeof folder))
        return error;
    return platform::CheckAccess(folder, W_OK);
}

// The length of the first component of `path` (up to a backslash that is not
// the trail byte of a double-byte character, or the end).
std::size_t ComponentLength(const char *path) {
    std::size_t i = 0;
    while (path[i] && path[i] != '\\') {
        if (platform::IsLeadByte(static_cast<unsigned char>(path[i])) && path[i + 1])
            ++i;
        ++i;
    }
    return i;
}

} // namespace

// One run of a cached statement, its first parameter bound to a key.  The
// statement is reset when the run is over, so that none is left pending and
// no binding outlives the caller's texts.
class StoreQuery {
  public:
    StoreQuery(sqlite3 *db, sqlite3_stmt *statement, std::int64_t key) : db_(db), statement_(statement) {
        if (statement_)
            sqlite3_bind_int64(statement_, 1, key);
    }
    ~StoreQuery() {
        if (statement_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    StoreQuery(const StoreQuery &) = delete;
    StoreQuery &operator=(const StoreQuery &) = delete;

    void Bind(int parameter, const char *text, int length) {
        if (statement_)
            sqlite3_bind_text(statement_, parameter, text, length, SQLITE_STATIC);
    }
    void Bind(int parameter, int number) {
        if (statement_)
            sqlite3_bind_int(statement_, parameter, number);
    }
    void Bind(int parameter, const void *bytes, std::size_t size) {
        // A null pointer would bind NULL, which the columns refuse.
        static const char kNoBytes = 0;
        if (statement_)
            sqlite3_bind_blob64(statement_, parameter, size > 0 ? bytes : &kNoBytes, size, SQLITE_STATIC);
    }
    // SQLite's result code: SQLITE_ROW, SQLITE_DONE or the failure (also that
    // of preparing the statement).
    int Step() { return statement_ ? sqlite3_step(statement_) : (db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE); }
    sqlite3_stmt *Row() const { return statement_; }

  private:
    sqlite3 *db_;
    sqlite3_stmt *statement_;
};

sqlite3_stmt *KeyStore::Prepare(Statement which) {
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
        "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT -1 OFFSET ?2",
        "SELECT name, type, data FROM key_values WHERE owner = ?1 ORDER BY name LIMIT -1 OFFSET ?2",
        "INSERT INTO key_values(owner, name, type, data) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(owner, name) DO UPDATE SET type = excluded.type, data = excluded.data",
        "WITH RECURSIVE tree(id, depth) AS (SELECT ?1, 0"
        "  UNION ALL SELECT keys.id, tree.depth + 1 FROM keys JOIN tree ON keys.parent = tree.id)"
        " SELECT id FROM tree ORDER BY depth DESC",
        "DELETE FROM keys WHERE id = ?1 AND parent IS NOT NULL AND NOT EXISTS (SELECT 1 FROM keys WHERE parent = ?1)",
    };
    if (db_ && !statements_[which] &&
        sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &statements_[which], nullptr) != SQLITE_OK)
        statements_[which] = nullptr;
    return statements_[which];
}

StoreQuery KeyStore::Start(Statement which, std::int64_t key) { return StoreQuery(db_, Prepare(which), key); }

KeyResult KeyStore::Failure(int code) const {
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return KeyResult::AccessDenied;
    case SQLITE_CANTOPEN: return db_ ? FromErrno(sqlite3_system_errno(db_)) : KeyResult::Failed;
    default: return KeyResult::Failed;
    }
}

KeyResult KeyStore::Fetched(int code) const {
    if (code == SQLITE_ROW)
        return KeyResult::Ok;
    return code == SQLITE_DONE ? KeyResult::NotFound : Failure(code);
}

KeyResult KeyStore::Done(int code) const { return code == SQLITE_DONE ? KeyResult::Ok : Failure(code); }

KeyResult KeyStore::Exec(const char *sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? KeyResult::Ok : Failure(rc);
}

KeyResult KeyStore::OpenForReading() { return Open(false); }
KeyResult KeyStore::OpenForWriting() { return Open(true); }

namespace {

// Checks what the file system lets us do before SQLite tries it, because
// SQLite reports most refusals as "cannot open".  Writing makes the folders.
// A missing store that is only to be read is NotFound.
KeyResult PrepareFile(char *path, bool forWriting) {
    if (forWriting) {
        if (KeyResult made = MakeFolders(path); made != KeyResult::Ok)
            return made;
        // A store that is there must be writable; one that is not is made.
        if (int error = platform::CheckAccess(path, W_OK); error != 0 && !NothingThere(error))
            return FromErrno(error);
        int error = FolderWritable(path);
        return error == 0 ? KeyResult::Ok : FromErrno(error);
    }
    int error = platform::CheckAccess(path, R_OK);
    if (NothingThere(error))
        return KeyResult::NotFound;
    return error == 0 ? KeyResult::Ok : FromErrno(error);
}

} // namespace

KeyResult KeyStore::Open(bool forWriting) {
    Close();
    char path[PATH_MAX];
    if (!StorePath(path, sizeof path))
        return KeyResult::Failed;
    KeyResult result = PrepareFile(path, forWriting);
    if (result == KeyResult::NotFound) {
        empty_ = true; // reading what does not exist: nothing to make
        return KeyResult::Ok;
    }
    if (result == KeyResult::Ok)
        result = Connect(path, forWriting);
    if (result == KeyResult::Ok)
        result = Begin(forWriting);
    if (result != KeyResult::Ok) {
        Close();
        return result;
    }
    writing_ = forWriting;
    return KeyResult::Ok;
}

KeyResult KeyStore::Connect(const char *path, bool forWriting) {
    // Read-write where the file allows it, even for reading, so that a reader
    // can roll back the journal that a crashed writer left behind; SQLite
    // falls back to read-only by itself when the file is write-protected.
    int flags = SQLITE_OPEN_READWRITE | (forWriting ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path, &db_, flags, nullptr);
    if (rc != SQLITE_OK)
        return Failure(rc);
    if (forWriting && sqlite3_db_readonly(db_, "main") == 1)
        return KeyResult::AccessDenied;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return Exec("PRAGMA foreign_keys = ON"); // has no effect inside a transaction
}

// Starts the session's transaction: a writer takes the write lock at once, so
// that two writers never wait on each other's read locks.  A writer gives a
// new file its tables.
KeyResult KeyStore::Begin(bool forWriting) {
    KeyResult result = Exec(forWriting ? "BEGIN IMMEDIATE" : "BEGIN");
    if (result != KeyResult::Ok)
        return result;
    StoreQuery query = Start(kUserVersion, 0);
    if (KeyResult fetched = Fetched(query.Step()); fetched != KeyResult::Ok)
        return fetched == KeyResult::NotFound ? KeyResult::Failed : fetched;
    int version = sqlite3_column_int(query.Row(), 0);
    if (version == 0 && forWriting) {
        char setVersion[40];
        std::snprintf(setVersion, sizeof setVersion, "PRAGMA user_version = %d", kSchemaVersion);
        KeyResult made = Exec(kSchema);
        return made == KeyResult::Ok ? Exec(setVersion) : made;
    }
    if (version == 0)
        empty_ = true;
    return (version == 0 || version == kSchemaVersion) ? KeyResult::Ok : KeyResult::Failed;
}

KeyResult KeyStore::MayChange() {
    if (!writing_)
        return KeyResult::AccessDenied;
    StopEnumerations(); // a standing enumeration could miss the change
    return g_changes.Pass() != 0 ? KeyResult::Failed : KeyResult::Ok;
}

KeyResult KeyStore::Commit() {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    KeyResult result = Exec("COMMIT");
    if (result == KeyResult::Ok)
        writing_ = false;
    return result;
}

void KeyStore::Close() {
    StopEnumerations();
    for (sqlite3_stmt *&statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (db_) {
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
    return Walk(Key{root + 1}, path, false, key);
}

KeyResult KeyStore::OpenSubkey(Key parent, const char *path, Key *key) { return Walk(parent, path, false, key); }

KeyResult KeyStore::OpenChild(Key parent, const char *name, Key *child) {
    if (empty_)
        return KeyResult::NotFound;
    return db_ ? FindChild(parent, name, std::strlen(name), child) : KeyResult::Failed;
}

KeyResult KeyStore::CreateKey(int root, const char *path, Key *key) {
    if (root < 0 || root >= kRootCount)
        return KeyResult::NotFound;
    return Walk(Key{root + 1}, path, true, key);
}

KeyResult KeyStore::CreateSubkey(Key parent, const char *path, Key *key) { return Walk(parent, path, true, key); }

KeyResult KeyStore::Walk(Key from, const char *path, bool create, Key *key) {
    if (!db_ && !empty_)
        return KeyResult::Failed;
    Key current = from;
    for (const char *rest = path ? path : ""; *rest;) {
        std::size_t length = ComponentLength(rest);
        if (length > 0) {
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

KeyResult KeyStore::FindChild(Key parent, const char *name, std::size_t length, Key *child) {
    StoreQuery query = Start(kFindChild, parent.id);
    query.Bind(2, name, static_cast<int>(length));
    KeyResult found = Fetched(query.Step());
    if (found == KeyResult::Ok)
        child->id = sqlite3_column_int64(query.Row(), 0);
    return found;
}

KeyResult KeyStore::MakeChild(Key parent, const char *name, std::size_t length, Key *child) {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    StoreQuery query = Start(kMakeChild, parent.id);
    query.Bind(2, name, static_cast<int>(length));
    KeyResult made = Done(query.Step());
    if (made == KeyResult::Ok)
        child->id = sqlite3_last_insert_rowid(db_);
    return made;
}

KeyResult KeyStore::QueryInfo(Key key, KeyInfo *info) {
    *info = KeyInfo{};
    if (empty_)
        return KeyResult::Ok; // only the roots exist, and they are empty
    StoreQuery query = Start(kInfo, key.id);
    if (KeyResult fetched = Fetched(query.Step()); fetched != KeyResult::Ok)
        return fetched == KeyResult::NotFound ? KeyResult::Failed : fetched;
    sqlite3_stmt *row = query.Row();
    if (sqlite3_column_int(row, 0) == 0)
        return KeyResult::NotFound; // deleted while open
    info->subkeyCount = sqlite3_column_int(row, 1);
    info->longestSubkeyName = static_cast<std::size_t>(sqlite3_column_int64(row, 2));
    info->valueCount = sqlite3_column_int(row, 3);
    info->longestValueName = static_cast<std::size_t>(sqlite3_column_int64(row, 4));
    info->largestValueData = static_cast<std::size_t>(sqlite3_column_int64(row, 5));
    return KeyResult::Ok;
}

namespace {

// Copies column `column` of the current row into `name` with its terminator;
// false when it does not fit.
bool CopyName(sqlite3_stmt *row, int column, char *name, std::size_t capacity) {
    const unsigned char *text = sqlite3_column_text(row, column);
    std::size_t length = static_cast<std::size_t>(sqlite3_column_bytes(row, column));
    if (!text || length >= capacity)
        return false;
    std::memcpy(name, text, length);
    name[length] = '\0';
    return true;
}

} // namespace

// Brings an enumeration of `key` to its `index`-th row: on from where it
// stands when that is the row before, else from the start.  SQLite's code:
// SQLITE_ROW with the row in the statement, SQLITE_DONE past the end, or the
// failure.
int KeyStore::StepEnumeration(Enumeration &enumeration, Key key, int index) {
    sqlite3_stmt *statement = Prepare(enumeration.statement);
    if (!statement)
        return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
    if (enumeration.next != index || enumeration.key != key.id) {
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, key.id);
        sqlite3_bind_int(statement, 2, index);
        enumeration.key = key.id;
    }
    int code = sqlite3_step(statement);
    enumeration.next = code == SQLITE_ROW ? index + 1 : -1;
    if (code != SQLITE_ROW)
        sqlite3_reset(statement);
    return code;
}

void KeyStore::StopEnumerations() {
    for (Enumeration *enumeration : {&subkeys_, &values_}) {
        if (enumeration->next >= 0)
            sqlite3_reset(statements_[enumeration->statement]);
        enumeration->next = -1;
    }
}

KeyResult KeyStore::EnumSubkey(Key key, int index, char *name, std::size_t capacity) {
    if (empty_ || index < 0)
        return KeyResult::NotFound;
    if (KeyResult fetched = Fetched(StepEnumeration(subkeys_, key, index)); fetched != KeyResult::Ok)
        return fetched;
    return CopyName(statements_[kEnumSubkey], 0, name, capacity) ? KeyResult::Ok : KeyResult::Failed;
}

KeyResult KeyStore::EnumValue(Key key, int index, char *name, std::size_t nameCapacity, ValueType *type,
                              unsigned char *data, std::size_t dataCapacity, std::size_t *dataSize) {
    if (empty_ || index < 0)
        return KeyResult::NotFound;
    if (KeyResult fetched = Fetched(StepEnumeration(values_, key, index)); fetched != KeyResult::Ok)
        return fetched;
    sqlite3_stmt *row = statements_[kEnumValue];
    std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(row, 2));
    if (!CopyName(row, 0, name, nameCapacity) || size > dataCapacity)
        return KeyResult::Failed;
    *type = static_cast<ValueType>(sqlite3_column_int(row, 1));
    if (size > 0)
        std::memcpy(data, sqlite3_column_blob(row, 2), size);
    *dataSize = size;
    return KeyResult::Ok;
}

KeyResult KeyStore::SetValue(Key key, const char *name, ValueType type, const void *data, std::size_t size) {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    StoreQuery query = Start(kSetValue, key.id);
    query.Bind(2, name ? name : "", -1);
    query.Bind(3, static_cast<int>(type));
    query.Bind(4, data, size);
    return Done(query.Step());
}

KeyResult KeyStore::DeleteChild(Key parent, const char *name) {
    Key doomed;
    if (KeyResult found = OpenChild(parent, name, &doomed); found != KeyResult::Ok)
        return found;
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    // A key without subkeys, the usual case, goes in one step.  Any other
    // tree goes from its deepest keys up, each key once its subkeys are gone,
    // so that no depth of the tree meets the limit on nested cascades.  The
    // rows are sorted, and so all found, before the first one comes out.
    if (KeyResult deleted = DeleteLeaf(doomed); deleted != KeyResult::NotFound)
        return deleted;
    StoreQuery tree = Start(kTreeDeepestFirst, doomed.id);
    int code;
    while ((code = tree.Step()) == SQLITE_ROW)
        if (KeyResult deleted = DeleteLeaf(Key{sqlite3_column_int64(tree.Row(), 0)}); deleted != KeyResult::Ok)
            return deleted == KeyResult::NotFound ? KeyResult::Failed : deleted;
    return Done(code);
}

KeyResult KeyStore::DeleteLeaf(Key key) {
    StoreQuery deletion = Start(kDeleteLeaf, key.id);
    if (KeyResult deleted = Done(deletion.Step()); deleted != KeyResult::Ok)
        return deleted;
    return sqlite3_changes(db_) == 1 ? KeyResult::Ok : KeyResult::NotFound;
}

FailureSeam &KeyStoreChangeSeam() { return g_changes; }

} // namespace setwick::detail::platform
