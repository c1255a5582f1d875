#pragma once
// Shared by the content tests: runs the content generator once per test process into a temporary
// directory (removed at exit), the icon files into another, and reads back the bytes it wrote.

#include "contentgen/ContentGenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace contenttest {

inline std::filesystem::path FreshDirectory(const std::string& tag) {
    static int counter = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("contentgen-" + tag + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

struct GeneratedDirectory {
    using Generator = bool (*)(const std::string& directory);
    GeneratedDirectory(Generator generate, const std::string& tag)
        : path(FreshDirectory(tag)), written(generate(path.string())) {}
    std::filesystem::path path;
    bool written;
    ~GeneratedDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The content directory every test of the process reads; generated on first use.
inline const std::filesystem::path& Generated() {
    static const GeneratedDirectory dir(contentgen::GenerateContent, "shared");
    EXPECT_TRUE(dir.written);
    return dir.path;
}

// The icon directory every test of the process reads; generated on first use.
inline const std::filesystem::path& GeneratedIcons() {
    static const GeneratedDirectory dir(contentgen::GenerateIcons, "icons");
    EXPECT_TRUE(dir.written);
    return dir.path;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace contenttest
