#pragma once
// Pictures compared the one way every check compares them: the reference-picture GL test, and the
// end-to-end, Windows, Debian and browser checks through tools/contenttool. A picture is 8-bit
// RGB, top row first, as screenshots and PNG files hold it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3
};

// Pixels from (x, y), `width` across and `height` down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A PNG file, RGB or RGB with alpha (the alpha is dropped); nothing if it is neither or cannot be
// read.
std::optional<Picture> ReadPicture(const std::filesystem::path& file);
bool WritePicture(const std::filesystem::path& file, const Picture& picture);

// Each factor x factor block's mean, rounded: what is smaller than a block (an edge that one
// driver rounds differently) weighs little in a comparison. Width and height are divided, rounding
// down.
Picture Shrunk(const Picture& picture, int factor);

struct PictureDifference {
    std::size_t compared = 0;  // pixels compared: all but those left out
    std::size_t differing = 0; // pixels with any channel apart at all
    std::size_t beyond = 0;    // pixels with a channel apart by more than the tolerance
    int largest = 0;           // the largest difference of any channel, in 8-bit levels
};

// Two pictures of the same size pixel by pixel, leaving out the pixels of `leftOut` (a part that
// moves on its own); nothing when the sizes differ.
std::optional<PictureDifference> Compare(const Picture& a, const Picture& b, int tolerance,
                                         std::optional<PixelRect> leftOut = {});

// How far a pixel may be from the clear colour (render/ClearColour.h), in any channel, and still be
// taken for it: a driver rounds a colour to 8 bits one way or the other.
inline constexpr int ClearTolerance = 2;

// The share of the picture, 0 to 1, that is the clear colour: what the scene did not cover.
double ClearShare(const Picture& picture);

// The mean colour of a rectangle, each channel rounded to a level.
std::array<int, 3> MeanColour(const Picture& picture, PixelRect rect);
