// The one file reader, against what a file system can hold in a content file's place: each thing
// that is not a regular file refused without blocking and without allocating, a size limit
// answered before the buffer, exactly the size the open file reported, and memory that cannot be
// had reported rather than thrown.

#include "core/FileBytes.h"

#include "assets/DecodedFile.h"
#include "fixtures/RefusedMemory.h"
#include "support/RecordedConsole.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#define DONT_CRASH_SPECIAL_FILES 1 // FIFOs, sockets and devices to put in a file's place
#endif

// Sparse files of a gigabyte: the browser's file system is memory and would fill them.
#if !defined(__EMSCRIPTEN__) && UINTPTR_MAX > UINT32_MAX
#define DONT_CRASH_SPARSE_FILES 1
#endif

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test's files, removed with everything in it afterwards.
class Scratch {
public:
    Scratch() : root(fs::temp_directory_path() / ("dont-crash-file-bytes-" + TestName())) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A file that reports `bytes` bytes without holding them on disk.
    fs::path Sparse(const std::string& name, std::uintmax_t bytes) const {
        const fs::path path = Write(name, "");
        fs::resize_file(path, bytes);
        return path;
    }

    const fs::path root;

private:
    static std::string TestName() {
        return testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TEST(FileBytes, ReadsARegularFileWholeWithANulAfterIt) {
    const Scratch scratch;
    const std::string bytes("v 1\0x\n", 6);
    for (const std::string& content : {bytes, std::string()}) {
        const fs::path path = scratch.Write("file", content);
        FileBytes file;
        ASSERT_EQ(file.Read(PathText(path)), FileError::None) << content.size() << " bytes";
        EXPECT_EQ(file.View(), content);
        EXPECT_EQ(file.SizeOnDisk(), content.size());
        ASSERT_NE(file.Data(), nullptr);
        EXPECT_EQ(file.Data()[content.size()], '\0');
    }
}

TEST(FileBytes, RefusesWhatIsNotARegularFileWithoutBlockingOrAllocating) {
    const Scratch scratch;
    struct Case {
        std::string name;
        std::function<fs::path()> make; // puts the thing in place, gives the path to read
        FileError expected;
    };
    const fs::path folder = scratch.root / "folder";
    fs::create_directory(folder);
    std::vector<Case> cases = {
        {"missing", [&] { return scratch.root / "missing"; }, FileError::CannotOpen},
#if defined(_WIN32)
        // A directory does not even open as a file here.
        {"directory", [&] { return folder; }, FileError::CannotOpen},
        {"the null device", [] { return fs::path("\\\\.\\NUL"); }, FileError::NotRegularFile},
#else
        {"directory", [&] { return folder; }, FileError::NotRegularFile},
        {"symbolic link to a directory",
         [&] {
             fs::create_directory_symlink(folder, scratch.root / "to-folder");
             return scratch.root / "to-folder";
         },
         FileError::NotRegularFile},
        {"symbolic link loop",
         [&] {
             fs::create_symlink(scratch.root / "loop-b", scratch.root / "loop-a");
             fs::create_symlink(scratch.root / "loop-a", scratch.root / "loop-b");
             return scratch.root / "loop-a";
         },
         FileError::CannotOpen},
#endif
#if defined(DONT_CRASH_SPECIAL_FILES)
        // With no writer, a plain open for reading would wait here for ever.
        {"FIFO",
         [&] {
             const fs::path path = scratch.root / "fifo";
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         FileError::NotRegularFile},
        // A device that never ends: read "until the end" it fills memory.
        {"symbolic link to /dev/zero",
         [&] {
             fs::create_symlink("/dev/zero", scratch.root / "zero");
             return scratch.root / "zero";
         },
         FileError::NotRegularFile},
        {"/dev/null", [] { return fs::path("/dev/null"); }, FileError::NotRegularFile},
        // A socket does not open at all.
        {"socket",
         [&] {
             const fs::path path = scratch.root / "socket";
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string text = path.string();
             EXPECT_LT(text.size(), sizeof address.sun_path);
             text.copy(address.sun_path, sizeof address.sun_path - 1);
             const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
             EXPECT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                       0);
             close(listening); // the socket file stays
             return path;
         },
         FileError::CannotOpen},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make();
        const RefusedMemory counted(SIZE_MAX);
        FileBytes file;
        EXPECT_EQ(file.Read(PathText(path)), c.expected);
        EXPECT_EQ(file.Size(), 0u);
        EXPECT_EQ(file.Data(), nullptr);
        EXPECT_EQ(counted.Asked(), 0u) << "a buffer was asked for";
    }
}

TEST(FileBytes, AFileLargerThanTheLimitIsRefusedBeforeAnythingIsAllocated) {
    const Scratch scratch;
    struct Case {
        std::uint64_t limit;
        std::uintmax_t size; // sparse
        FileError expected;
    };
    std::vector<Case> cases = {
        {16, 16, FileError::None},
        {16, 17, FileError::TooLarge},
        {0, 0, FileError::None},
    };
#if defined(DONT_CRASH_SPARSE_FILES)
    cases.push_back({FileBytes::MaxBytes, FileBytes::MaxBytes + 1, FileError::TooLarge});
    cases.push_back({FileBytes::MaxBytes, std::uintmax_t{30} << 30, FileError::TooLarge});
    cases.push_back({FileBytes::MaxBytes, FileBytes::MaxBytes, FileError::None});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes against a limit of " << c.limit);
        const fs::path path = scratch.Sparse("sparse", c.size);
        const RefusedMemory counted(SIZE_MAX);
        FileBytes file;
        ASSERT_EQ(file.Read(PathText(path), c.limit), c.expected);
        EXPECT_EQ(file.SizeOnDisk(), c.size);
        if (c.expected == FileError::None) {
            ASSERT_EQ(file.Size(), c.size);
            EXPECT_EQ(file.Data()[c.size], '\0');
            EXPECT_EQ(counted.Asked(), 1u);
        } else {
            EXPECT_EQ(file.Data(), nullptr);
            EXPECT_EQ(counted.Asked(), 0u);
        }
    }
}

#if defined(__linux__)
// The kernel's own files stand in for files that change while they are read: what fstat says of
// them and what read gives differ, as they would for a file truncated or appended to meanwhile.
TEST(FileBytes, ReadsExactlyWhatTheOpenFileReportedNeverUntilTheEnd) {
    struct Case {
        std::string path;
        std::string what;
    };
    const Case cases[] = {
        // Says 4096 bytes, gives a handful: a file that shrank is read as cut short.
        {"/sys/devices/system/cpu/online", "shrinks"},
        // Says 0 bytes, gives a line of text: a file that grew is read to the size first seen.
        {"/proc/version", "grows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::error_code missing;
        if (!fs::is_regular_file(c.path, missing)) {
            ADD_FAILURE() << c.path << " is not here to stand in for a file that " << c.what;
            continue;
        }
        std::ifstream stream(c.path, std::ios::binary);
        const std::string whole{std::istreambuf_iterator<char>(stream), {}};
        FileBytes file;
        ASSERT_EQ(file.Read(c.path), FileError::None);
        if (c.what == "shrinks") {
            EXPECT_GT(file.SizeOnDisk(), whole.size());
            EXPECT_EQ(file.View(), whole);
        } else {
            EXPECT_LT(file.SizeOnDisk(), whole.size());
            EXPECT_EQ(file.View(), whole.substr(0, file.SizeOnDisk()));
        }
        EXPECT_EQ(file.Data()[file.Size()], '\0');
    }
}
#endif

TEST(FileBytes, MemoryThatCannotBeHadIsAnErrorNotAnException) {
    const Scratch scratch;
    const fs::path path = scratch.Write("file", "v 1 2 3\n");
    const RefusedMemory refused(0);
    FileBytes file;
    EXPECT_EQ(file.Read(PathText(path)), FileError::OutOfMemory);
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Data(), nullptr);
    EXPECT_EQ(refused.Asked(), 1u);
}

TEST(FileBytes, ALoaderReadSaysWhyInOneLine) {
    const Scratch scratch;
    const std::string good = PathText(scratch.Write("good", "#version 330 core\n"));
    const std::string missing = PathText(scratch.root / "missing");
    struct Case {
        std::string path;
        std::size_t refuseFrom;
        bool read;
        std::vector<PrintedLine> printed;
    };
    std::vector<Case> cases = {
        {good, SIZE_MAX, true, {}},
        {missing, SIZE_MAX, false, {{ConsoleLine::ShaderSourceUnreadable, {missing, "flat"}}}},
        {good, 0, false, {{ConsoleLine::FileOutOfMemory, {good}}}},
    };
#if defined(DONT_CRASH_SPARSE_FILES)
    const std::string huge = PathText(scratch.Sparse("huge", std::uintmax_t{30} << 30));
    cases.push_back({huge,
                     SIZE_MAX,
                     false,
                     {{ConsoleLine::FileTooLarge,
                       {huge, "32212254720", std::to_string(FileBytes::MaxBytes)}}}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RefusedMemory refused(c.refuseFrom);
        const RecordedConsole console;
        const DecodedFile<FileBytes> file = ReadAndDecode<FileBytes>(c.path);
        EXPECT_EQ(file.Report(c.path, ConsoleLine::ShaderSourceUnreadable, {c.path, "flat"}),
                  c.read);
        EXPECT_EQ(console.printed, c.printed);
    }
}

} // namespace
