// What the user sees, against a committed reference picture: the program's own start-up on the
// generated content and its first frame at a fixed frame time, read back from the window,
// shrunk to 200x150 and compared channel by channel. Mesa's llvmpipe and the generated content
// are deterministic, so the tolerance is tight: a model lying on its side, turned the wrong way or
// drawn inside out, a texture upside down or the camera on the wrong side all fail it.
//
// DONT_CRASH_UPDATE_REFERENCE=1 writes the reference anew. On a failure the picture drawn is saved
// beside the reference as scene.actual.png, to look at.

#include "assets/PngImage.h"
#include "fixtures/PngFixtures.h"
#include "render/Renderer.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Shrink = 4; // 800x600 to 200x150: each reference pixel is a 4x4 block's mean
constexpr int Width = Renderer::Width / Shrink;
constexpr int Height = Renderer::Height / Shrink;
// Largest difference allowed in any channel of any reference pixel, in 8-bit levels.
constexpr int Tolerance = 6;

const fs::path Reference = fs::path(TEST_DATA_DIR) / "reference" / "scene.png";
const fs::path Actual = fs::path(TEST_DATA_DIR) / "reference" / "scene.actual.png";

// The window's picture as the frame just presented it, RGB, top row first.
std::vector<std::uint8_t> ReadWindow() {
    std::vector<std::uint8_t> pixels(std::size_t{Renderer::Width} * Renderer::Height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Renderer::Width, Renderer::Height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    // GL reads bottom row first.
    std::vector<std::uint8_t> topFirst(pixels.size());
    const std::size_t row = std::size_t{Renderer::Width} * 3;
    for (int y = 0; y < Renderer::Height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    topFirst.end() - static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    return topFirst;
}

// Each Shrink x Shrink block's mean, rounded, top row first.
std::vector<std::uint8_t> Shrunk(const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> small(std::size_t{Width} * Height * 3);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < Shrink; ++dy) {
                    for (int dx = 0; dx < Shrink; ++dx) {
                        const std::size_t at =
                            (std::size_t(y * Shrink + dy) * Renderer::Width + x * Shrink + dx) * 3;
                        sum += pixels[at + channel];
                    }
                }
                small[(std::size_t(y) * Width + x) * 3 + channel] =
                    static_cast<std::uint8_t>((sum + Shrink * Shrink / 2) / (Shrink * Shrink));
            }
        }
    }
    return small;
}

void WritePng(const fs::path& path, const std::vector<std::uint8_t>& topFirst) {
    PngFixture picture;
    picture.width = Width;
    picture.height = Height;
    picture.samples.assign(topFirst.begin(), topFirst.end());
    const std::string bytes = EncodePng(picture);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The reference, RGB, top row first; empty if it cannot be read.
std::vector<std::uint8_t> ReadReference() {
    std::ifstream in(Reference, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const PngImage image = PngImage::Decode(bytes);
    if (image.error != PngError::None || image.channels != 3 || image.width != Width ||
        image.height != Height) {
        return {};
    }
    // The decoder gives the bottom row first, as textures want it.
    std::vector<std::uint8_t> topFirst(image.rowBytes * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels.get() + std::size_t{image.height - 1 - y} * image.rowBytes,
                    image.rowBytes,
                    topFirst.begin() + static_cast<std::ptrdiff_t>(y * image.rowBytes));
    }
    return topFirst;
}

TEST(ScenePicture, FirstFrameMatchesTheReference) {
    ASSERT_TRUE(fs::exists(GeneratedContent() / "models/level/0.obj"))
        << "no generated content beside the test binary: build the content_models target";
    ProgramRun run(GeneratedContent().parent_path());
    ASSERT_TRUE(run.started);
    run.Frames(1, 1.0f / 60.0f);
    const std::vector<std::uint8_t> drawn = Shrunk(ReadWindow());

    if (const char* update = std::getenv("DONT_CRASH_UPDATE_REFERENCE");
        update != nullptr && std::string(update) == "1") {
        WritePng(Reference, drawn);
        GTEST_SKIP() << "reference written to " << Reference;
    }
    const std::vector<std::uint8_t> reference = ReadReference();
    ASSERT_EQ(reference.size(), drawn.size())
        << "no readable 200x150 RGB reference at " << Reference
        << " (DONT_CRASH_UPDATE_REFERENCE=1 writes it)";

    int worst = 0;
    int pixelsOff = 0;
    for (std::size_t i = 0; i < drawn.size(); i += 3) {
        int pixelWorst = 0;
        for (int channel = 0; channel < 3; ++channel) {
            pixelWorst =
                std::max(pixelWorst, std::abs(drawn[i + channel] - reference[i + channel]));
        }
        worst = std::max(worst, pixelWorst);
        pixelsOff += pixelWorst > Tolerance;
    }
    if (pixelsOff != 0) {
        WritePng(Actual, drawn);
    }
    EXPECT_EQ(pixelsOff, 0) << pixelsOff << " of " << Width * Height
                            << " pixels differ by more than " << Tolerance
                            << " levels (the largest difference is " << worst
                            << "); the picture drawn is saved as " << Actual;
}

} // namespace
