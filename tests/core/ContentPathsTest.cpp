#include "core/ContentPaths.h"
#include "core/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct DirectoryCase {
    std::string executable;
    std::string directory;
};

struct FullPathCase {
    std::string assetPath;
    std::string fullPath;
};

#if defined(_WIN32)
const DirectoryCase DirectoryCases[] = {
    {"X:\\game\\bin\\demo.exe", "X:\\game\\bin"},
    {"X:\\demo.exe", "X:"},   // in a drive's root: full paths then begin with "X:" and "\Content\"
    {"demo.exe", "demo.exe"}, // no separator: the whole path, as the rule says
    {"X:\\a.b\\c/d\\demo.exe", "X:\\a.b\\c/d"}, // only the backslash separates
    {"", ""},
};
const std::string FullPathBase = "X:\\game\\bin";
const FullPathCase FullPathCases[] = {
    {"models/level/0.obj", "X:\\game\\bin\\Content\\models/level/0.obj"},
    {"", "X:\\game\\bin\\Content\\"},
    {"../x//y", "X:\\game\\bin\\Content\\../x//y"},
};
#else
const DirectoryCase DirectoryCases[] = {
    {"/opt/game/bin/dont-crash", "/opt/game/bin"},
    {"/dont-crash", ""},          // in the root: full paths then begin with "/Content/"
    {"dont-crash", "dont-crash"}, // no separator: the whole path, as the rule says
    {"/a.b/c/dont-crash", "/a.b/c"},
    {"", ""},
};
const std::string FullPathBase = "/opt/game";
const FullPathCase FullPathCases[] = {
    {"models/level/0.obj", "/opt/game/Content/models/level/0.obj"},
    {"", "/opt/game/Content/"},
    {"../x//y", "/opt/game/Content/../x//y"},
};
#endif

TEST(ContentPaths, DirectoryOfCutsAtTheLastSeparator) {
    for (const DirectoryCase& c : DirectoryCases) {
        EXPECT_EQ(ContentPaths::DirectoryOf(c.executable), c.directory) << c.executable;
    }
}

TEST(ContentPaths, FullPathJoinsWithoutTouchingTheAssetPath) {
    ContentPaths paths;
    // The handle never frees its string (the program's never dies); this one does.
    const std::unique_ptr<std::string> owned(paths.baseDirectory);
    *paths.baseDirectory = FullPathBase;
    for (const FullPathCase& c : FullPathCases) {
        EXPECT_EQ(paths.FullPath(c.assetPath), c.fullPath) << c.assetPath;
    }
    EXPECT_EQ(paths.FullPath("a"), paths.FullPath("a"));
}

TEST(ContentPaths, LongDirectoriesSurvive) {
    // Well past the 260 characters some platforms cap executable paths at.
    const std::string separator(1, ContentPaths::Separator);
    const std::string deep = separator + std::string(300, 'd') + separator + std::string(300, 'e');
    EXPECT_EQ(ContentPaths::DirectoryOf(deep + separator + "dont-crash"), deep);
}

TEST(ContentPaths, PathsNamedInFilesStayInsideContent) {
    // The same answers on every system: both slashes separate, and a drive or a server is outside
    // wherever the file came from.
    struct Case {
        std::string assetPath;
        bool inside;
    };
    const Case cases[] = {
        {"models/monsters/hero/skin.pcx", true},
        {"skin.pcx", true},
        {"models/a/../b/skin.pcx", true},
        {"models\\a\\..\\b\\skin.pcx", true},
        {"./models//b/./skin.pcx", true},
        {"models/../skin.pcx", true}, // back at Content/ itself
        {"..../skin.pcx", false},     // Windows drops a name's last dots: ".." again
        {"models/.. /../skin.pcx", false},
        {"a.b/c..d/...x/skin.pcx", true}, // dots inside names are only names
        {"", true},                       // no name at all: the texture loader says what it is
        {"../skin.pcx", false},
        {"..", false},
        {"models/../../skin.pcx", false},
        {"models/a/../../../Content/skin.pcx", false}, // out, even if it comes back
        {"models\\..\\..\\skin.pcx", false},
        {"models/..\\../skin.pcx", false},
        {"/etc/skin.pcx", false},
        {"\\skin.pcx", false},
        {"\\\\server\\share\\skin.pcx", false},
        {"//server/share/skin.pcx", false},
        {"C:/skin.pcx", false},
        {"c:\\skin.pcx", false},
        {"Z:skin.pcx", false}, // relative to drive Z's own folder
        {"models/c:/skin.pcx", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentPaths::StaysInside(c.assetPath), c.inside) << c.assetPath;
    }
}

#if defined(__EMSCRIPTEN__)
TEST(ContentPaths, InitPutsContentAtTheRootInTheBrowser) {
    // The page preloads Content at the root of the virtual file system.
    ContentPaths paths;
    const std::unique_ptr<std::string> owned(paths.baseDirectory);
    paths.Init();
    EXPECT_EQ(paths.FullPath("models/level/0.obj"), "/Content/models/level/0.obj");
}
#else
TEST(ContentPaths, InitFindsThisExecutablesDirectory) {
    ContentPaths paths;
    const std::unique_ptr<std::string> owned(paths.baseDirectory);
    paths.Init();
    // The build's own idea of where it put this binary, in the build machine's spelling: under
    // Wine that is a Unix path, which Wine maps to the Windows path the executable sees.
    const std::filesystem::path built(UNIT_TESTS_FILE);
    const std::string& base = *paths.baseDirectory;
    ASSERT_FALSE(base.empty());
    EXPECT_NE(base.back(), ContentPaths::Separator);
    EXPECT_TRUE(std::filesystem::equivalent(base, built.parent_path())) << base;
    const std::string self = base + ContentPaths::Separator + built.filename().string();
    EXPECT_TRUE(std::filesystem::equivalent(self, built)) << self;
    EXPECT_EQ(ExecutablePath(), self);
}
#endif

TEST(FrameDelta, SubtractsInDoubleAndRoundsOnce) {
    EXPECT_EQ(FrameDelta(1.5, 1.25f), 0.25f);
    // The stored float is widened before the subtraction: a clock reading that a float cannot hold
    // still yields the exact difference to the float that was stored.
    const float stored = static_cast<float>(5000.123456789);
    EXPECT_EQ(FrameDelta(5000.123456789 + 0.016, stored),
              static_cast<float>(5000.123456789 + 0.016 - static_cast<double>(stored)));
}

TEST(FrameDelta, StoredTimeLosesResolutionAsTheRunGoesOn) {
    // Between 4096 s and 8192 s a float moves in steps of 2^-11 s.
    const float late = 5000.0f;
    EXPECT_EQ(std::nextafter(late, 1e9f) - late, 1.0f / 2048.0f);
    const float lastFrameTime = static_cast<float>(5000.0003);
    EXPECT_LE(std::abs(FrameDelta(5000.0103, lastFrameTime) - 0.01f), 0.5f / 2048.0f);
}

} // namespace
