// What Windows reads from the program's file, through the calls Explorer makes: the version of its
// Properties page, and the icon it shows for the file, which must be the generated icon picture
// for picture. Built into the Windows unit tests only; they run under Wine.

#include "assets/PngImage.h"
#include "contentgen/Image.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Set by tests/CMakeLists.txt: the program the build made, the icon file it was given and the
// project's version and summary.
const std::wstring Program = [] {
    const std::string path = DONT_CRASH_EXE;
    return std::wstring(path.begin(), path.end());
}();

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text != L'\0'; ++text) {
        out.push_back(static_cast<char>(*text)); // the values read here are ASCII
    }
    return out;
}

TEST(ExecutableResources, VersionShowsTheProductAndTheProjectVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(Program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << DONT_CRASH_EXE;
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(Program.c_str(), 0, size, block.data()));

    // The numbers: major.minor.patch.0 of the project's version, for a program.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(DONT_CRASH_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The texts, in the language and code page the file names for them, as Explorer looks them up.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &length));
    ASSERT_GE(length, sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0409); // US English
    EXPECT_EQ(translations[0].codePage, 1200);   // UTF-16
    wchar_t prefix[64];
    std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].language,
                  translations[0].codePage);

    const struct {
        const wchar_t* name;
        std::string value;
    } texts[] = {
        {L"ProductName", "dont crash"},          {L"ProductVersion", DONT_CRASH_VERSION},
        {L"FileVersion", DONT_CRASH_VERSION},    {L"FileDescription", DONT_CRASH_DESCRIPTION},
        {L"OriginalFilename", "dont-crash.exe"},
    };
    for (const auto& text : texts) {
        wchar_t* value = nullptr;
        const std::wstring query = prefix + std::wstring(text.name);
        ASSERT_TRUE(
            VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << Narrow(text.name) << " is missing";
        EXPECT_EQ(Narrow(value), text.value) << Narrow(text.name);
        std::printf("%s: %s\n", Narrow(text.name).c_str(), Narrow(value).c_str());
    }
}

// The icon group as the resource compiler stores it (GRPICONDIR): the icon file's header and its
// entries, each with the number of an icon resource where the file has the picture's offset.
#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(ExecutableResources, IconIsTheGeneratedIconPictureForPicture) {
    const std::string ico = ReadFile(DONT_CRASH_ICON_FILE);
    ASSERT_GE(ico.size(), contentgen::IcoFormat::HeaderSize);
    const auto count = static_cast<std::uint8_t>(ico[4]) | static_cast<std::uint8_t>(ico[5]) << 8;

    HMODULE module = LoadLibraryExW(Program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot open " << DONT_CRASH_EXE;
    // One icon group, named as GLFW looks for the window's icon.
    std::vector<std::wstring> groups;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(
                IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                     : name);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_EQ(groups, std::vector<std::wstring>{L"GLFW_ICON"});

    HRSRC found = FindResourceW(module, L"GLFW_ICON", MAKEINTRESOURCEW(14));
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    ASSERT_EQ(SizeofResource(module, found), 6 + count * sizeof(GroupEntry));
    EXPECT_EQ(std::memcmp(group, ico.data(), 6), 0) << "the group's header is the file's";
    for (int i = 0; i < count; ++i) {
        GroupEntry entry;
        std::memcpy(&entry, group + 6 + i * sizeof(GroupEntry), sizeof entry);
        const std::size_t fileEntry =
            contentgen::IcoFormat::HeaderSize + i * contentgen::IcoFormat::EntrySize;
        EXPECT_EQ(std::memcmp(&entry, ico.data() + fileEntry, 12), 0) << "entry " << i;
        std::uint32_t offset = 0;
        std::memcpy(&offset, ico.data() + fileEntry + 12, 4);
        HRSRC picture = FindResourceW(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
        ASSERT_NE(picture, nullptr) << "entry " << i;
        ASSERT_EQ(SizeofResource(module, picture), entry.bytes);
        const void* bytes = LockResource(LoadResource(module, picture));
        EXPECT_EQ(std::memcmp(bytes, ico.data() + offset, entry.bytes), 0)
            << "the picture of entry " << i << " is not the icon file's";
    }
    FreeLibrary(module);
}

TEST(ExecutableResources, ExplorerDrawsTheGeneratedPicture) {
    // What the shell asks for a file's icon: how many the file has, then the first at the large
    // size, which must be the 32-pixel picture of the icon as generated, pixel for pixel.
    EXPECT_EQ(ExtractIconExW(Program.c_str(), -1, nullptr, nullptr, 0), 1u);
    HICON large = nullptr;
    HICON small = nullptr;
    ASSERT_GE(ExtractIconExW(Program.c_str(), 0, &large, &small, 1), 1u);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    DestroyIcon(small);

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(large, &info));
    BITMAP bitmap{};
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap));
    const int side = GetSystemMetrics(SM_CXICON);
    ASSERT_EQ(bitmap.bmWidth, side);
    ASSERT_EQ(bitmap.bmHeight, side);

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = side;
    format.bmiHeader.biHeight = side; // bottom row first, as the decoder gives the PNG's
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(side) * side * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(side), shown.data(),
                               &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(large);
    ASSERT_EQ(rows, side);

    const std::string side_ = std::to_string(side);
    const std::string png = ReadFile(std::string(DONT_CRASH_ICON_DIR) + "/hicolor/" + side_ + "x" +
                                     side_ + "/apps/dont-crash.png");
    const PngImage expected = PngImage::Decode(png);
    ASSERT_EQ(expected.error, PngError::None) << "no generated " << side << "-pixel picture";
    ASSERT_EQ(expected.width, static_cast<std::uint32_t>(side));
    int different = 0;
    for (std::size_t pixel = 0; pixel < shown.size() / 4; ++pixel) {
        const std::uint8_t* bgra = &shown[pixel * 4];
        const std::uint8_t* rgba = expected.pixels.get() + pixel * 4;
        different +=
            (bgra[0] == rgba[2] && bgra[1] == rgba[1] && bgra[2] == rgba[0] && bgra[3] == rgba[3])
                ? 0
                : 1;
    }
    EXPECT_EQ(different, 0) << "of " << side * side << " pixels";
}

} // namespace
