#pragma once
// The one way the program reads a file: every loader and the shader sources read their file whole
// through this, then decode from memory. Whatever the file system holds in a content file's place,
// the read ends and says why: only a regular file is read (a FIFO, a socket, a device or a
// directory is refused without waiting on it), exactly the bytes the open file reported and never
// more than a content file may be, into memory that may be refused without ending the program.
// One NUL byte always follows the data, so shader sources can be handed to GL as they are.

#include "core/BulkMemory.h"
#include "core/Console.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Why a read gave no bytes.
enum class FileError : std::uint8_t {
    None,
    CannotOpen,     // missing, no permission, a symbolic link loop, a directory on Windows
    NotRegularFile, // a directory, FIFO, socket or device (also behind a symbolic link)
    TooLarge,       // larger than the limit; nothing was allocated
    OutOfMemory,    // the buffer for its bytes could not be had
    ReadFailed,     // the system reported an error while reading
};

class FileBytes {
public:
    // The largest file read. The largest picture a texture decoder accepts is 16384 x 16384 RGBA,
    // 1 GiB of pixels; no file of ours holds more than that, and a larger one would need more than
    // twice its size in memory while it decodes. A level mesh of this size would hold some fifteen
    // million triangles.
    static constexpr std::uint64_t MaxBytes = std::uint64_t{1} << 30;

    // Reads the whole file, at most `maxBytes` of it. A file that shrinks while it is read gives
    // the bytes it still had, as a file cut short; one that grows gives the size it had when
    // opened. On an error the object holds no bytes.
    FileError Read(const std::string& path, std::uint64_t maxBytes = MaxBytes);

    const char* Data() const { return reinterpret_cast<const char*>(bytes.get()); }
    std::size_t Size() const { return size; }
    std::string_view View() const { return {Data(), size}; }
    // The size the open file reported, also when it was too large to read; 0 when it never opened.
    std::uint64_t SizeOnDisk() const { return sizeOnDisk; }

private:
    BulkMemory::Pointer bytes;
    std::size_t size = 0;
    std::uint64_t sizeOnDisk = 0;
};

// For the loaders: whether a read of `path` gave its bytes, printing why not when it did not. A
// file that cannot be opened or read, or is not a regular file, prints the loader's own
// `unreadable` line with its `arguments`; one too large (`sizeOnDisk` bytes) or without memory
// prints the reader's line for that.
bool ReportRead(FileError error, std::uint64_t sizeOnDisk, const std::string& path,
                ConsoleLine unreadable, std::initializer_list<std::string_view> arguments);
