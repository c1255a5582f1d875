#pragma once
// Pictures compared the one way every check compares them: the reference-picture GL test, and the
// end-to-end, Windows, Debian and browser checks through tools/contenttool. A picture is 8-bit
// RGB, top row first, as screenshots and PNG files hold it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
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

// How far apart two pictures may be and still be taken for the same: a picture passes when at
// most `share` of its pixels (or blocks) have a channel more than `levels` apart. Every check names
// one of the presets below rather than spelling numbers at its call (scripts through `contenttool
// picture compare --preset <name>`), so that what a check forgives, and why, is written once.
struct PictureTolerance {
    std::string_view name; // as the content tool takes it
    int levels;            // in 8-bit levels
    int block = 1;         // compared as the means of block x block squares (Shrunk)
    double share = 0.0;    // of the pixels, or blocks, compared
};

// The same scene drawn twice on Mesa's llvmpipe: the first frame against the reference picture,
// and the Linux program against the Windows one or an installed one against the build's (with the
// player's idle animation left out). The rasterizer and the content are deterministic; what is
// left is a driver or a screenshot rounding a colour the other way. A model lying on its side or
// turned the wrong way, a texture upside down or the camera on the wrong side moves whole regions
// by far more.
inline constexpr PictureTolerance SameScene{"same-scene", 6};
// Two screenshots of one running program a moment apart, to count the pixels that changed (the
// view moved, the player walked): a change smaller than a screenshot's rounding, 2% of the range,
// is none.
inline constexpr PictureTolerance Noise{"noise", 5};
// The same scene drawn by another rasterizer: the browser's WebGL against Mesa's llvmpipe, the
// three.js page against ours. Edges, texture filtering and a moment's difference in the idle
// animation move the mean of an 8x8 block by less than these levels, in all but a few blocks (18
// of the window's 7500 may); a missing character moves some 40 blocks by more, a scene drawn from
// elsewhere most of them.
inline constexpr PictureTolerance OtherRasterizer{"other-rasterizer", 24, 8, 0.0025};
// The browser's picture once a walk is over against the Linux program's after the same click:
// where in the node's arrival window (0.2 units) the walk stops depends on the frame times, and
// the camera follows the player, so the view may be a few pixels off: 20x20 blocks forgive most of
// that, and a canvas shown smaller than the program draws it (a phone) comes back resampled, which
// blurs every edge. On another node the view is a whole node (8 units) off, and some 40% of the
// blocks differ: 5% tells the two apart.
inline constexpr PictureTolerance AfterWalk{"after-walk", OtherRasterizer.levels, 20, 0.05};

inline constexpr PictureTolerance PictureTolerances[] = {SameScene, Noise, OtherRasterizer,
                                                         AfterWalk};
// The preset of that name, or nothing.
std::optional<PictureTolerance> FindPictureTolerance(std::string_view name);

struct PictureDifference {
    std::size_t compared = 0;  // pixels (or blocks) compared: all but those left out
    std::size_t differing = 0; // those with any channel apart at all
    std::size_t beyond = 0;    // those with a channel apart by more than the tolerance's levels
    int largest = 0;           // the largest difference of any channel, in 8-bit levels
    bool passes = false;       // at most the tolerance's share are beyond
};

// Two pictures of the same size, as the tolerance's blocks (pixel by pixel for a block of 1),
// leaving out the pixels of `leftOut` (a part that moves on its own; for blocks, every block it
// touches); nothing when the sizes differ.
std::optional<PictureDifference> Compare(const Picture& a, const Picture& b,
                                         const PictureTolerance& tolerance,
                                         std::optional<PixelRect> leftOut = {});

// How far a pixel may be from the clear colour (render/ClearColour.h), in any channel, and still be
// taken for it: a driver rounds a colour to 8 bits one way or the other.
inline constexpr int ClearTolerance = 2;

// The share of the picture, 0 to 1, that is the clear colour: what the scene did not cover.
double ClearShare(const Picture& picture);

// A picture is mostly the scene when less than this share of it is the clear colour: seen from the
// start the level fills the window, while a scene without its level or its program shows the
// clear colour nearly everywhere but for the characters. Half lies far from both.
inline constexpr double MostlySceneClearShare = 0.5;

// The mean colour of a rectangle, each channel rounded to a level.
std::array<int, 3> MeanColour(const Picture& picture, PixelRect rect);
