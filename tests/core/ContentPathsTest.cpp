#include "core/ContentPaths.h"
#include "core/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

TEST(ContentPaths, DirectoryOfCutsAtTheLastSeparator) {
    struct Case {
        std::string executable;
        std::string directory;
    };
    const Case cases[] = {
        {"/opt/game/bin/dont-crash", "/opt/game/bin"},
        {"/dont-crash", ""},          // in the root: full paths then begin with "/Content/"
        {"dont-crash", "dont-crash"}, // no separator: the whole path, as the rule says
        {"/a.b/c/dont-crash", "/a.b/c"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentPaths::DirectoryOf(c.executable), c.directory) << c.executable;
    }
}

TEST(ContentPaths, FullPathJoinsWithoutTouchingTheAssetPath) {
    ContentPaths paths;
    // The handle never frees its string (the program's never dies); this one does.
    const std::unique_ptr<std::string> owned(paths.baseDirectory);
    *paths.baseDirectory = "/opt/game";
    EXPECT_EQ(paths.FullPath("models/level/0.obj"), "/opt/game/Content/models/level/0.obj");
    EXPECT_EQ(paths.FullPath(""), "/opt/game/Content/");
    EXPECT_EQ(paths.FullPath("../x//y"), "/opt/game/Content/../x//y");
    EXPECT_EQ(paths.FullPath("a"), paths.FullPath("a"));
}

TEST(ContentPaths, LongDirectoriesSurvive) {
    // Well past the 260 characters some platforms cap executable paths at.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(300, 'e');
    EXPECT_EQ(ContentPaths::DirectoryOf(deep + "/dont-crash"), deep);
}

TEST(ContentPaths, InitFindsThisExecutablesDirectory) {
    ContentPaths paths;
    const std::unique_ptr<std::string> owned(paths.baseDirectory);
    paths.Init();
    const std::string self = ExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.substr(self.rfind('/') + 1), "unit_tests");
    EXPECT_EQ(*paths.baseDirectory + "/unit_tests", self);
}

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
