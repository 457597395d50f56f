// A fresh key store for every test, and helpers to look at a store whole and
// (POSIX) to act as a user without privileges.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_store.h"
#include "scratch_directory.h"

#ifdef _WIN32
// The tests' keys live under HKEY_CURRENT_USER\\Software\\Setwick, in a Wine
// prefix or a user's registry made for testing: that tree is removed before
// and after every test.
class KeyStoreTest : public ::testing::Test {
  protected:
    static constexpr const char *kTestTree = "Software\\Setwick";
    void SetUp() override { RemoveTestTree(); }
    void TearDown() override {
        platform::FailKeyStoreChangeAt(0);
        RemoveTestTree();
    }
    static void RemoveTestTree() { RegDeleteTreeA(HKEY_CURRENT_USER, kTestTree); }
};

#else
// Saves an environment variable and puts it back when the test ends.
class SavedVariable {
  public:
    explicit SavedVariable(const char *name) : name_(name) {
        const char *value = std::getenv(name);
        if (value)
            value_ = value;
    }
    ~SavedVariable() {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char *name_;
    std::optional<std::string> value_;
};

class KeyStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(dir_));
        setenv("SETWICK_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override { platform::FailKeyStoreChangeAt(0); }

    bool Exists(const std::string &path) const { return access(path.c_str(), F_OK) == 0; }

    ScratchDirectory scratch_; // removed after the variables are put back
    SavedVariable savedRegistry_{"SETWICK_REGISTRY"};
    SavedVariable savedDataHome_{"XDG_DATA_HOME"};
    SavedVariable savedHome_{"HOME"};
    const std::string &dir_ = scratch_.Path();
    std::string path_ = scratch_.At("registry.sqlite3");
};

#endif

// Every key and value of the store, one line each, in enumeration order:
// "root\path" for a key, "root\path|name|type|bytes" for a value.  Empty when
// the store cannot be read.
inline void DumpKey(platform::KeyStore &store, platform::Key key, const std::string &path,
                    std::vector<std::string> &lines) {
    lines.push_back(path);
    platform::KeyInfo info;
    if (store.QueryInfo(key, &info) != platform::KeyResult::Ok) {
        lines.push_back("<info failed>");
        return;
    }
    std::vector<char> name(info.longestValueName + 1);
    std::vector<unsigned char> data(info.largestValueData + 1);
    for (int i = 0; i < info.valueCount; ++i) {
        platform::ValueType type;
        std::size_t size = 0;
        store.EnumValue(key, i, name.data(), name.size(), &type, data.data(), data.size(), &size);
        lines.push_back(path + "|" + name.data() + "|" + std::to_string(static_cast<int>(type)) + "|" +
                        std::string(reinterpret_cast<char *>(data.data()), size));
    }
    std::vector<char> subkey(info.longestSubkeyName + 1);
    for (int i = 0; i < info.subkeyCount; ++i) {
        platform::Key child;
        store.EnumSubkey(key, i, subkey.data(), subkey.size());
        std::string childPath = path + "\\" + subkey.data();
        if (store.OpenChild(key, subkey.data(), &child) == platform::KeyResult::Ok)
            DumpKey(store, child, childPath, lines);
    }
}

inline std::vector<std::string> DumpStore() {
    platform::KeyStore store;
    std::vector<std::string> lines;
    if (store.OpenForReading() != platform::KeyResult::Ok)
        return lines;
    for (int root = 0; root < platform::KeyStore::kRootCount; ++root) {
        platform::Key key;
        if (store.OpenKey(root, "", &key) == platform::KeyResult::Ok)
            DumpKey(store, key, std::to_string(root), lines);
    }
    return lines;
}

#ifndef _WIN32
// Runs `body` in a child process that holds no privileges: as root, the child
// becomes the user nobody; anyone else keeps their own (unprivileged) rights.
// The result is what `body` returned, or nothing when rights could not be
// dropped.
template <typename Body> std::optional<int> RunUnprivileged(Body body) {
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
        int message[2] = {dropped ? 1 : 0, dropped ? body() : 0};
        ssize_t written = write(channel[1], message, sizeof message);
        _exit(written == sizeof message ? 0 : 1);
    }
    close(channel[1]);
    int message[2] = {0, 0};
    ssize_t got = child > 0 ? read(channel[0], message, sizeof message) : -1;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (got != sizeof message || !message[0])
        return std::nullopt;
    return message[1];
}

#define SKIP_UNLESS_UNPRIVILEGED(result)                                                                               \
    do {                                                                                                               \
        if (!(result))                                                                                                 \
            GTEST_SKIP() << "cannot act as an unprivileged user here (no setuid to nobody)";                           \
    } while (0)
#endif
