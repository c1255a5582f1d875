#include "core/Utf16.h"
#include "core/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Utf16, EveryTextHasOneNarrowSpellingThatComesBack) {
    const struct {
        std::u16string wide;
        std::string narrow;
    } cases[] = {
        {u"C:\\games\\demo.exe", "C:\\games\\demo.exe"},
        {u"C:\\caf\u00e9", "C:\\caf\xc3\xa9"},
        {u"C:\\\u4e2d", "C:\\\xe4\xb8\xad"},
        // No byte of a longer character is ASCII, so cutting at the last '\' still finds the
        // directory: U+5C5C holds 0x5C in its UTF-16 units but not in its UTF-8 bytes.
        {u"C:\\\u5c5c\\demo.exe", "C:\\\xe5\xb1\x9c\\demo.exe"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"}, // a surrogate pair is one character
        // A lone surrogate, which a Windows name may hold, keeps its own three bytes.
        {std::u16string{u'a', 0xD800, u'b'}, "a\xed\xa0\x80\x62"}, // 0x62 is 'b'
        {u"\xdc00", "\xed\xb0\x80"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8FromUtf16(c.wide), c.narrow) << c.narrow;
        EXPECT_TRUE(Utf16FromUtf8(c.narrow) == c.wide) << c.narrow;
    }
}

TEST(Utf16, BytesNoTextWritesBecomeReplacements) {
    const std::u16string one = u"\xfffd";
    const struct {
        std::string narrow;
        std::u16string wide;
    } cases[] = {
        {"a\x80z", u"a" + one + u"z"},               // a stray continuation byte
        {"\xc3", one},                               // cut short at the end
        {"\xe4\xb8z", one + one + u"z"},             // cut short before the next character
        {"\xc0\xaf", one + one},                     // overlong '/'
        {"\xe0\x80\xaf", one + one + one},           // overlong '/' in three bytes
        {"\xf4\x90\x80\x80", one + one + one + one}, // past U+10FFFF
        {"\xff", one},
        // A pair written as two lone halves is not the pair's spelling; the pair stays unmade.
        {"\xed\xa0\xbd\xed\xb8\x80", one + one + one + u"\xde00"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Utf16FromUtf8(c.narrow) == c.wide) << testing::PrintToString(c.narrow);
    }
}

TEST(Utf16, FilesInDirectoriesNamedInAnyScriptAreRead) {
    // The program's own path is the only one that can hold such names; here a directory stands in
    // for the folder it was unpacked into.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        std::filesystem::path(u8"dont-crash caf\u00e9 \u4e2d\u6587 "
                              u8"\u0418\u0432\u0430\u043d \U0001F600");
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    { std::ofstream(root / "0.obj", std::ios::binary) << "v 1 2 3\n"; }
    const std::u8string spelled = (root / "0.obj").u8string();
    FileBytes file;
    EXPECT_EQ(file.Read(std::string(spelled.begin(), spelled.end())), FileError::None);
    EXPECT_EQ(file.View(), "v 1 2 3\n");
    std::filesystem::remove_all(root);
}

} // namespace
