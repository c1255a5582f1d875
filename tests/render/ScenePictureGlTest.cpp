// What the user sees, against a committed reference picture: the program's own start-up on the
// generated content and its first frame at a fixed frame time, read back from the window,
// shrunk to 200x150 and compared channel by channel. Mesa's llvmpipe and the generated content
// are deterministic, so the tolerance (SameScene) is tight: a model lying on its side, turned the
// wrong way or drawn inside out, a texture upside down or the camera on the wrong side all fail it.
//
// DONT_CRASH_UPDATE_REFERENCE=1 writes the reference anew. On a failure the picture drawn is saved
// in the build folder, beside the test binary, as scene.actual.png, to look at. The comparison is
// the one every picture check makes (pictures/Pictures.h).

#include "pictures/Pictures.h"
#include "support/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int Shrink = 4; // 800x600 to 200x150: each reference pixel is a 4x4 block's mean

const fs::path Reference = fs::path(TEST_DATA_DIR) / "reference" / "scene.png";

TEST(ScenePicture, FirstFrameMatchesTheReference) {
    ASSERT_TRUE(fs::exists(BuiltContent() / SceneFiles::LevelMesh.model))
        << "no generated content beside the test binary: build the content_models target";
    ProgramRun run(BuiltContent().parent_path());
    ASSERT_TRUE(run.started);
    run.Frames(1, 1.0f / 60.0f);
    const Picture drawn = Shrunk(ReadWindow(), Shrink);

    if (const char* update = std::getenv("DONT_CRASH_UPDATE_REFERENCE");
        update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(WritePicture(Reference, drawn));
        GTEST_SKIP() << "reference written to " << Reference;
    }
    const std::optional<Picture> reference = ReadPicture(Reference);
    ASSERT_TRUE(reference.has_value()) << "no readable RGB reference at " << Reference
                                       << " (DONT_CRASH_UPDATE_REFERENCE=1 writes it)";
    const std::optional<PictureDifference> difference = Compare(drawn, *reference, SameScene);
    ASSERT_TRUE(difference.has_value())
        << "the reference is not " << drawn.width << "x" << drawn.height;
    // A failing picture is kept in the build tree, beside the test binary, to look at.
    const fs::path actual = BuiltContent().parent_path() / "scene.actual.png";
    if (!difference->passes) {
        WritePicture(actual, drawn);
    }
    EXPECT_TRUE(difference->passes)
        << difference->beyond << " of " << difference->compared << " pixels differ by more than "
        << SameScene.levels << " levels (the largest difference is " << difference->largest
        << "); the picture drawn is saved as " << actual;
}

} // namespace
