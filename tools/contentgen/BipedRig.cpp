/*
 * Adds the bones of an upright figure to a CharacterBuilder, parents before children as its posing
 * needs, and returns their indices for poses and shapes.
 */
#include "contentgen/BipedRig.h"

namespace contentgen {

BipedRig AddBipedSkeleton(CharacterBuilder& b, const BipedProportions& p) {
    BipedRig r{};
    r.pelvis = b.AddBone(-1, {0.0f, 0.0f, p.hipHeight});
    r.spine = b.AddBone(r.pelvis, {0.0f, 0.0f, p.spineLength});
    r.head = b.AddBone(r.spine, p.neck);
    for (int s = 0; s < 2; ++s) {
        const float sign = Sign(s);
        BipedSide& side = r.side[s];
        // Mirroring negates y alone: a shoulder at y 4 becomes -4 for side 1.
        side.upperArm = b.AddBone(r.spine, {p.shoulder.x, p.shoulder.y * sign, p.shoulder.z});
        side.forearm = b.AddBone(side.upperArm, {0.0f, 0.0f, -p.upperArmLength});
        side.thigh = b.AddBone(r.pelvis, {p.hip.x, p.hip.y * sign, p.hip.z});
        side.shin = b.AddBone(side.thigh, {0.0f, 0.0f, -p.thighLength});
        side.foot = b.AddBone(side.shin, {0.0f, 0.0f, -p.shinLength});
    }
    return r;
}

} // namespace contentgen
