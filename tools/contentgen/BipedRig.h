#pragma once
// The skeleton the two upright characters share: pelvis, spine and head, and on each side an arm
// (upper arm, forearm) and a leg (thigh, shin, foot). Only the proportions differ; every pose and
// clip is the character's own.

#include "contentgen/CharacterBuilder.h"

namespace contentgen {

struct BipedSide {
    int upperArm, forearm, thigh, shin, foot;
};

struct BipedRig {
    int pelvis, spine, head;
    BipedSide side[2]; // 0: the file's +y side, 1: its -y side
};

// Joint offsets from each bone's parent, in file units; the side bones are given for the +y side
// and mirrored for the other.
struct BipedProportions {
    float hipHeight;
    float spineLength;
    Vec3 neck;
    Vec3 shoulder;
    float upperArmLength;
    Vec3 hip;
    float thighLength;
    float shinLength;
};

// +1 for side 0 (+y), -1 for side 1 (-y).
inline float Sign(int side) {
    return side == 0 ? 1.0f : -1.0f;
}

BipedRig AddBipedSkeleton(CharacterBuilder& b, const BipedProportions& p);

} // namespace contentgen
