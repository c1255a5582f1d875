#pragma once
// A content file as its loader takes it: how the read went and, when the bytes were had, what the
// file's decoder made of them. Made without GL and without printing, on either thread: by the
// loader itself, or ahead of it while the window opens (ScenePreload). The loader prints what the
// file owes from it, so the lines are the same whoever made it.

#include "assets/DecodeLimits.h"
#include "core/FileBytes.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

template <typename Decoded> struct DecodedFile {
    FileError readError = FileError::None;
    std::uint64_t sizeOnDisk = 0; // as the open file reported it, for the line of a file too large
    Decoded decoded{};            // Decoded::Decode of the bytes; as constructed after a read error

    // Prints why the read gave no bytes (ReportRead) and returns false, or returns true.
    bool Report(const std::string& path, ConsoleLine unreadable,
                std::initializer_list<std::string_view> arguments) const {
        return ReportRead(readError, sizeOnDisk, path, unreadable, arguments);
    }
};

// Reads the file whole and decodes it. A shader source has no decoder: its DecodedFile<FileBytes>
// holds the bytes themselves, with the NUL after them that GL reads up to.
template <typename Decoded>
DecodedFile<Decoded> ReadAndDecode(const std::string& path, const DecodeLimits& limits = {}) {
    DecodedFile<Decoded> file;
    FileBytes bytes;
    file.readError = bytes.Read(path);
    file.sizeOnDisk = bytes.SizeOnDisk();
    if (file.readError == FileError::None) {
        if constexpr (std::is_same_v<Decoded, FileBytes>) {
            file.decoded = std::move(bytes);
        } else {
            file.decoded = Decoded::Decode(bytes.View(), limits);
        }
    }
    return file;
}
