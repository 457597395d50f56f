/*
 * Drives Ini_ReadFromRegistry and Ini_WriteToRegistry against a key store kept in an SQLite file,
 * and checks both what the object holds and what the store holds afterwards. Store content comes
 * either from Populate(), which goes through KeyStore directly, or from an earlier write by the
 * library. Objects are then compared as lists of lines made by Content(), and the store as lines
 * made by Below() or DumpStore(). The later tests make store changes, allocations, file calls or
 * permissions fail and require the previous store to survive, and the last one lets several
 * processes write at once.
 */
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "failing_calls.h"
#include "ini_fixture.h"
#include "key_store_fixture.h"
#include "platform/files.h"

using platform::Key;
using platform::KeyResult;
using platform::KeyStore;
using platform::ValueType;

namespace {

// The root number also leads the lines of DumpStore(), so the default prefix in Below() has to
// change together with this constant and kTarget.
constexpr int kUser = 1;
const char *const kTarget = "Software\\Setwick\\Test";

// The bytes are stored exactly as given, with no terminator added, so a test can store text that
// lacks one or has a zero in the middle.
struct Value {
    const char *name;
    ValueType type;
    std::string bytes;
};

// Counts the terminator in, as stored strings have it: Text("v") is the two bytes 'v' and zero.
// Expected dump lines need it as well, because the dump shows the stored bytes.
std::string Text(const char *text) { return std::string(text, std::strlen(text) + 1); }

// Stores subkeys of the test key with the given values, as another program would.
void Populate(const std::vector<std::pair<const char *, std::vector<Value>>> &subkeys, int root = kUser,
              const char *targetPath = kTarget) {
    // A failed ASSERT returns from this helper only, not from the test that called it; the test
    // then goes on with a store that is not fully set up.
    KeyStore store;
    ASSERT_EQ(store.OpenForWriting(), KeyResult::Ok);
    Key target;
    ASSERT_EQ(store.CreateKey(root, targetPath, &target), KeyResult::Ok);
    for (const auto &[name, values] : subkeys) {
        Key subkey;
        ASSERT_EQ(store.CreateSubkey(target, name, &subkey), KeyResult::Ok);
        for (const Value &value : values)
            ASSERT_EQ(store.SetValue(subkey, value.name, value.type, value.bytes.data(), value.bytes.size()),
                      KeyResult::Ok);
    }
    ASSERT_EQ(store.Commit(), KeyResult::Ok);
}

// Every section with its items, "section:tag=value", in the object's order.
std::vector<std::string> Content(IniFile ini) {
    // A section without items adds no line, so this list cannot tell an empty section from a
    // missing one; tests that care count the sections or look at the store. An item with an empty
    // tag shows as "General:=default".
    std::vector<std::string> lines;
    for (const std::string &section : SectionNames(ini))
        for (const std::string &item : Items(ini, section.c_str()))
            lines.push_back(section + ":" + item);
    return lines;
}

// The lines of DumpStore() below the test key, without the key's own prefix.
std::vector<std::string> Below(const std::string &prefix = "1\\Software\\Setwick\\Test") {
    // The target key itself becomes the empty string that leads the expected lists. A key below it
    // gives "\Panel", and a value gives "\Panel|Top|1|" followed by its bytes, where 1 is the type
    // number of a string.
    std::vector<std::string> lines;
    for (const std::string &line : DumpStore())
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

// Other tests depend on the shape of this object: two sections and four items. The failing-change
// test counts its steps from them, and the access test expects two sections back.
IniPtr Sample() {
    IniPtr ini = NewIni();
    Ini_PutRawString(ini.get(), "General", "Name", "value one");
    Ini_PutRawString(ini.get(), "General", "", "default");
    Ini_PutInt(ini.get(), "Panel", "Top", 10);
    Ini_PutRawString(ini.get(), "Panel", "Left", "");
    return ini;
}

} // namespace

class RegistryTest : public KeyStoreTest {};

TEST_F(RegistryTest, KeysWithoutStringValuesAddNothing) {
    // With no subkeys this still creates the target key, so the read has to answer 0 and not
    // IniError_NotFound.
    Populate({});
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);

    // Neither a subkey without values nor one holding only other types may leave a section behind.
    // The number and the multi-string are built with an explicit length because a plain literal
    // would end at its first zero byte.
    Populate({{"Empty", {}},
              {"Others",
               {{"n", ValueType::Number, std::string("\x01\0\0\0", 4)},
                {"b", ValueType::Binary, "\x01\x02"},
                {"m", ValueType::MultiString, std::string("a\0b\0\0", 5)}}}});
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
}

TEST_F(RegistryTest, ReadingTakesStringValuesAsRawQuotedItems) {
    // The last two values test the ends of stored text: "Unterminated" has three bytes and no zero
    // and is read whole, while "Cut" has five bytes and is read only up to its zero, as "ab". The
    // number and the binary value are skipped although their subkey becomes a section.
    Populate({{"Mixed",
               {{"Count", ValueType::Number, std::string("\x05\0\0\0", 4)},
                {"Name", ValueType::String, Text("a\\tb")},
                {"", ValueType::String, Text("the default")},
                {"Blob", ValueType::Binary, "xyz"},
                {"Unterminated", ValueType::String, "abc"},
                {"Cut", ValueType::String, std::string("ab\0cd", 5)}}}});
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
    // Values come in enumeration order, stored as they are, escapes and all.
    EXPECT_EQ(Content(ini.get()), (std::vector<std::string>{"Mixed:=the default", "Mixed:Cut=ab", "Mixed:Name=a\\tb",
                                                            "Mixed:Unterminated=abc"}));
    EXPECT_EQ(FindItem(ini.get(), "Mixed", "Name")->quoted, 1);

    // The quoted mark comes from the setting of the object that reads, not from anything in the
    // store: the same stored value is marked 1 above and 0 here.
    IniPtr unquoted = NewIni();
    Ini_SetAddQuotesToStrings(unquoted.get(), 0);
    ASSERT_EQ(Ini_ReadFromRegistry(unquoted.get(), kUser, kTarget), 0);
    EXPECT_EQ(FindItem(unquoted.get(), "Mixed", "Name")->quoted, 0);
}

TEST_F(RegistryTest, SubkeyNamesAreTrimmedAndWrittenBackTrimmed) {
    Populate({{"  Spaced  ", {{" tag ", ValueType::String, Text("v")}}}});
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
    EXPECT_EQ(Content(ini.get()), (std::vector<std::string>{"Spaced:tag=v"}));
    // The write drops the subkey under its old spelling before it stores the trimmed one. If it
    // only added keys, the dump would show both the spaced and the trimmed name.
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    EXPECT_EQ(Below(), (std::vector<std::string>{"", "\\Spaced", "\\Spaced|tag|1|" + Text("v")}));
}

TEST_F(RegistryTest, ReadingAddsToAnExistingSectionThroughTheOrdinaryPut) {
    Populate({{"General", {{"b", ValueType::String, Text("new b")}, {"c", ValueType::String, Text("new c")}}}});
    for (int check : {1, 0}) {
        IniPtr ini = NewIni();
        // With checking on, the stored b replaces the existing item in its place and c goes to the
        // end. With checking off, both are appended, so b=2 stays ahead of b=new b.
        Ini_SetDuplicateChecking(ini.get(), check);
        Ini_PutRawString(ini.get(), "General", "a", "1");
        Ini_PutRawString(ini.get(), "General", "b", "2");
        Ini_PutRawString(ini.get(), "General", "z", "3");
        ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
        if (check)
            EXPECT_EQ(Items(ini.get(), "General"), (std::vector<std::string>{"a=1", "b=new b", "z=3", "c=new c"}));
        else
            EXPECT_EQ(Items(ini.get(), "General"),
                      (std::vector<std::string>{"a=1", "b=2", "z=3", "b=new b", "c=new c"}));
    }
    // A sorting object files the incoming items by tag, so b and c land before the z that was
    // there first.
    IniPtr sorted = NewIni(1);
    Ini_PutRawString(sorted.get(), "General", "z", "3");
    ASSERT_EQ(Ini_ReadFromRegistry(sorted.get(), kUser, kTarget), 0);
    EXPECT_EQ(Items(sorted.get(), "General"), (std::vector<std::string>{"b=new b", "c=new c", "z=3"}));
}

TEST_F(RegistryTest, ArgumentsAreCheckedBeforeTheStoreIsTouched) {
    // The folder named here does not exist, and opening the store for writing would make it. Its
    // absence at the end therefore shows that the refusals came before any work on the store.
    std::string deep = dir_ + "/untouched/registry.sqlite3";
    setenv("SETWICK_REGISTRY", deep.c_str(), 1);
    IniPtr ini = Sample();
    // A write creates a missing key, so IniError_NotFound from a write can only mean that the root
    // number itself was refused.
    for (int root : {-1, 4}) {
        EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), root, kTarget), IniError_NotFound) << root;
        EXPECT_EQ(Ini_WriteToRegistry(ini.get(), root, kTarget), IniError_NotFound) << root;
    }
    EXPECT_EQ(Ini_ReadFromRegistry(nullptr, kUser, kTarget), IniError_NullArgument);
    EXPECT_EQ(Ini_WriteToRegistry(nullptr, kUser, kTarget), IniError_NullArgument);
    // A write with no key below the root would clear the whole root tree.
    for (const char *path : {static_cast<const char *>(nullptr), "", "\\", "\\\\"})
        EXPECT_EQ(Ini_WriteToRegistry(ini.get(), kUser, path), IniError_NullArgument) << (path ? path : "null");
    EXPECT_FALSE(Exists(dir_ + "/untouched"));
}

TEST_F(RegistryTest, ReadingAMissingKeyIsNotFoundAndLeavesTheObject) {
    IniPtr ini = Sample();
    std::vector<std::string> before = Content(ini.get());
    // There is no store file at all yet; a read must report that without creating one.
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), IniError_NotFound);
    EXPECT_FALSE(Exists(path_));
    // Now the store exists but lacks the key. The second read below uses the path that does exist,
    // under another root, since the same path under two roots names two different keys.
    Populate({{"Other", {{"t", ValueType::String, Text("v")}}}}, kUser, "Software\\Elsewhere");
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), IniError_NotFound);
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), 2, "Software\\Elsewhere"), IniError_NotFound);
    EXPECT_EQ(Content(ini.get()), before);
}

TEST_F(RegistryTest, WritingCreatesAMissingKeyAndReadsBack) {
    IniPtr ini = Sample();
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    // Numbers are stored as strings, so Top is the text "10" with type 1, and the empty value of
    // Left is still one byte, its terminator. The values come out in name order, not in the order
    // Sample() put them.
    EXPECT_EQ(Below(), (std::vector<std::string>{"", "\\General", "\\General||1|" + Text("default"),
                                                 "\\General|Name|1|" + Text("value one"), "\\Panel",
                                                 "\\Panel|Left|1|" + Text(""), "\\Panel|Top|1|" + Text("10")}));
    IniPtr back = NewIni();
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), kUser, kTarget), 0);
    EXPECT_EQ(Content(back.get()),
              (std::vector<std::string>{"General:=default", "General:Name=value one", "Panel:Left=", "Panel:Top=10"}));
}

TEST_F(RegistryTest, WhatDoesNotComeBackFromAWriteAndARead) {
    IniPtr ini = NewIni();
    // Checking is off so that "TAG" is added as a second item; with it on, the put would replace
    // the first, as tags match without regard to case.
    Ini_SetDuplicateChecking(ini.get(), 0);
    Ini_PutRawString(ini.get(), "Twice", "tag", "first");
    Ini_PutRawString(ini.get(), "Twice", "TAG", "second");
    Ini_PutRawString(ini.get(), "Deep\\Er", "t", "v");
    Ini_PutRawString(ini.get(), "Gone", "t", "v");
    // Removing the only item leaves the section itself in the object, which is what makes the
    // write create an empty key for it.
    Ini_RemoveItem(ini.get(), "Gone", "t");
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    IniPtr back = NewIni();
    // The read takes the values of the keys directly below the target and goes no deeper. Deep has
    // no values of its own, so neither it nor Deep\Er turns up in the object.
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), kUser, kTarget), 0);
    // Both items of one tag wrote the value the lookup finds; a section with a
    // backslash went one key deeper; a section without items left an empty key.
    EXPECT_EQ(Content(back.get()), (std::vector<std::string>{"Twice:tag=first"}));
    EXPECT_EQ(Below(), (std::vector<std::string>{"", "\\Deep", "\\Deep\\Er", "\\Deep\\Er|t|1|" + Text("v"), "\\Gone",
                                                 "\\Twice", "\\Twice|tag|1|" + Text("first")}));
}

// The key store holds names no text holds under every tokens: an object whose
// separator is ":" stores the tag "a=b", and an object of the default
// tokens reads it back through the ordinary put, copies it too, and only a
// write to text refuses it, naming it.
TEST_F(RegistryTest, NamesTheTextCannotHoldAreReadAndCopiedAndRefusedOnlyByAWriteToText) {
    IniPtr colons = NewIni();
    // Once ":" is the separator, "=" is an ordinary character in a tag, so the put of "a=b" below
    // is accepted.
    ASSERT_EQ(Ini_SetTokens(colons.get(), 0, 0, ":", nullptr), 0);
    ASSERT_EQ(Ini_PutRawString(colons.get(), "Paths", "a=b", "1"), 0);
    ASSERT_EQ(Ini_PutRawString(colons.get(), "Paths", "c", "2"), 0);
    ASSERT_EQ(Ini_WriteToRegistry(colons.get(), kUser, kTarget), 0);

    IniPtr read = NewIni();
    ASSERT_EQ(Ini_ReadFromRegistry(read.get(), kUser, kTarget), 0);
    // The first line is the tag "a=b" with the value "1", not the tag "a" with the value "b=1".
    EXPECT_EQ(Content(read.get()), (std::vector<std::string>{"Paths:a=b=1", "Paths:c=2"}));
    IniPtr copied = NewIni();
    ASSERT_EQ(Ini_CopySection(colons.get(), nullptr, copied.get(), 0), 0);
    EXPECT_EQ(Content(copied.get()), Content(read.get()));

    for (IniFile ini : {read.get(), copied.get()}) {
        const char *section, *tag;
        EXPECT_EQ(Ini_FindUnwritableName(ini, &section, &tag), 1);
        EXPECT_STREQ(section, "Paths");
        EXPECT_STREQ(tag, "a=b");
        EXPECT_EQ(Ini_WriteToFile(ini, scratch_.At("paths.ini").c_str()), IniError_InvalidName);
        // The registry write must still accept the object right after the text write refused it.
        // It stores the same content again, so the second pass of the loop starts from an equal
        // store.
        EXPECT_EQ(Ini_WriteToRegistry(ini, kUser, kTarget), 0);
    }
    EXPECT_FALSE(Exists(scratch_.At("paths.ini")));
}

TEST_F(RegistryTest, WritingReplacesEverySubkeyAndKeepsTheTargetsOwnValues) {
    Populate({{"Panel", {{"Stale", ValueType::String, Text("old")}, {"Top", ValueType::String, Text("1")}}},
              {"Stale Section", {{"x", ValueType::Number, "1234"}}},
              {"Deep", {}}});
    // A second call adds to what the first stored and gives Deep a subkey, so the write has a tree
    // of two levels to clear.
    Populate({{"Deep\\Below", {{"y", ValueType::String, Text("z")}}}});
    {
        KeyStore store;
        ASSERT_EQ(store.OpenForWriting(), KeyResult::Ok);
        Key target;
        ASSERT_EQ(store.OpenKey(kUser, kTarget, &target), KeyResult::Ok);
        // The length 5 counts the terminator of "mine". This value sits on the target key itself,
        // outside the subkeys that a write replaces.
        ASSERT_EQ(store.SetValue(target, "Own", ValueType::String, "mine", 5), KeyResult::Ok);
        ASSERT_EQ(store.Commit(), KeyResult::Ok);
    }
    IniPtr ini = NewIni();
    // The section differs from the stored "Panel" only in case. The old key is removed rather than
    // reused, so the new spelling appears in the dump and "Stale" is gone.
    Ini_PutInt(ini.get(), "panel", "Top", 2);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    EXPECT_EQ(Below(),
              (std::vector<std::string>{"", "|Own|1|" + Text("mine"), "\\panel", "\\panel|Top|1|" + Text("2")}));

    // An object without sections still clears all subkeys, but it leaves the target key and the
    // target's own value.
    IniPtr empty = NewIni();
    ASSERT_EQ(Ini_WriteToRegistry(empty.get(), kUser, kTarget), 0);
    EXPECT_EQ(Below(), (std::vector<std::string>{"", "|Own|1|" + Text("mine")}));
}

TEST_F(RegistryTest, WritingAnEmptyObjectToAMissingKeyCreatesIt) {
    IniPtr empty = NewIni();
    ASSERT_EQ(Ini_WriteToRegistry(empty.get(), kUser, kTarget), 0);
    // The one empty line is the target key, now present without subkeys, which is why the read
    // below answers 0 instead of IniError_NotFound.
    EXPECT_EQ(Below(), (std::vector<std::string>{""}));
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
}

// A section of more than a thousand key levels, deeper than SQLite's cascades
// reach, is cleared by the next write like any other.
TEST_F(RegistryTest, ASectionDeeperThanCascadesReachIsReplacedByTheNextWrite) {
    // The loop makes a path of 1101 nested keys, Deep and 1100 below it. SQLite counts foreign key
    // cascades against its trigger depth, by default 1000, so removing Deep cannot be left to a
    // single cascade.
    std::string deep = "Deep";
    for (int level = 0; level < 1100; ++level)
        deep += "\\k";
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutRawString(ini.get(), deep.c_str(), "t", "v"), 0);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    IniPtr sample = Sample();
    ASSERT_EQ(Ini_WriteToRegistry(sample.get(), kUser, kTarget), 0);
    IniPtr back = NewIni();
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), kUser, kTarget), 0);
    EXPECT_EQ(Content(back.get()),
              (std::vector<std::string>{"General:=default", "General:Name=value one", "Panel:Left=", "Panel:Top=10"}));
}

// A double-byte process stores the name 0x83 0x5C as one key: its second
// byte, the backslash code, belongs to the character.  A single-byte process
// reads that key under the name enumeration gives, and its next write
// clears the key like any other.
TEST_F(RegistryTest, AKeyNamedWithABackslashTrailByteIsReadAndReplacedInSingleByteMode) {
    Populate({{"Plain", {{"p", ValueType::String, Text("1")}}}});
    // Declared outside the block because its id is used in the SQL below, after the store has been
    // closed and the file is opened directly.
    Key target;
    {
        KeyStore store;
        ASSERT_EQ(store.OpenForReading(), KeyResult::Ok);
        ASSERT_EQ(store.OpenKey(kUser, kTarget, &target), KeyResult::Ok);
    }
    sqlite3 *db;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // The cast puts the two raw bytes into a text column, and last_insert_rowid() ties the value
    // to the key inserted just before, so the two statements must stay in this order. The data
    // x'7800' is "x" with its terminator.
    std::string insert =
        "INSERT INTO keys(parent, name) VALUES (" + std::to_string(target.id) +
        ", CAST(x'835C' AS TEXT));"
        "INSERT INTO key_values(owner, name, type, data) VALUES (last_insert_rowid(), 'v', 1, x'7800');";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), kUser, kTarget), 0);
    EXPECT_EQ(Content(ini.get()), (std::vector<std::string>{"Plain:p=1", "\x83\x5C:v=x"}));
    IniPtr sample = Sample();
    // Clearing has to reach the key without splitting its name at the backslash. Taken as a path,
    // the name would point to a key 0x83 that does not exist, and the old key would stay.
    ASSERT_EQ(Ini_WriteToRegistry(sample.get(), kUser, kTarget), 0);
    for (const std::string &line : Below())
        EXPECT_EQ(line.find('\x83'), std::string::npos) << line;
}

TEST_F(RegistryTest, AFailureInTheMiddleOfAWriteLeavesTheStoreAsItWas) {
    Populate({{"Old", {{"keep", ValueType::String, Text("me")}}}, {"Panel", {{"Top", ValueType::String, Text("1")}}}});
    std::vector<std::string> before = DumpStore();
    IniPtr ini = Sample();
    long k = 1;
    // Each round makes the k-th change of the write fail, until a round ends with fewer than k
    // changes and so succeeds. A failed round must leave the store untouched, as the next one
    // starts from it; hence the ASSERT on the dump.
    for (;; ++k) {
        platform::FailKeyStoreChangeAt(k);
        int result = Ini_WriteToRegistry(ini.get(), kUser, kTarget);
        // Read before the seam is disarmed, because the count belongs to the arming above.
        bool reached = platform::KeyStoreChangesSinceArmed() >= k;
        platform::FailKeyStoreChangeAt(0);
        if (!reached) {
            EXPECT_EQ(result, 0);
            break;
        }
        EXPECT_EQ(result, IniError_RegistryUpdateFailed) << "change " << k;
        ASSERT_EQ(DumpStore(), before) << "change " << k;
    }
    // Two deletions, two sections made, four values set, the commit.
    EXPECT_EQ(k, 10);
    // Shows that the successful round did change the store, so the equal dumps before it mean
    // something.
    EXPECT_NE(DumpStore(), before);
}

TEST_F(RegistryTest, RunningOutOfMemoryLeavesNothingHalfDone) {
    Populate({{"A", {{"t", ValueType::String, Text("1")}, {"u", ValueType::Binary, "xx"}}},
              {"B", {{"v", ValueType::String, Text("2")}}}});
    std::vector<std::string> before = DumpStore();
    IniPtr written = Sample();
    ForEachFailingAllocation([&] {
        int result = Ini_WriteToRegistry(written.get(), kUser, kTarget);
        // Only failed writes are compared with the old content; the run that succeeds replaces it,
        // which the check after the loop confirms.
        if (result != 0) {
            EXPECT_EQ(result, IniError_OutOfMemory);
            EXPECT_EQ(DumpStore(), before);
        }
    });
    std::vector<std::string> after = DumpStore();
    EXPECT_NE(after, before);
    ForEachFailingAllocation([&] {
        IniPtr ini = NewIni();
        // Making the object allocates too, so it can be what fails, and then there is nothing to
        // read into.
        if (!ini)
            return;
        int result = Ini_ReadFromRegistry(ini.get(), kUser, kTarget);
        // A read that runs out of memory may already have added some sections, so the content is
        // not compared; the object only has to be consistent.
        EXPECT_TRUE(result == 0 || result == IniError_OutOfMemory) << result;
        ExpectConsistent(ini.get());
    });
}

// The file calls the key store makes before the store is opened (making
// its folders, asking what it may do there) pass the file-call seam as
// every other does: each can fail, and comes out as the store's refusal,
// with nothing made.
TEST_F(RegistryTest, EveryFileCallBeforeTheStoreOpensCanFailIt) {
    const std::string nested = scratch_.At("a/b/registry.sqlite3");
    setenv("SETWICK_REGISTRY", nested.c_str(), 1);
    IniPtr ini = Sample();
    platform::FailureSeam &seam = platform::FileCallSeam();
    std::set<std::string> failed;
    for (int error : {EACCES, EIO}) {
        SCOPED_TRACE(error);
        // The second lambda removes the folders a run made, so that the next run has them to make
        // again and passes the same calls.
        ForEachFailingCall(
            seam, error,
            [&] {
                int written = Ini_WriteToRegistry(ini.get(), kUser, kTarget);
                const char *call = seam.FailedCall();
                // No failed call means that this run got past the last one, and the write must
                // then have succeeded.
                if (!call) {
                    EXPECT_EQ(written, 0);
                    return;
                }
                failed.insert(call);
                // Only EACCES comes out as a denied access. Any other error, here EIO, is reported
                // as a store that could not be opened, for a write too.
                EXPECT_EQ(written, error == EACCES ? IniError_AccessDenied : IniError_FileNotOpenedForReading) << call;
                EXPECT_FALSE(Exists(nested)) << call;
            },
            [&] { std::filesystem::remove_all(scratch_.At("a")); });
    }
    // The names are gathered over all runs and both errors, so this fails if one of the two calls
    // stops passing the seam and also if a new call appears.
    EXPECT_EQ(failed, (std::set<std::string>{"MakeFolder mkdir", "CheckAccess access"}));

    // The store is now made for real, so in the reads below the first file call is the access
    // check. ENOENT from it counts as a missing store and gives IniError_NotFound.
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    for (int error : {EACCES, ENOENT}) {
        SCOPED_TRACE(error);
        IniPtr back = NewIni();
        seam.FailAt(1, error);
        int read = Ini_ReadFromRegistry(back.get(), kUser, kTarget);
        // The name is copied before the seam is disarmed in the next line.
        std::string call = seam.FailedCall() ? seam.FailedCall() : "";
        seam.FailAt(0, 0);
        EXPECT_EQ(call, "CheckAccess access");
        EXPECT_EQ(read, error == EACCES ? IniError_AccessDenied : IniError_NotFound);
        EXPECT_EQ(Ini_NumberOfSections(back.get()), 0);
    }
}

TEST_F(RegistryTest, AccessDeniedWhenTheStoreMayNotBeWritten) {
    IniPtr ini = Sample();
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    std::vector<std::string> before = DumpStore();
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    // The folder is closed as well as the file, since SQLite makes its journal beside the database
    // and the missing store tried below would be created there.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // The superuser is not bound by permission bits, so the checks run without privileges. The
    // number returned tells which step failed, 1 to 4, and 0 means that all held.
    auto outcome = RunUnprivileged([] {
        IniPtr other = NewIni();
        Ini_PutRawString(other.get(), "New", "t", "v");
        if (Ini_WriteToRegistry(other.get(), kUser, kTarget) != IniError_AccessDenied)
            return 1;
        // A user who may only read the store still reads it.
        IniPtr back = NewIni();
        if (Ini_ReadFromRegistry(back.get(), kUser, kTarget) != 0 || Ini_NumberOfSections(back.get()) != 2)
            return 2;
        // Nor may a missing store be made in a folder that may not be written.
        std::string missing = std::string(std::getenv("SETWICK_REGISTRY")) + ".new";
        setenv("SETWICK_REGISTRY", missing.c_str(), 1);
        if (Ini_WriteToRegistry(other.get(), kUser, kTarget) != IniError_AccessDenied)
            return 3;
        return access(missing.c_str(), F_OK) == 0 ? 4 : 0;
    });
    // Restored before the skip and the checks, either of which may leave the test, so that the
    // folder can be cleaned up in any case.
    chmod(dir_.c_str(), 0700);
    SKIP_UNLESS_UNPRIVILEGED(outcome);
    EXPECT_EQ(*outcome, 0);
    EXPECT_EQ(DumpStore(), before);
}

TEST_F(RegistryTest, AccessDeniedWhenTheStoreMayNotBeRead) {
    IniPtr ini = Sample();
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), kUser, kTarget), 0);
    ASSERT_EQ(chmod(path_.c_str(), 0), 0);
    auto outcome = RunUnprivileged([] {
        IniPtr back = NewIni();
        // Packs two answers into one number: the result times 1000 plus the number of sections.
        // The expected value therefore demands both the denial and an object that is still empty.
        return Ini_ReadFromRegistry(back.get(), kUser, kTarget) * 1000 + Ini_NumberOfSections(back.get());
    });
    SKIP_UNLESS_UNPRIVILEGED(outcome);
    EXPECT_EQ(*outcome, IniError_AccessDenied * 1000);
}

TEST_F(RegistryTest, ProcessesWritingAtOnceEachWriteWhole) {
    constexpr int kWriters = 3;
    constexpr int kRounds = 15;
    // Writer w stores section S<w> with items holding its number, every round.
    auto objectOf = [](int writer) {
        // Three sections of four items give twelve values, all equal to the writer's number, so
        // content mixed from two writers shows as differing values.
        IniPtr ini = NewIni();
        for (int s = 0; s < 3; ++s)
            for (int t = 0; t < 4; ++t)
                Ini_PutInt(ini.get(), ("S" + std::to_string(s)).c_str(), ("t" + std::to_string(t)).c_str(), writer);
        return ini;
    };
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = fork();
        if (child == 0) {
            IniPtr ini = objectOf(w);
            int failures = 0;
            for (int round = 0; round < kRounds; ++round)
                failures += Ini_WriteToRegistry(ini.get(), kUser, kTarget) != 0;
            // Leaves the child without running the exit handlers or the test framework it shares
            // with the parent. The status is the number of failed writes, at most 15, so it fits.
            _exit(failures);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    // Meanwhile, and once they are done, every read sees one writer's whole
    // content, never a mixture.
    auto readWhole = [] {
        IniPtr ini = NewIni();
        int result = Ini_ReadFromRegistry(ini.get(), kUser, kTarget);
        if (result == IniError_NotFound)
            return result; // no write has finished yet
        std::vector<std::string> content = Content(ini.get());
        // A partial write would show as fewer than twelve lines. The loop compares each value,
        // from its "=" on, with that of the first line and does not run on an empty list.
        EXPECT_EQ(content.size(), 12u);
        for (const std::string &line : content)
            EXPECT_EQ(line.substr(line.find('=')), content[0].substr(content[0].find('=')));
        return result;
    };
    for (std::size_t running = children.size(); running > 0;) {
        int result = readWhole();
        EXPECT_TRUE(result == 0 || result == IniError_NotFound) << result;
        // WNOHANG keeps the parent reading while writers still run. A finished child is set to 0
        // through the reference, so that it is neither waited for nor counted twice.
        for (pid_t &child : children) {
            int status = -1;
            if (child == 0 || waitpid(child, &status, WNOHANG) != child)
                continue;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
            child = 0;
            --running;
        }
    }
    // With all writers done, IniError_NotFound is no longer acceptable.
    EXPECT_EQ(readWhole(), 0);
    sqlite3 *db;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *check;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    // One line for the target key, and for each of the three sections its key and four values: 1 +
    // 3 * 5 = 16. More lines would mean leftovers of an earlier write.
    EXPECT_EQ(Below().size(), 1u + 3 * 5);
}
