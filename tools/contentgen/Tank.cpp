// A bulky armoured biped in ochre plates over dark steel: a small red-eyed head sunk between
// massive shoulders, a normal left arm with a fist and a heavy right arm that ends in a
// three-barrelled cannon, about 57 units tall.

#include "contentgen/BipedRig.h"
#include "contentgen/Characters.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// Used both as palette index and as the ramp names in the materials, so the order may change but
// the two uses must keep sharing these names.
enum TankRamp { Dark, Ochre, Steel, Black, Yellow, RedGlow, Rust, Olive };

Palette TankPalette() {
    Palette p;
    // Has to precede the named ramps, which it would otherwise overwrite with grey.
    p.fill(MakeRamp(110, 110, 110));
    p[Dark] = MakeRamp(46, 46, 50);
    p[Ochre] = MakeRamp(200, 150, 46);
    p[Steel] = MakeRamp(112, 116, 124);
    p[Black] = MakeRamp(34, 34, 36);
    p[Yellow] = MakeRamp(236, 196, 32);
    p[RedGlow] = MakeRamp(255, 64, 40);
    p[Rust] = MakeRamp(132, 70, 36);
    p[Olive] = MakeRamp(98, 102, 62);
    return p;
}

// The standing pose that every clip starts from and then partly overwrites. Breath is expected
// between -1 and 1, and 0 gives the neutral stance, with no chest swelling.
Pose ReadyPose(const CharacterBuilder& b, const BipedRig& r, float breath) {
    Pose pose = b.RestPose();
    pose.rotation[r.spine] =
        Euler(6.0f + 1.5f * breath) * Stretch(1.0f + 0.015f * breath, 1.0f + 0.015f * breath, 1.0f);
    pose.rotation[r.head] = Euler(-4.0f, 0.0f, 5.0f * std::sin(breath * 1.2f));
    for (int s = 0; s < 2; ++s) {
        const float sign = Sign(s);
        const BipedSide& side = r.side[s];
        // The pitches of thigh, shin and foot add up to zero (-6 + 12 - 6), and so do the two
        // sideways angles, which keeps the soles about level on slightly bent, spread legs.
        pose.rotation[side.thigh] = Euler(-6.0f, 6.0f * sign);
        pose.rotation[side.shin] = Euler(12.0f);
        pose.rotation[side.foot] = Euler(-6.0f, -6.0f * sign);
    }
    pose.rotation[r.side[0].upperArm] = Euler(-4.0f + 2.0f * breath, 14.0f);
    pose.rotation[r.side[0].forearm] = Euler(-30.0f);
    // The cannon arm is held differently from the fist arm, so it is not mirrored. The attack clip
    // repeats -22 and -48 as the start of its blends; change them together or the arm jumps when
    // the attack begins.
    pose.rotation[r.side[1].upperArm] = Euler(-22.0f + 1.5f * breath, -10.0f);
    pose.rotation[r.side[1].forearm] = Euler(-48.0f, 0.0f, 8.0f);
    return pose;
}

} // namespace

// Side 0 of the rig ends in the fist, side 1 in the cannon.
CharacterAsset BuildTank() {
    CharacterBuilder b;
    // The limb lengths are repeated in the geometry below: the upper arm ends at -12, the thigh at
    // -11 and the shin at -10. A length changed only here would leave gaps or overlaps at the
    // joints.
    const BipedRig r = AddBipedSkeleton(b, {.hipHeight = 23.5f,
                                            .spineLength = 4.0f,
                                            .neck = {4.0f, 0.0f, 20.0f},
                                            .shoulder = {0.0f, 17.5f, 16.0f},
                                            .upperArmLength = 12.0f,
                                            .hip = {0.0f, 8.0f, -1.0f},
                                            .thighLength = 11.0f,
                                            .shinLength = 10.0f});

    const Material plate{Ochre, Style::Armour, Rust};
    const Material steel{Steel, Style::Metal, Steel};
    const Material joint{Dark, Style::Joint, Dark};
    const Material hazard{Yellow, Style::Hazard, Black};

    b.AddLathe(
        r.pelvis, At({0.0f, 0.0f, 0.0f}),
        {{-5.0f, 7.5f, 10.0f}, {-1.0f, 8.5f, 11.5f}, {3.0f, 8.0f, 11.0f}, {5.0f, 7.0f, 9.5f}}, 10,
        {Olive, Style::Armour, Rust});
    // Each row starts with a height and two radii. The torso widens from 8.5 by 10.5 at the waist
    // to about 12 by 16 around the shoulders, then closes to a narrow collar.
    b.AddLathe(r.spine, At({0.0f, 0.0f, 0.0f}),
               {{0.0f, 8.5f, 10.5f},
                {5.0f, 10.5f, 13.5f, 1.0f},
                {11.0f, 12.0f, 15.5f, 1.5f},
                {17.0f, 11.0f, 16.0f, 1.0f},
                {21.0f, 8.0f, 11.0f, 0.5f},
                {23.0f, 4.0f, 5.0f}},
               10, plate);
    b.AddBox(r.spine, At({11.5f, 0.0f, 10.0f}, Euler(-8.0f)), {1.6f, 8.0f, 4.0f}, hazard);
    b.AddBox(r.spine, At({-12.5f, 0.0f, 12.0f}), {3.5f, 9.0f, 7.0f}, {Steel, Style::Armour, Rust});
    for (int s = 0; s < 2; ++s) {
        const float sign = Sign(s);
        b.AddLimb(r.spine, {-14.5f, 5.0f * sign, 10.0f}, {-14.5f, 5.0f * sign, 27.0f}, 1.7f, 1.9f,
                  5, steel, "pipe");
    }

    b.AddBall(r.head, {1.5f, 0.0f, 3.5f}, {5.2f, 4.8f, 4.4f}, 8, 6,
              {Steel, Style::Helmet, RedGlow});

    for (int s = 0; s < 2; ++s) {
        const float sign = Sign(s);
        const BipedSide& side = r.side[s];
        // The shoulder material is what tells the sides apart here: ochre plate above the fist,
        // hazard stripes above the cannon. The rest of this loop is mirrored by sign alone.
        b.AddBall(side.upperArm, {0.0f, 1.5f * sign, 1.0f}, {7.5f, 6.5f, 5.5f}, 8, 5,
                  s == 0 ? plate : hazard);
        b.AddLimb(side.upperArm, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -12.0f}, 4.0f, 3.6f, 6, joint,
                  "upperarm");
        b.AddLimb(side.thigh, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -11.0f}, 5.0f, 4.2f, 6,
                  {Olive, Style::Armour, Rust}, "thigh");
        b.AddBox(side.shin, At({4.0f, 0.0f, -3.0f}), {1.5f, 3.6f, 4.5f}, plate, "greave");
        b.AddLimb(side.shin, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}, 4.6f, 4.0f, 6, plate,
                  "shin");
        b.AddBox(side.foot, At({2.5f, 0.0f, -1.0f}), {6.5f, 4.2f, 2.4f},
                 {Steel, Style::Armour, Black}, "foot");
    }
    // The fist arm.
    const int fist = r.side[0].forearm;
    b.AddLimb(fist, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -11.0f}, 3.6f, 3.2f, 6, plate);
    b.AddBox(fist, At({0.0f, 0.0f, -13.5f}), {3.2f, 3.0f, 3.0f}, steel);
    // The cannon arm: a drum housing along the forearm and three barrels past it.
    const int cannon = r.side[1].forearm;
    // The half turn flips the profile so that its growing positions run down the forearm, from 2
    // units above the elbow to 16 below it.
    b.AddLathe(cannon, At({0.0f, 0.0f, 0.0f}, Euler(180.0f)),
               {{-2.0f, 4.5f, 4.5f}, {0.0f, 6.2f, 6.2f}, {14.0f, 6.2f, 6.2f}, {16.0f, 4.5f, 4.5f}},
               10, {Steel, Style::Armour, Rust});
    // Places the barrels 120 degrees apart on a circle of radius 2.2. Their centres are then about
    // 3.8 apart, more than the 2.6 of two barrel radii, so they do not touch.
    for (int k = 0; k < 3; ++k) {
        const float angle = 2.0f * Pi * static_cast<float>(k) / 3.0f;
        const Vec3 offset{2.2f * std::cos(angle), 2.2f * std::sin(angle), 0.0f};
        // Barrels start at -15, one unit inside the housing that ends at -16, so no gap shows
        // between them.
        b.AddLimb(cannon, offset + Vec3{0.0f, 0.0f, -15.0f}, offset + Vec3{0.0f, 0.0f, -25.0f},
                  1.3f, 1.3f, 4, {Dark, Style::Metal, Dark}, "barrel");
    }
    // Centred 6.4 from the axis, just beyond the housing's radius of 6.2, so the light stands out
    // from the drum instead of being buried in it.
    b.AddBox(cannon, At({6.4f, 0.0f, -8.0f}), {0.8f, 1.2f, 2.0f}, {RedGlow, Style::Glow, RedGlow});

    // Comes after the last part has been added and before BuildMd2 and PaintSkin, which work on
    // the same builder.
    b.PackSkin(256);

    // Captured by reference in the clips below, like the builder and the rig, so all of them have
    // to outlive the BakeClips call at the end of this function.
    auto ready = [&b, &r](float breath) { return ReadyPose(b, r, breath); };
    std::vector<AnimationClip> clips;
    clips.push_back({"stand", 40, [&](float p, int) { return ready(std::sin(2.0f * Pi * p)); }});
    clips.push_back(
        {"walk", 20, [&](float p, int) {
             Pose pose = ready(0.0f);
             const float phi = 2.0f * Pi * p;
             // A heavy gait: the torso sways over the standing leg.
             pose.rotation[r.pelvis] = Euler(0.0f, 5.0f * std::sin(phi));
             // The spine leans 3 degrees against the pelvis's 5, so the chest tips by only about 2
             // while the hips roll.
             pose.rotation[r.spine] = Euler(9.0f, -3.0f * std::sin(phi), 7.0f * std::sin(phi));
             for (int s = 0; s < 2; ++s) {
                 const float psi = phi + (s == 0 ? 0.0f : Pi);
                 const float swing = 24.0f * std::sin(psi);
                 // The knee bends from 10 up to 50 degrees, and only while the leg swings forward.
                 // The max is needed because a negative base with the exponent 1.5 would give NaN.
                 const float knee = 10.0f + 40.0f * std::pow(std::max(0.0f, std::cos(psi)), 1.5f);
                 const BipedSide& side = r.side[s];
                 pose.rotation[side.thigh] = Euler(-swing, 6.0f * Sign(s));
                 pose.rotation[side.shin] = Euler(knee);
                 // Undoes most of the pitch inherited from thigh and shin, leaving -0.2 * swing +
                 // 0.3 * knee. With the leg passing under the body at knee = 50 the foot still
                 // tilts by 15 degrees; with the leg planted at knee = 10, by 3.
                 pose.rotation[side.foot] = Euler(0.8f * swing - 0.7f * knee);
             }
             // Each arm swings against the leg on its own side. The cannon arm moves by only 8
             // degrees around its ready angle, against 18 for the fist.
             pose.rotation[r.side[0].upperArm] = Euler(18.0f * std::sin(phi), 14.0f);
             pose.rotation[r.side[1].upperArm] = Euler(-22.0f - 8.0f * std::sin(phi), -10.0f);
             return pose;
         }});
    clips.push_back(
        {"attack", 16, [&](float p, int) {
             Pose pose = ready(0.0f);
             // The gun comes up by p = 0.3, stays up while firing, and is lowered from 0.8 to the
             // end.
             const float raise = SmoothStep(0.0f, 0.3f, p) * (1.0f - SmoothStep(0.8f, 1.0f, p));
             float kick = 0.0f;
             if (p > 0.3f && p < 0.8f) {
                 // The cosine repeats every 0.25 of the clip, so recoil is strongest near 0.3,
                 // 0.55 and 0.8. The sixth power sharpens each pulse, and the max removes the
                 // negative halves, which an even power would turn into extra kicks at 0.425 and
                 // 0.675.
                 kick = std::pow(std::max(0.0f, std::cos((p - 0.3f) / 0.125f * Pi)), 6.0f);
             }
             const BipedSide& gun = r.side[1];
             pose.rotation[gun.upperArm] =
                 Euler(Lerp(-22.0f, -62.0f, raise) + 12.0f * kick, -10.0f);
             pose.rotation[gun.forearm] =
                 Euler(Lerp(-48.0f, -26.0f, raise) - 5.0f * kick, 0.0f, 8.0f);
             pose.rotation[r.spine] = Euler(6.0f - 5.0f * kick, 0.0f, -12.0f * raise);
             // One thigh goes forward and the other back, bracing the body for the shots.
             pose.rotation[r.side[0].thigh] = Euler(-14.0f * raise, 8.0f);
             pose.rotation[r.side[1].thigh] = Euler(10.0f * raise, -8.0f);
             pose.rotation[r.side[0].upperArm] = Euler(10.0f * raise, 20.0f * raise + 14.0f);
             return pose;
         }});
    clips.push_back({"pain", 12, [&](float p, int) {
                         Pose pose = ready(0.0f);
                         const float k = std::sin(Pi * std::pow(p, 0.6f));
                         // At the peak, k = 1, the spine snaps from 6 to -10 degrees. With k back
                         // at zero it returns to the ready angle.
                         pose.rotation[r.spine] = Euler(6.0f - 16.0f * k, -6.0f * k);
                         pose.rotation[r.head] = Euler(-4.0f - 18.0f * k, 0.0f, 12.0f * k);
                         pose.rotation[r.side[0].upperArm] = Euler(-30.0f * k, 14.0f + 20.0f * k);
                         pose.rotation[r.side[1].upperArm] =
                             Euler(-22.0f + 20.0f * k, -10.0f - 10.0f * k);
                         for (int s = 0; s < 2; ++s) {
                             pose.rotation[r.side[s].thigh] =
                                 Euler(-6.0f - 10.0f * k, 6.0f * Sign(s));
                             pose.rotation[r.side[s].shin] = Euler(12.0f + 18.0f * k);
                         }
                         return pose;
                     }});
    clips.push_back({"death", 30, [&](float p, int) {
                         Pose pose = ready(0.0f);
                         // Down on its knees first, then face down.
                         const float kneel = SmoothStep(0.0f, 0.4f, p);
                         // Starts at 0.35, before kneeling ends at 0.4, so the fall flows on
                         // without a pause.
                         const float topple = SmoothStep(0.35f, 0.8f, p);
                         // A half sine from 0.8, just when the topple is complete, to 0.92. At
                         // 0.86 it lifts the body from 80 back to 75 degrees; the clamp keeps it
                         // at zero before and after.
                         const float bounce = std::sin(Pi * Clamp01((p - 0.8f) / 0.12f)) * 5.0f;
                         pose.rotation[r.pelvis] = Euler(80.0f * topple - bounce);
                         pose.rotation[r.spine] = Euler(6.0f + 15.0f * kneel - 10.0f * topple);
                         pose.rotation[r.head] = Euler(-30.0f * topple, 0.0f, -15.0f * topple);
                         for (int s = 0; s < 2; ++s) {
                             const BipedSide& side = r.side[s];
                             pose.rotation[side.thigh] =
                                 Euler(-70.0f * kneel + 60.0f * topple, 6.0f * Sign(s));
                             // Kneeling folds the knee to 107 degrees, and toppling straightens it
                             // to 37 so that the legs stretch out behind the body.
                             pose.rotation[side.shin] =
                                 Euler(12.0f + 95.0f * kneel - 70.0f * topple);
                             pose.rotation[side.upperArm] =
                                 Euler(-60.0f * topple, Sign(s) * (14.0f + 40.0f * topple));
                         }
                         return pose;
                     }});

    // The clips are run here, while everything they refer to is still alive.
    return {SceneFiles::Tank, b.BuildMd2(std::string(SceneFiles::Tank.texture), BakeClips(clips)),
            b.PaintSkin(TankPalette(), 0x7A4Bu)};
}

} // namespace contentgen
