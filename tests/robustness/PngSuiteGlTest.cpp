// The PngSuite images through the texture loader, as the program would load them. The decoder's own
// test holds its pixels against libpng's simplified API; this one holds the loader to the rest:
// RGB and RGB-with-alpha files upload exactly the decoder's pixels in their format and print
// nothing, every other colour type prints "png image was an unknown format" and gets a texture
// name without an image, and every corrupt file is refused with its message and no image.

#include "assets/PngImage.h"
#include "assets/Texture.h"
#include "assets/TextureCache.h"
#include "support/ProgramHarness.h"
#include "support/RecordedConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

GLint LevelWidth() {
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

TEST(PngSuiteThroughTheLoader, UploadsRefusesOrReportsEveryFile) {
    OpenTestWindow();
    const ScopedContentDirectory content;
    TextureCache cache;

    int uploaded = 0;
    int unknownFormat = 0;
    int refused = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TEST_DATA_DIR) / "pngsuite")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") {
            continue;
        }
        SCOPED_TRACE(name);
        const std::string file = ReadFile(entry.path());
        const std::string assetPath = "suite/" + name;
        const std::string fullPath = content.Write(assetPath, file).string();
        while (glGetError() != GL_NO_ERROR) {
        }

        const RecordedConsole console;
        const Texture* texture = cache.Get(assetPath);
        const std::vector<ConsoleLine> printed = console.Lines();
        ASSERT_NE(texture->id, 0u);
        EXPECT_EQ(texture->path, assetPath);
        EXPECT_EQ(texture->pixels, nullptr);
        glBindTexture(GL_TEXTURE_2D, texture->id);

        const int colourType = static_cast<unsigned char>(file.at(25));
        if (name[0] == 'x') {
            // Refused: which check fires depends on the damage, but a message always says so, and
            // no image is uploaded. A header read before the damage also names an unknown format.
            using Lines = std::vector<ConsoleLine>;
            const Lines notPng{ConsoleLine::PngNotValid};
            const Lines libpngFailed{ConsoleLine::PngLibPngFailed};
            const Lines unknownThenFailed{ConsoleLine::PngUnknownFormat,
                                          ConsoleLine::PngLibPngFailed};
            EXPECT_TRUE(printed == notPng || printed == libpngFailed ||
                        printed == unknownThenFailed)
                << testing::PrintToString(printed);
            EXPECT_EQ(console.printed.back().arguments.at(0), fullPath);
            EXPECT_EQ(texture->format, 0u);
            EXPECT_EQ(LevelWidth(), 0);
            ++refused;
        } else if (colourType == 2 || colourType == 6) {
            EXPECT_TRUE(printed.empty());
            const PngImage image = PngImage::Decode(file);
            ASSERT_EQ(image.error, PngError::None);
            ASSERT_EQ(texture->format, image.channels == 4 ? GL_RGBA : GL_RGB);
            EXPECT_EQ(texture->width, image.width);
            EXPECT_EQ(texture->height, image.height);
            // Read back tightly packed: rows of odd widths must have been unpacked as they lie.
            std::vector<std::uint8_t> readBack(image.rowBytes * image.height);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, texture->format, GL_UNSIGNED_BYTE, readBack.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            EXPECT_TRUE(std::equal(readBack.begin(), readBack.end(), image.pixels.get()))
                << "the texture does not hold the decoded pixels";
            ++uploaded;
        } else {
            EXPECT_EQ(printed, std::vector<ConsoleLine>{ConsoleLine::PngUnknownFormat});
            EXPECT_EQ(texture->format, 0u);
            EXPECT_EQ(LevelWidth(), 0);
            ++unknownFormat;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    for (Texture* texture : cache.textures) {
        glDeleteTextures(1, &texture->id);
        delete texture;
    }
    // All three kinds are there; an empty or misplaced directory must not pass.
    EXPECT_GT(uploaded, 40);
    EXPECT_GT(unknownFormat, 60);
    EXPECT_EQ(refused, 14);
}

} // namespace
