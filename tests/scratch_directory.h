// A fresh directory under the temporary folder for one test's files, removed with all it
// holds when the test ends; and whole-file reading and writing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

inline std::string ReadWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ScratchDirectory {
  public:
    // Made under a random name that nothing held yet, as mkdtemp does, on
    // any system.
    ScratchDirectory() {
        std::random_device random;
        std::error_code error;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto path = std::filesystem::temp_directory_path() / ("setwick_test." + std::to_string(random()));
            if (std::filesystem::create_directory(path, error))
                path_ = path.generic_string();
        }
        EXPECT_FALSE(path_.empty()) << error.message();
    }
    ~ScratchDirectory() {
        std::error_code ignored; // a folder a failed test left locked stays behind; no throw here
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    const std::string &Path() const { return path_; }
    std::string At(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
