#include "core/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#if defined(_WIN32)
#include "core/Utf16.h"

#include <string_view>

namespace {

// Windows' narrow file functions read a path in the system's code page; the engine's paths are
// UTF-8 (core/Utf16.h), so they are opened through the wide ones.
std::wstring WidePath(std::string_view path) {
    const std::u16string units = Utf16FromUtf8(path);
    return std::wstring(units.begin(), units.end());
}

std::FILE* OpenForReading(const std::string& path) {
    return _wfopen(WidePath(path).c_str(), L"rb");
}

std::filesystem::path FileSystemPath(const std::string& path) {
    return std::filesystem::path(WidePath(path));
}

} // namespace
#else
namespace {

std::FILE* OpenForReading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

const std::string& FileSystemPath(const std::string& path) {
    return path;
}

} // namespace
#endif

bool FileBytes::Read(const std::string& path) {
    bytes.reset();
    size = 0;
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        return false;
    }
    // The size is only a hint: one byte more lets a single read see the end of the file, and a
    // file that grows or has no size is read by doubling. It is asked of the file system, not of a
    // seek to the end, which on a directory answers with the largest offset there is.
    std::size_t capacity = 64 * 1024;
    std::error_code sizeError;
    const std::uintmax_t sizeOnDisk = std::filesystem::file_size(FileSystemPath(path), sizeError);
    if (!sizeError) {
        capacity = static_cast<std::size_t>(sizeOnDisk) + 1;
    }
    bytes.reset(new char[capacity]);
    for (;;) {
        size += std::fread(bytes.get() + size, 1, capacity - size, file);
        if (size < capacity) {
            break; // the end of the file or a read error; either way a byte is left for the NUL
        }
        std::unique_ptr<char[]> larger(new char[capacity * 2]);
        std::copy(bytes.get(), bytes.get() + size, larger.get());
        bytes = std::move(larger);
        capacity *= 2;
    }
    bytes[size] = '\0';
    const bool readWell = std::ferror(file) == 0;
    std::fclose(file);
    if (!readWell) {
        bytes.reset();
        size = 0;
    }
    return readWell;
}
