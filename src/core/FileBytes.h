#pragma once
// A whole file in one buffer, read with one pass of the standard file interface: every loader reads
// its file through this once and decodes from memory. The buffer is not zero-filled before the read
// (the level mesh is the largest file the program reads), and one NUL byte always follows the data,
// so shader sources can be handed to GL as they are.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class FileBytes {
public:
    // False when the file cannot be opened or read (a directory opens but does not read); what was
    // read before a read error is dropped.
    bool Read(const std::string& path);

    const char* Data() const { return bytes.get(); }
    std::size_t Size() const { return size; }
    std::string_view View() const { return {bytes.get(), size}; }

private:
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};
