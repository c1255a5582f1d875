/*
 * Samples animation clips into named poses, and builds the rotation and scaling matrices those
 * poses are made of.
 */
#include "contentgen/Characters.h"

#include <cstdio>

namespace contentgen {

std::vector<CharacterBuilder::NamedPose> BakeClips(const std::vector<AnimationClip>& clips) {
    std::vector<CharacterBuilder::NamedPose> poses;
    for (const AnimationClip& clip : clips) {
        for (int frame = 0; frame < clip.frameCount; ++frame) {
            char name[16];
            // Names count from 1, so frame 0 of "attack" is attack01; text past 15 characters is
            // cut.
            std::snprintf(name, sizeof name, "%s%02d", clip.name.c_str(), frame + 1);
            const float phase = static_cast<float>(frame) / static_cast<float>(clip.frameCount);
            poses.push_back({name, clip.poseAt(phase, frame)});
        }
    }
    return poses;
}

Mat3 Euler(float pitchDegrees, float rollDegrees, float yawDegrees) {
    // The rightmost factor acts first: roll, then pitch, then yaw.
    return RotZ(Radians(yawDegrees)) * RotY(Radians(pitchDegrees)) * RotX(Radians(rollDegrees));
}

Mat3 Stretch(float x, float y, float z) {
    Mat3 m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

} // namespace contentgen
