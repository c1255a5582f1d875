#pragma once
// The three characters of the scene, each an MD2 model with its own palettised skin. Every one
// has the animations "attack", "death", "pain", "stand" and "walk"; frame 0 of "attack" is a
// calm pose, because a character that nobody animates shows that frame.

#include "contentgen/CharacterBuilder.h"
#include "contentgen/Image.h"
#include "contentgen/Md2Writer.h"
#include "core/SceneFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace contentgen {

struct CharacterAsset {
    SceneModel files; // where the model and its skin are written; the model names the skin
    Md2Content model;
    IndexedImage skin;
};

// The player's base colours (the middle of their skin ramps), which the program's icon wears too.
namespace GunnerColours {
constexpr Rgb Dark = {58, 62, 74};
constexpr Rgb Blue = {44, 86, 168};
constexpr Rgb Visor = {60, 200, 250};
constexpr Rgb Orange = {235, 138, 30};
} // namespace GunnerColours

CharacterAsset BuildGunner();
CharacterAsset BuildParasite();
CharacterAsset BuildTank();

// One named animation: its length and the pose of each frame. The phase runs from 0 toward 1
// over the clip (frame / frameCount), so looping clips wrap without a repeated frame.
struct AnimationClip {
    std::string name;
    int frameCount = 0;
    std::function<Pose(float phase, int frame)> poseAt;
};

// Frames named name01, name02, ... in clip order.
std::vector<CharacterBuilder::NamedPose> BakeClips(const std::vector<AnimationClip>& clips);

// Rotation of a bone relative to its rest orientation. Pitch tips the bone's +z toward +x (a
// hanging limb swings backward for a positive pitch), roll tips +z toward -y, yaw turns +x
// toward +y. Applied as yaw . pitch . roll.
Mat3 Euler(float pitchDegrees, float rollDegrees = 0.0f, float yawDegrees = 0.0f);

// A stretch along the bone's own axes, for swelling and breathing; children stretch with it.
Mat3 Stretch(float x, float y, float z);

} // namespace contentgen
