/*
 * Exercises the key store through real files: sessions, key paths, enumeration, deletion, access
 * rights and file layout. A typical test fills the store in a committed writing session, then
 * checks it through a fresh reading session or through DumpStore, which walks the tree from the
 * four roots. The fixture points SETWICK_REGISTRY at a file in a scratch directory, and tests that
 * need another place change the variable before they open a store. Opening comes first, then keys
 * by path or by parent, then values; changes last beyond the session once Commit succeeds. Tests
 * on permissions do their opens in a child process and bring back a number.
 */
#include "platform/key_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "key_store_fixture.h"
#include "multibyte.h"

using platform::Key;
using platform::KeyInfo;
using platform::KeyResult;
using platform::KeyStore;
using platform::ValueType;

namespace {

// Opens a writing session, runs `change` on it and commits.
template <typename Change> void Write(Change change) {
    // A fatal assertion returns from the function it stands in. One that fails inside `change`
    // leaves just the lambda, so the commit below still runs; one that fails here leaves Write,
    // and the calling test goes on.
    KeyStore store;
    ASSERT_EQ(store.OpenForWriting(), KeyResult::Ok);
    change(store);
    ASSERT_EQ(store.Commit(), KeyResult::Ok);
}

// The length counts the terminating NUL, so "data" is stored as 5 bytes. Tests that check sizes or
// dumped bytes rely on this.
void SetString(KeyStore &store, Key key, const char *name, const char *text) {
    ASSERT_EQ(store.SetValue(key, name, ValueType::String, text, std::strlen(text) + 1), KeyResult::Ok);
}

// The loop stops at the first result that is not Ok, whether the end or a failure. Names must
// therefore fit in 63 characters plus the NUL, or the list would end early.
std::vector<std::string> SubkeyNames(KeyStore &store, Key key) {
    std::vector<std::string> names;
    char name[64];
    for (int i = 0; store.EnumSubkey(key, i, name, sizeof name) == KeyResult::Ok; ++i)
        names.emplace_back(name);
    return names;
}

} // namespace

TEST_F(KeyStoreTest, ReadingAMissingStoreFindsOnlyEmptyRootsAndCreatesNothing) {
    // Neither `not` nor `yet` exists, so opening must cope with missing folders as well as a
    // missing file.
    std::string deep = dir_ + "/not/yet/registry.sqlite3";
    setenv("SETWICK_REGISTRY", deep.c_str(), 1);
    KeyStore store;
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key key;
    EXPECT_EQ(store.OpenKey(1, "Software", &key), KeyResult::NotFound);
    // An empty path names the root itself, which can be opened even with no file behind it.
    ASSERT_EQ(store.OpenKey(1, "", &key), KeyResult::Ok);
    KeyInfo info;
    ASSERT_EQ(store.QueryInfo(key, &info), KeyResult::Ok);
    EXPECT_EQ(info.subkeyCount, 0);
    EXPECT_EQ(info.valueCount, 0);
    EXPECT_EQ(store.CreateKey(1, "Software", &key), KeyResult::AccessDenied);
    store.Close();
    // Looking for the topmost folder is enough: had any part of the path been made, `not` would
    // exist.
    EXPECT_FALSE(Exists(dir_ + "/not"));
}

TEST_F(KeyStoreTest, FirstWriteMakesTheFoldersAndTheFile) {
    std::string deep = dir_ + "/not/yet/registry.sqlite3";
    setenv("SETWICK_REGISTRY", deep.c_str(), 1);
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, "Software\\Acme", &key), KeyResult::Ok);
    });
    EXPECT_TRUE(Exists(deep));
    // Creating a path makes the keys on the way too, so Software appears beside Acme. The bare
    // numbers are the roots, present whether or not they hold anything.
    EXPECT_EQ(DumpStore(), (std::vector<std::string>{"0", "1", "1\\Software", "1\\Software\\Acme", "2", "3"}));
    // The file says which layout it has, for the versions to come.
    sqlite3 *db;
    // SQLite opens the file directly here, because the store's own interface does not report the
    // layout number. The read-only flag also keeps SQLite from creating a file.
    ASSERT_EQ(sqlite3_open_v2(deep.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *version;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(version, 0), 1);
    sqlite3_finalize(version);
    sqlite3_close(db);
}

TEST_F(KeyStoreTest, LocationFallsBackToTheDataHomeThenToHome) {
    // The fixture has set this variable, and it would win over both fallbacks. The fixture's saved
    // copies put all three variables back after the test.
    unsetenv("SETWICK_REGISTRY");
    auto writeOnce = [] {
        Write([](KeyStore &store) {
            Key key;
            ASSERT_EQ(store.CreateKey(0, "K", &key), KeyResult::Ok);
        });
    };
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    writeOnce();
    EXPECT_TRUE(Exists(dir_ + "/data/setwick/registry.sqlite3"));

    // A relative data home is no data home at all.
    setenv("XDG_DATA_HOME", "relative", 1);
    writeOnce();
    EXPECT_TRUE(Exists(dir_ + "/home/.local/share/setwick/registry.sqlite3"));
    // This path is relative to the working directory, where a folder would turn up if the relative
    // data home had been used.
    EXPECT_FALSE(Exists("relative"));

    // With all three variables gone there is no place left for the file, and the open reports a
    // failure.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    KeyStore store;
    EXPECT_EQ(store.OpenForWriting(), KeyResult::Failed);
}

TEST_F(KeyStoreTest, TheVariableIsReadAtEachOpen) {
    std::string other = dir_ + "/other.sqlite3";
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, "First", &key), KeyResult::Ok);
    });
    setenv("SETWICK_REGISTRY", other.c_str(), 1);
    KeyStore store;
    // The other file does not exist yet, which reads as an empty store; that is why the key is not
    // found rather than the open failing.
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key key;
    EXPECT_EQ(store.OpenKey(1, "First", &key), KeyResult::NotFound);
    setenv("SETWICK_REGISTRY", path_.c_str(), 1);
    // The same object is opened again without a Close between, and must now show the file the
    // variable names at this moment.
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    EXPECT_EQ(store.OpenKey(1, "First", &key), KeyResult::Ok);
}

TEST_F(KeyStoreTest, KeyPathsIgnoreCaseKeepTheFirstCaseAndSkipEmptyComponents) {
    Write([](KeyStore &store) {
        Key key, again, child;
        ASSERT_EQ(store.CreateKey(1, "Software\\Acme", &key), KeyResult::Ok);
        // The doubled and the trailing backslash both give empty components. With those skipped
        // and case ignored, the path is the one created above, so the existing key comes back with
        // the same id.
        ASSERT_EQ(store.CreateKey(1, "SOFTWARE\\\\acme\\", &again), KeyResult::Ok);
        EXPECT_EQ(again.id, key.id);
        ASSERT_EQ(store.CreateSubkey(key, "Tool", &child), KeyResult::Ok);
        // The lookup runs before the commit: a session sees its own changes.
        ASSERT_EQ(store.OpenKey(1, "software\\ACME\\tOOL", &again), KeyResult::Ok);
        EXPECT_EQ(again.id, child.id);
    });
    EXPECT_EQ(DumpStore(), (std::vector<std::string>{"0", "1", "1\\Software", "1\\Software\\Acme",
                                                     "1\\Software\\Acme\\Tool", "2", "3"}));
}

TEST_F(KeyStoreTest, RootTreesAreSeparate) {
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(3, "Only", &key), KeyResult::Ok);
        // Roots run from 0 to 3, so these try one past each end. A number outside the range is
        // reported as NotFound, and the session can still commit.
        EXPECT_EQ(store.CreateKey(4, "Only", &key), KeyResult::NotFound);
        EXPECT_EQ(store.CreateKey(-1, "Only", &key), KeyResult::NotFound);
    });
    KeyStore store;
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key key;
    for (int root = 0; root < 3; ++root)
        EXPECT_EQ(store.OpenKey(root, "Only", &key), KeyResult::NotFound) << root;
    // The lower-case spelling shows that the key is really there, so the three misses above come
    // from the root and not from the name.
    EXPECT_EQ(store.OpenKey(3, "only", &key), KeyResult::Ok);
}

TEST_F(KeyStoreTest, EnumerationIsByNameIgnoringCase) {
    Write([](KeyStore &store) {
        Key parent, key;
        ASSERT_EQ(store.CreateKey(1, "P", &parent), KeyResult::Ok);
        // The names go in unsorted and are chosen to tell orders apart. Plain byte order would put
        // B1 before _x, and folding to upper case would put _x last. Folded to lower case, "b1"
        // precedes "beta" because '1' is 0x31 and 'e' is 0x65.
        for (const char *name : {"beta", "Alpha", "gamma", "B1", "_x"})
            ASSERT_EQ(store.CreateSubkey(parent, name, &key), KeyResult::Ok);
        // The empty name is a legal value name and sorts before every other.
        for (const char *name : {"zeta", "", "Eta", "a"})
            SetString(store, parent, name, "v");
    });
    KeyStore store;
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key parent;
    ASSERT_EQ(store.OpenKey(1, "P", &parent), KeyResult::Ok);
    // ASCII letters order as lower case: '_' (0x5F) comes before them.
    EXPECT_EQ(SubkeyNames(store, parent), (std::vector<std::string>{"_x", "Alpha", "B1", "beta", "gamma"}));
    char name[8];
    ValueType type;
    unsigned char data[8];
    std::size_t size;
    std::vector<std::string> values;
    for (int i = 0; store.EnumValue(parent, i, name, sizeof name, &type, data, sizeof data, &size) == KeyResult::Ok;
         ++i)
        values.emplace_back(name);
    EXPECT_EQ(values, (std::vector<std::string>{"", "a", "Eta", "zeta"}));
}

TEST_F(KeyStoreTest, InfoReportsCountsAndMaxima) {
    Write([](KeyStore &store) {
        Key key, child;
        ASSERT_EQ(store.CreateKey(1, "K", &key), KeyResult::Ok);
        ASSERT_EQ(store.CreateSubkey(key, "abc", &child), KeyResult::Ok);
        ASSERT_EQ(store.CreateSubkey(key, "abcdefg", &child), KeyResult::Ok);
        // Ten digits and the NUL make 11 bytes, the largest data expected below; the binary value
        // has just 2.
        SetString(store, key, "", "0123456789");
        ASSERT_EQ(store.SetValue(key, "fourteen bytes", ValueType::Binary, "\x01\x02", 2), KeyResult::Ok);
        KeyInfo info;
        ASSERT_EQ(store.QueryInfo(key, &info), KeyResult::Ok);
        EXPECT_EQ(info.subkeyCount, 2);
        // Name lengths leave out the NUL: "abcdefg" counts 7. A caller sizing a buffer from them
        // has to add one, as DumpKey does.
        EXPECT_EQ(info.longestSubkeyName, 7u);
        EXPECT_EQ(info.valueCount, 2);
        EXPECT_EQ(info.longestValueName, 14u);
        EXPECT_EQ(info.largestValueData, 11u);
    });
}

TEST_F(KeyStoreTest, ValuesKeepTypeAndBytesAndReplacingKeepsTheFirstName) {
    // These are the bytes of 42 with the lowest first. 0x2A is also the character '*', which is
    // how the number shows up in the dump.
    const unsigned char number[4] = {0x2A, 0, 0, 0};
    // The array holds 4 + 4 + 1 = 9 bytes: two strings with their NULs, and the literal's own NUL,
    // which ends the list.
    const char multi[] = "one\0two\0";
    Write([&](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(2, "Types", &key), KeyResult::Ok);
        ASSERT_EQ(store.SetValue(key, "Count", ValueType::Number, number, sizeof number), KeyResult::Ok);
        ASSERT_EQ(store.SetValue(key, "List", ValueType::MultiString, multi, sizeof multi), KeyResult::Ok);
        // A null pointer is accepted along with a length of zero, and the value exists with no
        // bytes.
        ASSERT_EQ(store.SetValue(key, "Empty", ValueType::Binary, nullptr, 0), KeyResult::Ok);
        SetString(store, key, "Name", "old");
        // This replaces the data of "Name" and adds no second value. The dump shows the old
        // spelling with the new text.
        SetString(store, key, "NAME", "new");
        SetString(store, key, "", "default");
    });
    // The NULs are appended as separate strings because one inside a literal would cut it short on
    // conversion to std::string. The number between the bars is the value type.
    EXPECT_EQ(DumpStore(),
              (std::vector<std::string>{"0", "1", "2", "2\\Types", "2\\Types||1|default" + std::string(1, '\0'),
                                        "2\\Types|Count|2|*" + std::string(3, '\0'), "2\\Types|Empty|3|",
                                        "2\\Types|List|4|" + std::string(multi, sizeof multi),
                                        "2\\Types|Name|1|new" + std::string(1, '\0'), "3"}));
}

TEST_F(KeyStoreTest, BuffersTooSmallAndIndexesPastTheEndFail) {
    Write([](KeyStore &store) {
        Key key, child;
        ASSERT_EQ(store.CreateKey(1, "K", &key), KeyResult::Ok);
        ASSERT_EQ(store.CreateSubkey(key, "four", &child), KeyResult::Ok);
        SetString(store, key, "name", "data");
    });
    KeyStore store;
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key key;
    ASSERT_EQ(store.OpenKey(1, "K", &key), KeyResult::Ok);
    char name[5];
    unsigned char data[5];
    ValueType type;
    std::size_t size;
    // "four" needs 5 bytes with its NUL, so 4 is one too few. The next call asks for the same
    // index with enough room and gets it: a failed call does not use the entry up.
    EXPECT_EQ(store.EnumSubkey(key, 0, name, 4), KeyResult::Failed);
    EXPECT_EQ(store.EnumSubkey(key, 0, name, 5), KeyResult::Ok);
    // An index past the end gives NotFound, not Failed, so a caller can tell the end of a walk
    // from a buffer that is too small.
    EXPECT_EQ(store.EnumSubkey(key, 1, name, 5), KeyResult::NotFound);
    // The name buffer is one byte short here and the data buffer in the next call, so each limit
    // is tested alone.
    EXPECT_EQ(store.EnumValue(key, 0, name, 4, &type, data, 5, &size), KeyResult::Failed);
    EXPECT_EQ(store.EnumValue(key, 0, name, 5, &type, data, 4, &size), KeyResult::Failed);
    EXPECT_EQ(store.EnumValue(key, 0, name, 5, &type, data, 5, &size), KeyResult::Ok);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(store.EnumValue(key, 1, name, 5, &type, data, 5, &size), KeyResult::NotFound);
}

TEST_F(KeyStoreTest, DeletingAKeyTakesEverythingBelowItAndNeverARoot) {
    Write([](KeyStore &store) {
        Key key;
        // Three keys come from this one path. Deleting B later must take C and its value along,
        // while A\Other stays.
        ASSERT_EQ(store.CreateKey(1, "A\\B\\C", &key), KeyResult::Ok);
        SetString(store, key, "deep", "x");
        ASSERT_EQ(store.CreateKey(1, "A\\Other", &key), KeyResult::Ok);
        ASSERT_EQ(store.CreateKey(1, "Keep", &key), KeyResult::Ok);
    });
    Write([](KeyStore &store) {
        Key a, root;
        ASSERT_EQ(store.OpenKey(1, "a", &a), KeyResult::Ok);
        EXPECT_EQ(store.DeleteChild(a, "b\\C"), KeyResult::NotFound) << "a name is no path";
        EXPECT_EQ(store.DeleteChild(a, "b"), KeyResult::Ok);
        EXPECT_EQ(store.DeleteChild(a, "b"), KeyResult::NotFound);
        ASSERT_EQ(store.OpenKey(1, "", &root), KeyResult::Ok);
        // An empty path opens a root, but an empty name given to DeleteChild must not be taken to
        // mean the root.
        EXPECT_EQ(store.DeleteChild(root, ""), KeyResult::NotFound);
    });
    EXPECT_EQ(DumpStore(), (std::vector<std::string>{"0", "1", "1\\A", "1\\A\\Other", "1\\Keep", "2", "3"}));
}

// SQLite stops cascading deletes nested more than 1,000 levels deep; a tree
// deeper than that must still go.
TEST_F(KeyStoreTest, DeletingATreeDeeperThanCascadesReach) {
    // The loop builds a path of 1,101 components, 4 + 1100 * 2 = 2204 characters long, so the
    // chain below "Deep" is 1,100 keys deep.
    std::string path = "Deep";
    for (int level = 0; level < 1100; ++level)
        path += "\\k";
    Write([&](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, path.c_str(), &key), KeyResult::Ok);
        SetString(store, key, "bottom", "x");
        // A branch near the top makes the tree more than a single chain, so a deletion that
        // followed one child per level would miss it.
        ASSERT_EQ(store.CreateKey(1, "Deep\\k\\Side", &key), KeyResult::Ok);
    });
    Write([](KeyStore &store) {
        Key root;
        ASSERT_EQ(store.OpenKey(1, "", &root), KeyResult::Ok);
        ASSERT_EQ(store.DeleteChild(root, "Deep"), KeyResult::Ok);
    });
    EXPECT_EQ(DumpStore(), (std::vector<std::string>{"0", "1", "2", "3"}));
}

// Walking a key's subkeys or values index by index continues a standing
// query; any other order of indexes, another key, or a change must still
// give exactly what the index names.
TEST_F(KeyStoreTest, EnumerationGivesTheNamedIndexInAnyOrderAndAfterChanges) {
    Write([](KeyStore &store) {
        Key p, q, key;
        ASSERT_EQ(store.CreateKey(1, "P", &p), KeyResult::Ok);
        ASSERT_EQ(store.CreateKey(1, "Q", &q), KeyResult::Ok);
        // The gaps between the letters leave room to insert "b" later.
        for (const char *name : {"a", "c", "e", "g"}) {
            ASSERT_EQ(store.CreateSubkey(p, name, &key), KeyResult::Ok);
            SetString(store, p, name, "v");
        }
        ASSERT_EQ(store.CreateSubkey(q, "only", &key), KeyResult::Ok);
    });
    KeyStore store;
    // A writing session is needed because keys are added and removed between the enumerations
    // below.
    ASSERT_EQ(store.OpenForWriting(), KeyResult::Ok);
    Key p, q;
    ASSERT_EQ(store.OpenKey(1, "P", &p), KeyResult::Ok);
    ASSERT_EQ(store.OpenKey(1, "Q", &q), KeyResult::Ok);
    // Any result other than Ok becomes "-", so the expected lists can show a missing entry in its
    // place.
    auto subkey = [&](Key key, int index) {
        char name[16];
        return store.EnumSubkey(key, index, name, sizeof name) == KeyResult::Ok ? std::string(name) : "-";
    };
    auto value = [&](Key key, int index) {
        char name[16];
        unsigned char data[16];
        ValueType type;
        std::size_t size;
        return store.EnumValue(key, index, name, sizeof name, &type, data, sizeof data, &size) == KeyResult::Ok
                   ? std::string(name)
                   : "-";
    };
    std::vector<std::string> seen;
    // The order takes in a step forward (0, 1), a skip (3), a step back (2), a repeat (2), a
    // restart (0), an index past the end (4), and a valid index after that (1).
    for (int index : {0, 1, 3, 2, 2, 0, 4, 1})
        seen.push_back(subkey(p, index));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "g", "e", "e", "a", "-", "c"}));
    seen.clear();
    // Keys alternate, and so do subkeys and values, so each call comes between two steps of
    // another walk. Q has one subkey and no values, hence "only/-" and then "-/-".
    for (auto [key, index] : {std::pair{p, 0}, {q, 0}, {p, 1}, {q, 1}, {p, 2}})
        seen.push_back(subkey(key, index) + "/" + value(key, index));
    EXPECT_EQ(seen, (std::vector<std::string>{"a/a", "only/-", "c/c", "-/-", "e/e"}));

    // A change before where a walk stands moves every later index.
    EXPECT_EQ(subkey(p, 0), "a");
    EXPECT_EQ(subkey(p, 1), "c");
    EXPECT_EQ(value(p, 0), "a");
    EXPECT_EQ(value(p, 1), "c");
    Key added;
    // Both walks stand at index 1. With "b" added the order is a, b, c, e, g, so index 2 is "c"; a
    // query that simply went on would give "e".
    ASSERT_EQ(store.CreateSubkey(p, "b", &added), KeyResult::Ok);
    SetString(store, p, "b", "v");
    EXPECT_EQ(subkey(p, 2), "c");
    EXPECT_EQ(value(p, 2), "c");
    // Without "a" the subkeys are b, c, e, g and index 3 is "g". Going on from the old order would
    // give "e".
    ASSERT_EQ(store.DeleteChild(p, "a"), KeyResult::Ok);
    EXPECT_EQ(subkey(p, 3), "g");
}

TEST_F(KeyStoreTest, ASessionEndedWithoutCommitLeavesTheStoreAsItWas) {
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, "Kept", &key), KeyResult::Ok);
        SetString(store, key, "v", "1");
    });
    std::vector<std::string> before = DumpStore();
    {
        KeyStore store;
        ASSERT_EQ(store.OpenForWriting(), KeyResult::Ok);
        Key root, key;
        ASSERT_EQ(store.OpenKey(1, "", &root), KeyResult::Ok);
        ASSERT_EQ(store.DeleteChild(root, "Kept"), KeyResult::Ok);
        ASSERT_EQ(store.CreateKey(1, "New", &key), KeyResult::Ok);
        // The injected failure stands for a commit that the file system refuses.
        platform::FailKeyStoreChangeAt(1);
        // The failure is armed after the delete and the create, so those succeed and the commit is
        // what fails. The fixture's TearDown disarms it. The block then ends the session before
        // the store is dumped.
        EXPECT_EQ(store.Commit(), KeyResult::Failed);
    }
    EXPECT_EQ(DumpStore(), before);
}

TEST_F(KeyStoreTest, AReadingSessionChangesNothing) {
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, "K", &key), KeyResult::Ok);
    });
    KeyStore store;
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key key, root;
    ASSERT_EQ(store.OpenKey(1, "K", &key), KeyResult::Ok);
    ASSERT_EQ(store.OpenKey(1, "", &root), KeyResult::Ok);
    // Opening keys works in a reading session, so the refusals from here on concern the changes
    // themselves. Commit is refused as well, even with nothing to write.
    EXPECT_EQ(store.SetValue(key, "v", ValueType::String, "x", 2), KeyResult::AccessDenied);
    EXPECT_EQ(store.CreateSubkey(key, "new", &key), KeyResult::AccessDenied);
    EXPECT_EQ(store.DeleteChild(root, "K"), KeyResult::AccessDenied);
    EXPECT_EQ(store.Commit(), KeyResult::AccessDenied);
}

TEST_F(KeyStoreTest, AFileThatIsNoStoreIsAFailure) {
    // The stream is a temporary, so the text is written out and the file closed before the store
    // opens it.
    std::ofstream(path_) << "not a database, just some text that is long enough to be looked at";
    KeyStore store;
    EXPECT_EQ(store.OpenForReading(), KeyResult::Failed);
    EXPECT_EQ(store.OpenForWriting(), KeyResult::Failed);

    // A store from a later layout is left alone.
    std::remove(path_.c_str());
    // SQLite makes a valid database here with a layout number of 99, where the store writes 1.
    // Both kinds of open must refuse it, though the file itself is sound.
    sqlite3 *db;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(store.OpenForReading(), KeyResult::Failed);
    EXPECT_EQ(store.OpenForWriting(), KeyResult::Failed);
}

TEST_F(KeyStoreTest, AnEmptyFileReadsAsAnEmptyStore) {
    // Braces matter: with parentheses this statement would declare a stream named path_ and create
    // no file. As written, a temporary stream leaves a file of zero bytes.
    std::ofstream{path_};
    KeyStore store;
    ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
    Key key;
    EXPECT_EQ(store.OpenKey(0, "Any", &key), KeyResult::NotFound);
}

TEST_F(KeyStoreTest, AReadOnlyStoreCanBeReadButNotWritten) {
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, "K", &key), KeyResult::Ok);
        SetString(store, key, "v", "1");
    });
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    // The folder loses its write permission too, since SQLite puts its journal beside the
    // database. Mode 0555 still lets every user list and enter it.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // The body runs in a forked child, where a failed expectation would not reach the parent's
    // test result. It returns a code instead: 1 when reading failed, 2 when writing was not
    // denied, 0 when both went as they should.
    auto outcome = RunUnprivileged([] {
        KeyStore store;
        Key key;
        KeyInfo info;
        if (store.OpenForReading() != KeyResult::Ok || store.OpenKey(1, "K", &key) != KeyResult::Ok ||
            store.QueryInfo(key, &info) != KeyResult::Ok || info.valueCount != 1)
            return 1;
        return store.OpenForWriting() == KeyResult::AccessDenied ? 0 : 2;
    });
    // The rights come back before the skip or the check, either of which may end the test, so that
    // the scratch directory can be cleared.
    chmod(dir_.c_str(), 0700);
    // This must stand before `outcome` is dereferenced, as it is empty when the child could not
    // drop its rights.
    SKIP_UNLESS_UNPRIVILEGED(outcome);
    EXPECT_EQ(*outcome, 0);
}

TEST_F(KeyStoreTest, AStoreInAFolderThatMayNotBeEnteredIsDenied) {
    std::string locked = dir_ + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
    std::string inside = locked + "/registry.sqlite3";
    setenv("SETWICK_REGISTRY", inside.c_str(), 1);
    // The store is made while the folder is still open. It does exist, then, and the later denial
    // must not be mistaken for a missing store, which would read as empty.
    Write([](KeyStore &store) {
        Key key;
        ASSERT_EQ(store.CreateKey(1, "K", &key), KeyResult::Ok);
    });
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    auto outcome = RunUnprivileged([] {
        KeyStore store;
        // Both results travel in one number, reading in the tens and writing in the units. If both
        // are the denied code d, the sum is d * 10 + d = d * 11, the value expected below.
        return static_cast<int>(store.OpenForReading()) * 10 + static_cast<int>(store.OpenForWriting());
    });
    chmod(locked.c_str(), 0700);
    SKIP_UNLESS_UNPRIVILEGED(outcome);
    EXPECT_EQ(*outcome, static_cast<int>(KeyResult::AccessDenied) * 11);
}

// The double-byte tests share the fixture; their suite name picks them out
// for the code page 932 run.
class MultiByteKeyStore : public KeyStoreTest {};

TEST_F(MultiByteKeyStore, ABackslashTrailByteBelongsToTheName) {
    REQUIRE_CODEPAGE_932();
    // 0x83 0x5C is one double-byte character whose second byte is the backslash code.
    const char name[] = "\x83\x5C\\Sub";
    Write([&](KeyStore &store) {
        Key key;
        // The path holds two 0x5C bytes in a row. The first completes the double-byte character
        // and the second separates the keys. Splitting at both would give a key named by the lone
        // byte 0x83, with Sub below it.
        ASSERT_EQ(store.CreateKey(1, name, &key), KeyResult::Ok);
    });
    EXPECT_EQ(DumpStore(), (std::vector<std::string>{"0", "1", "1\\\x83\x5C", "1\\\x83\x5C\\Sub", "2", "3"}));
}
