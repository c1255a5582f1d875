// The generated characters as the MD2 decoder hands them to the engine: the animation set, frame
// counts and sizes, standing on the ground at the right height, facing +x in file axes (the
// direction the player's look-at turns toward its next node), and triangles that face outward
// once the decoder has swapped the first two axes.

#include "ContentFiles.h"

#include <gtest/gtest.h>

#include "assets/Md2File.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

class CharacterModel : public testing::TestWithParam<const char*> {
protected:
    static Md2File Load(const char* folder) {
        return Md2File::Decode(
            contenttest::ReadBytes(BuiltContent() / "models/monsters" / folder / "tris.md2"));
    }
};

TEST_P(CharacterModel, HasTheAnimationSetWithConsistentFrames) {
    const Md2File md2 = Load(GetParam());
    ASSERT_EQ(md2.error, Md2Error::None);
    std::set<std::string> names;
    std::size_t frames = 0;
    const std::size_t floats = md2.animations.begin()->second.front().size();
    for (const auto& [name, list] : md2.animations) {
        names.insert(name);
        frames += list.size();
        for (const Md2File::Frame& frame : list) {
            EXPECT_EQ(frame.size(), floats) << name << ": every frame has the same vertices";
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"attack", "death", "pain", "stand", "walk"}));
    EXPECT_EQ(md2.animations.at("stand").size(), 40u);
    EXPECT_GE(md2.animations.at("walk").size(), 12u);
    EXPECT_GE(frames, 100u);
    EXPECT_LE(frames, 200u);
    const std::size_t triangles = floats / 15;
    EXPECT_GE(triangles, 300u);
    EXPECT_LE(triangles, 1500u);
}

// Positions of a decoded frame back in file axes: the decoder stores (Y, X, Z).
struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
};
Bounds FileBounds(const Md2File::Frame& frame) {
    Bounds b;
    for (std::size_t i = 0; i + 5 <= frame.size(); i += 5) {
        const float x = frame[i + 1], y = frame[i], z = frame[i + 2];
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
        b.minZ = std::min(b.minZ, z);
        b.maxZ = std::max(b.maxZ, z);
    }
    return b;
}

TEST_P(CharacterModel, StandsOnTheGroundFacingPlusX) {
    const Md2File md2 = Load(GetParam());
    ASSERT_EQ(md2.error, Md2Error::None);
    // "stand" is what the player shows; "attack" frame 0 is what an unanimated character shows.
    for (const char* animation : {"stand", "attack"}) {
        const Bounds b = FileBounds(md2.animations.at(animation).front());
        EXPECT_NEAR(b.minZ, 0.0f, 1e-4f) << animation << ": feet on z = 0";
        EXPECT_GE(b.maxZ - b.minZ, 40.0f) << animation;
        EXPECT_LE(b.maxZ - b.minZ, 60.0f) << animation;
        // The front (head, gun, mandibles) reaches further forward than anything reaches back.
        EXPECT_GT(b.maxX, -b.minX + 2.0f) << animation << ": front is +x";
    }
}

TEST_P(CharacterModel, TrianglesFaceOutwardAfterTheAxisSwap) {
    const Md2File md2 = Load(GetParam());
    ASSERT_EQ(md2.error, Md2Error::None);
    // The mesh is made of closed parts, so its signed volume, taken in the stored (swapped) axes
    // and corner order, is positive exactly when the faces wind counter-clockwise seen from
    // outside there. The base rotation and scale that follow keep handedness.
    for (const auto& [name, list] : md2.animations) {
        for (std::size_t f = 0; f < list.size(); ++f) {
            const Md2File::Frame& frame = list[f];
            double volume = 0.0;
            for (std::size_t i = 0; i + 15 <= frame.size(); i += 15) {
                const float* a = &frame[i];
                const float* b = &frame[i + 5];
                const float* c = &frame[i + 10];
                volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                          a[2] * (b[0] * c[1] - b[1] * c[0]);
            }
            EXPECT_GT(volume / 6.0, 1000.0) << name << " frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, CharacterModel, testing::Values("gunner", "parasite", "tank"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
