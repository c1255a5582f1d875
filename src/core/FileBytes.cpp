#include "core/FileBytes.h"

#include <algorithm>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "core/Utf16.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One system read asks for at most this much: Linux moves at most about 2 GiB a call, and
// Windows counts a read's bytes in 32 bits.
constexpr std::size_t ReadChunkBytes = std::size_t{1} << 30;

#if defined(_WIN32)

// The engine's paths are UTF-8 (core/Utf16.h); Windows' narrow file functions would read them in
// the system's code page, so the file is opened through the wide ones.
class SystemFile {
public:
    explicit SystemFile(const std::string& path) {
        const std::u16string units = Utf16FromUtf8(path);
        const std::wstring wide(units.begin(), units.end());
        // Others may go on reading, writing, renaming or deleting it meanwhile, as they may
        // elsewhere; what was opened is what is read.
        handle = CreateFileW(wide.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~SystemFile() {
        if (IsOpen()) {
            CloseHandle(handle);
        }
    }
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

    // A directory does not open without asking for it, so only a file on disk remains to tell
    // from a console, a pipe or another device.
    FileError Size(std::uint64_t& bytes) const {
        if (GetFileType(handle) != FILE_TYPE_DISK) {
            return FileError::NotRegularFile;
        }
        BY_HANDLE_FILE_INFORMATION information;
        if (!GetFileInformationByHandle(handle, &information)) {
            return FileError::ReadFailed;
        }
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return FileError::NotRegularFile;
        }
        bytes = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
        return FileError::None;
    }

    // Up to `count` bytes at the current position: how many came, 0 at the end, -1 on an error.
    std::int64_t ReadSome(std::uint8_t* into, std::size_t count) const {
        DWORD read = 0;
        if (!ReadFile(handle, into, static_cast<DWORD>(count), &read, nullptr)) {
            return -1;
        }
        return read;
    }

private:
    HANDLE handle;
};

#else

class SystemFile {
public:
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer, for ever.
    // Not handed to any program the engine might start, and never a terminal to be controlled by.
    explicit SystemFile(const std::string& path)
        : descriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~SystemFile() {
        if (IsOpen()) {
            close(descriptor);
        }
    }
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool IsOpen() const { return descriptor >= 0; }

    // Asked of the open descriptor, not of the name, so that nothing put in the name's place
    // after the open can change the answer.
    FileError Size(std::uint64_t& bytes) const {
        struct stat status;
        if (fstat(descriptor, &status) != 0) {
            return FileError::ReadFailed;
        }
        if (!S_ISREG(status.st_mode) || status.st_size < 0) {
            return FileError::NotRegularFile;
        }
        bytes = static_cast<std::uint64_t>(status.st_size);
        return FileError::None;
    }

    // Up to `count` bytes at the current position: how many came, 0 at the end, -1 on an error.
    std::int64_t ReadSome(std::uint8_t* into, std::size_t count) const {
        for (;;) {
            const ssize_t read = ::read(descriptor, into, count);
            if (read >= 0 || errno != EINTR) {
                return read;
            }
        }
    }

private:
    int descriptor;
};

#endif

} // namespace

FileError FileBytes::Read(const std::string& path, std::uint64_t maxBytes) {
    bytes.reset();
    size = 0;
    sizeOnDisk = 0;

    const SystemFile file(path);
    if (!file.IsOpen()) {
        return FileError::CannotOpen;
    }
    if (const FileError error = file.Size(sizeOnDisk); error != FileError::None) {
        return error;
    }
    // Refused before anything is allocated, and on a 32-bit system before the size is narrowed.
    if (sizeOnDisk > maxBytes || sizeOnDisk >= SIZE_MAX / 2) {
        return FileError::TooLarge;
    }
    const auto expected = static_cast<std::size_t>(sizeOnDisk);
    bytes.reset(BulkMemory::Allocate(expected + 1));
    if (!bytes) {
        return FileError::OutOfMemory;
    }

    // Exactly the size reported, never "until the end": a file that grows meanwhile (or a device
    // that never ends) cannot make the read go on, and one that shrinks ends it early.
    std::size_t got = 0;
    while (got < expected) {
        const std::int64_t read =
            file.ReadSome(bytes.get() + got, std::min(expected - got, ReadChunkBytes));
        if (read < 0) {
            bytes.reset();
            return FileError::ReadFailed;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes[got] = '\0';
    size = got;
    return FileError::None;
}

bool ReportRead(FileError error, std::uint64_t sizeOnDisk, const std::string& path,
                ConsoleLine unreadable, std::initializer_list<std::string_view> arguments) {
    switch (error) {
    case FileError::None:
        return true;
    case FileError::TooLarge:
        Print(ConsoleLine::FileTooLarge,
              {path, std::to_string(sizeOnDisk), std::to_string(FileBytes::MaxBytes)});
        return false;
    case FileError::OutOfMemory:
        Print(ConsoleLine::FileOutOfMemory, {path});
        return false;
    case FileError::CannotOpen:
    case FileError::NotRegularFile:
    case FileError::ReadFailed:
        break;
    }
    Print(unreadable, arguments);
    return false;
}
