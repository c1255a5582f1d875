#pragma once
// Shared by the content tests: the build's generated files (support/BuiltContent.h), a fresh folder
// for a test that runs the generator itself, and a file's bytes.

#include "support/BuiltContent.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace contenttest {

// A new empty folder under the system's temporary folder; the caller removes it.
inline std::filesystem::path FreshDirectory(const std::string& tag) {
    static int counter = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("contentgen-" + tag + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace contenttest
