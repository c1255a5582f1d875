/*
 * Moves pictures between PNG files and tightly packed RGB bytes, and measures them. The functions
 * share no state: each works on the Picture it is given, where channel c of pixel (x, y) sits at
 * (y * width + x) * 3 + c. Comparison either goes pixel by pixel or first shrinks both pictures to
 * block means and runs the same pixel loop on those. Reading and comparing report failure as an
 * empty optional, writing as false.
 */
#include "pictures/Pictures.h"

#include "assets/PngImage.h"
#include "contentgen/Image.h"
#include "render/ClearColour.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

std::optional<Picture> ReadPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const PngImage image = PngImage::Decode(bytes);
    if (image.error != PngError::None || (image.channels != 3 && image.channels != 4)) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // The first factor is widened to size_t so that the whole product is computed in that type.
    picture.rgb.resize(std::size_t{image.width} * image.height * 3);
    // The decoder gives the bottom row first, as textures want it.
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Rows are flipped here: with a height of 4, output row 0 comes from decoded row 3. Source
        // rows are rowBytes apart, while output rows are packed at width * 3.
        const std::uint8_t* from =
            image.pixels.get() + std::size_t{image.height - 1 - y} * image.rowBytes;
        std::uint8_t* to = picture.rgb.data() + std::size_t{y} * image.width * 3;
        // The source steps by its own channel count and the output by 3, so a fourth channel is
        // stepped over and never copied.
        for (std::uint32_t x = 0; x < image.width; ++x, from += image.channels, to += 3) {
            std::copy_n(from, 3, to);
        }
    }
    return picture;
}

bool WritePicture(const std::filesystem::path& file, const Picture& picture) {
    contentgen::RgbImage image(picture.width, picture.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = {picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]};
    }
    const std::vector<std::uint8_t> bytes = contentgen::EncodePng(image);
    // The error is dropped because a directory that could not be made shows up below: the stream
    // fails to open, and the result is false.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

// The factor must be positive, since it divides. Columns and rows left over at the right and
// bottom are dropped: a width of 21 with factor 8 gives 2 blocks and ignores the last 5 columns.
Picture Shrunk(const Picture& picture, int factor) {
    Picture small;
    small.width = picture.width / factor;
    small.height = picture.height / factor;
    small.rgb.resize(std::size_t(small.width) * small.height * 3);
    const int area = factor * factor;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += picture.rgb[(std::size_t(y * factor + dy) * picture.width +
                                            std::size_t(x * factor + dx)) *
                                               3 +
                                           channel];
                    }
                }
                // Adding half the area before dividing rounds to nearest, halves up: with factor
                // 2, a sum of 10 gives (10 + 2) / 4 = 3 for a mean of 2.5.
                small.rgb[(std::size_t(y) * small.width + x) * 3 + channel] =
                    static_cast<std::uint8_t>((sum + area / 2) / area);
            }
        }
    }
    return small;
}

namespace {

// The right and bottom edges are exclusive: x = 4 with width 3 covers columns 4, 5 and 6, and a
// width of 0 covers nothing.
bool Inside(const PixelRect& rect, int x, int y) {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

} // namespace

std::optional<PictureTolerance> FindPictureTolerance(std::string_view name) {
    for (const PictureTolerance& tolerance : PictureTolerances) {
        if (tolerance.name == name) {
            return tolerance;
        }
    }
    return std::nullopt;
}

std::optional<PictureDifference> Compare(const Picture& a, const Picture& b,
                                         const PictureTolerance& tolerance,
                                         std::optional<PixelRect> leftOut) {
    if (a.width != b.width || a.height != b.height) {
        return std::nullopt;
    }
    if (tolerance.block > 1) {
        const int block = tolerance.block;
        if (leftOut) {
            leftOut = PixelRect{leftOut->x / block, leftOut->y / block,
                                (leftOut->width + block - 1) / block,
                                (leftOut->height + block - 1) / block};
        }
        // Passing a block of 1 ends the recursion after one step. From there a "pixel" is a block
        // mean, so levels, share and the counts all refer to blocks.
        return Compare(Shrunk(a, block), Shrunk(b, block),
                       {tolerance.name, tolerance.levels, 1, tolerance.share}, leftOut);
    }
    PictureDifference difference;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (leftOut && Inside(*leftOut, x, y)) {
                continue;
            }
            const std::size_t at = (std::size_t(y) * a.width + x) * 3;
            int apart = 0;
            for (int channel = 0; channel < 3; ++channel) {
                // The bytes are promoted to int before subtracting, so the difference can be
                // negative and does not wrap. A pixel counts by its worst channel: (10, 20, 30)
                // against (12, 20, 23) is 7 apart, beyond a tolerance of 6 levels.
                apart = std::max(apart, std::abs(a.rgb[at + channel] - b.rgb[at + channel]));
            }
            ++difference.compared;
            difference.differing += apart > 0;
            difference.beyond += apart > tolerance.levels;
            difference.largest = std::max(difference.largest, apart);
        }
    }
    // Testing for zero first also avoids dividing by zero when nothing was compared. With a share
    // of 0.0025 and 7500 blocks, 18 beyond gives 0.0024 and passes, while 19 gives about 0.00253
    // and fails.
    difference.passes =
        difference.beyond == 0 ||
        static_cast<double>(difference.beyond) / static_cast<double>(difference.compared) <=
            tolerance.share;
    return difference;
}

double ClearShare(const Picture& picture) {
    std::size_t clear = 0;
    const std::size_t pixels = picture.rgb.size() / 3;
    for (std::size_t i = 0; i < pixels; ++i) {
        bool near = true;
        for (int channel = 0; channel < 3; ++channel) {
            // All three channels must be close; one that is too far off rules the pixel out.
            near = near &&
                   std::abs(picture.rgb[3 * i + channel] - ClearLevel(channel)) <= ClearTolerance;
        }
        clear += near;
    }
    return pixels == 0 ? 0.0 : static_cast<double>(clear) / static_cast<double>(pixels);
}

std::array<int, 3> MeanColour(const Picture& picture, PixelRect rect) {
    std::array<long long, 3> sums{};
    long long count = 0;
    // The rectangle is clipped to the picture, so parts of it outside are neither read nor counted
    // in the mean.
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, picture.height); ++y) {
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, picture.width); ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                sums[channel] += picture.rgb[(std::size_t(y) * picture.width + x) * 3 + channel];
            }
            ++count;
        }
    }
    std::array<int, 3> mean{};
    // The count test skips the division when the clipped rectangle is empty, leaving the mean at
    // 0, 0, 0. Otherwise halves round up: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
    for (int channel = 0; channel < 3 && count > 0; ++channel) {
        mean[channel] = static_cast<int>((sums[channel] + count / 2) / count);
    }
    return mean;
}
