// The player: a soldier in blue armour over a khaki suit, a visored helmet and a rifle carried
// in the left hand (file -y side), about 52 units tall.

#include "contentgen/BipedRig.h"
#include "contentgen/Characters.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// Indexes into the palette, also used in each Material to choose the ramps of a part. The enum is
// unscoped so that its names convert to an index. A new name needs its own line in GunnerPalette,
// or it stays grey.
enum GunnerRamp { Dark, Blue, Khaki, SkinTone, Gunmetal, Visor, Orange, Leather, White, Red };

Ramp RampOf(const Rgb& base) {
    return MakeRamp(base.r, base.g, base.b);
}

Palette GunnerPalette() {
    Palette p;
    p.fill(MakeRamp(128, 128, 128));
    p[Dark] = RampOf(GunnerColours::Dark);
    p[Blue] = RampOf(GunnerColours::Blue);
    p[Khaki] = MakeRamp(148, 130, 88);
    p[SkinTone] = MakeRamp(205, 152, 118);
    p[Gunmetal] = MakeRamp(96, 102, 116);
    p[Visor] = RampOf(GunnerColours::Visor);
    p[Orange] = RampOf(GunnerColours::Orange);
    p[Leather] = MakeRamp(104, 70, 42);
    p[White] = MakeRamp(226, 226, 220);
    p[Red] = MakeRamp(205, 44, 34);
    return p;
}

// The calm stance every clip starts from: rifle held forward at the hip, free arm relaxed.
Pose ReadyPose(const CharacterBuilder& b, const BipedRig& r, float breath) {
    // The clips replace whole bone rotations on top of this pose, so a clip that changes one angle
    // of a bone must restate the others, such as the gun forearm's yaw of 6 degrees.
    Pose pose = b.RestPose();
    pose.rotation[r.spine] = Euler(3.0f + 1.2f * breath);
    pose.rotation[r.head] = Euler(-3.0f + 1.0f * breath);
    for (int s = 0; s < 2; ++s) {
        const float sign = Sign(s);
        const BipedSide& side = r.side[s];
        // The pitches of thigh, shin and foot add up to -3 + 7 - 4 = 0 and the two rolls are
        // opposite, which keeps the soles nearly level.
        pose.rotation[side.thigh] = Euler(-3.0f, 4.0f * sign);
        pose.rotation[side.shin] = Euler(7.0f);
        pose.rotation[side.foot] = Euler(-4.0f, -4.0f * sign);
    }
    const BipedSide& free = r.side[0];
    pose.rotation[free.upperArm] = Euler(-6.0f + 1.5f * breath, 9.0f);
    pose.rotation[free.forearm] = Euler(-28.0f);
    const BipedSide& gun = r.side[1];
    pose.rotation[gun.upperArm] = Euler(-16.0f + 1.0f * breath, -6.0f);
    // With the upper arm's -16 this makes -94 degrees from hanging, and the spine's lean of 3
    // brings the rifle to about level.
    pose.rotation[gun.forearm] = Euler(-78.0f, 0.0f, 6.0f);
    return pose;
}

} // namespace

// Side 0 of the rig holds the free hand, side 1 the rifle.
CharacterAsset BuildGunner() {
    CharacterBuilder b;
    // With straight legs the ankle sits 25.5 - 1 - 11 - 10.5 = 3 units above the ground, the room
    // the foot box needs. A changed leg length needs a new hipHeight, or the feet float or sink.
    const BipedRig r = AddBipedSkeleton(b, {.hipHeight = 25.5f,
                                            .spineLength = 3.0f,
                                            .neck = {0.5f, 0.0f, 15.0f},
                                            .shoulder = {0.0f, 9.6f, 12.0f},
                                            .upperArmLength = 11.0f,
                                            .hip = {0.0f, 4.4f, -1.0f},
                                            .thighLength = 11.0f,
                                            .shinLength = 10.5f});

    const Material armour{Blue, Style::Armour, Orange};
    const Material suit{Khaki, Style::Cloth, Leather};
    const Material joint{Dark, Style::Joint, Dark};
    const Material metal{Gunmetal, Style::Metal, Gunmetal};
    const Material boots{Leather, Style::Armour, Dark};

    // Hips, belt and torso.
    b.AddLathe(r.pelvis, At({0.0f, 0.0f, 0.0f}),
               {{-4.5f, 5.2f, 7.2f}, {-1.5f, 6.0f, 8.0f}, {1.5f, 5.8f, 7.8f}, {3.5f, 5.0f, 6.8f}},
               10, suit);
    // The belt's rings are 0.4 to 1 unit wider than the hips at the same height, so the belt lies
    // outside the suit.
    b.AddLathe(r.pelvis, At({0.0f, 0.0f, 0.0f}), {{1.2f, 6.3f, 8.2f}, {3.4f, 6.0f, 7.9f}}, 10,
               {Leather, Style::Armour, Orange});
    b.AddLathe(r.spine, At({0.0f, 0.0f, 0.0f}),
               {{0.0f, 5.4f, 7.2f},
                {4.0f, 6.4f, 8.6f, 0.3f},
                {8.0f, 7.2f, 9.6f, 0.7f},
                {11.0f, 6.6f, 9.6f, 0.4f},
                {13.5f, 4.8f, 7.0f},
                {15.0f, 2.6f, 2.8f}},
               10, armour);
    b.AddBox(r.spine, At({-7.6f, 0.0f, 8.0f}), {2.4f, 5.0f, 4.6f}, {Gunmetal, Style::Armour, Red});
    b.AddLimb(r.spine, {-9.2f, -3.0f, 3.5f}, {-9.2f, -3.0f, 13.0f}, 1.3f, 1.3f, 5,
              {Orange, Style::Metal, Orange});

    // Neck and helmeted head; the visor looks along +x.
    b.AddLimb(r.head, {-0.5f, 0.0f, -2.5f}, {-0.5f, 0.0f, 1.5f}, 2.4f, 2.2f, 6, joint);
    b.AddBall(r.head, {0.4f, 0.0f, 4.2f}, {4.4f, 3.9f, 5.0f}, 10, 7, {Blue, Style::Helmet, Visor});

    for (int s = 0; s < 2; ++s) {
        const float sign = Sign(s);
        const BipedSide& side = r.side[s];
        b.AddBall(side.upperArm, {0.0f, 1.0f * sign, 0.8f}, {4.4f, 4.0f, 3.3f}, 8, 5, armour,
                  "pad");
        // Limbs run from the joint down the bone's -z. The 11 units here and at the thigh repeat
        // upperArmLength and thighLength above; change them together, or the parts no longer meet
        // at the next joint.
        b.AddLimb(side.upperArm, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -11.0f}, 2.5f, 2.1f, 6, suit,
                  "upperarm");
        b.AddLimb(side.forearm, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}, 2.3f, 1.9f, 6, armour,
                  "forearm");
        b.AddBox(side.forearm, At({0.0f, 0.0f, -11.6f}), {1.7f, 1.3f, 1.9f},
                 {Leather, Style::Cloth, Dark}, "hand");
        b.AddLimb(side.thigh, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -11.0f}, 3.3f, 2.6f, 6, suit,
                  "thigh");
        b.AddBox(side.shin, At({2.3f, 0.0f, 0.2f}), {1.0f, 2.0f, 1.9f}, armour, "knee");
        b.AddLimb(side.shin, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.3f}, 2.7f, 2.1f, 6, armour,
                  "shin");
        b.AddBox(side.foot, At({1.9f, 0.0f, -1.4f}), {4.2f, 2.3f, 1.6f}, boots, "foot");
    }

    // The rifle lies along the left forearm's axis (its -z), past the hand; the forearm's +x is
    // up when the arm points forward.
    const int gunArm = r.side[1].forearm;
    // Fixed to the forearm bone, the rifle follows each arm pose without rotations of its own. Its
    // barrel starts at -17, inside this box, so no gap shows between them.
    b.AddBox(gunArm, At({0.7f, 0.0f, -13.0f}), {2.0f, 1.4f, 5.2f}, metal);
    b.AddLimb(gunArm, {0.9f, 0.0f, -17.0f}, {0.9f, 0.0f, -26.0f}, 1.1f, 1.0f, 5, metal);
    b.AddBox(gunArm, At({-2.3f, 0.0f, -11.5f}), {1.3f, 1.0f, 1.5f},
             {Gunmetal, Style::Armour, Orange});
    b.AddBox(gunArm, At({3.0f, 0.0f, -14.0f}), {0.6f, 0.6f, 1.6f}, {Red, Style::Glow, Red});

    // Comes after the last part, since the model and the skin are both made from this builder and
    // have to agree on where each part lies in the picture.
    b.PackSkin(256);

    // The clips hold references to b, r and ready, so they may be called only while this function
    // runs; BakeClips below does that and returns finished poses.
    auto ready = [&b, &r](float breath) { return ReadyPose(b, r, breath); };
    std::vector<AnimationClip> clips;
    clips.push_back({"stand", 40, [&](float p, int) { return ready(std::sin(2.0f * Pi * p)); }});
    clips.push_back(
        {"walk", 16, [&](float p, int) {
             Pose pose = ready(0.0f);
             const float phi = 2.0f * Pi * p;
             pose.rotation[r.spine] = Euler(7.0f, 2.0f * std::sin(phi), 6.0f * std::sin(phi));
             pose.rotation[r.head] = Euler(-5.0f, 0.0f, -5.0f * std::sin(phi));
             for (int s = 0; s < 2; ++s) {
                 // The legs are half a cycle apart, so one swings forward while the other goes
                 // back.
                 const float psi = phi + (s == 0 ? 0.0f : Pi);
                 const float swing = 30.0f * std::sin(psi);
                 // The knee bends beyond 6 degrees only while cos(psi) is positive, which is when
                 // the leg travels forward; it peaks at 61 as the thigh passes the vertical. The
                 // max also keeps a negative base out of pow, where a fractional power gives NaN.
                 const float knee = 6.0f + 55.0f * std::pow(std::max(0.0f, std::cos(psi)), 1.5f);
                 const BipedSide& side = r.side[s];
                 pose.rotation[side.thigh] = Euler(-swing, 3.0f * Sign(s));
                 pose.rotation[side.shin] = Euler(knee);
                 // Offsets most of the thigh's pitch and part of the knee's: at full forward
                 // swing, -30 + 6 + 20.4 leaves the foot at -3.6 degrees.
                 pose.rotation[side.foot] = Euler(0.8f * swing - 0.6f * knee);
             }
             // The free arm swings against its own leg; the rifle arm only bobs.
             const float freeSwing = 26.0f * std::sin(phi);
             pose.rotation[r.side[0].upperArm] = Euler(freeSwing, 8.0f);
             pose.rotation[r.side[0].forearm] =
                 Euler(-22.0f - 14.0f * std::max(0.0f, -std::sin(phi)));
             // The doubled angle gives one bob for each step, two in a cycle.
             pose.rotation[r.side[1].upperArm] = Euler(-18.0f + 4.0f * std::sin(2.0f * phi), -6.0f);
             return pose;
         }});
    clips.push_back(
        {"attack", 16, [&](float p, int) {
             Pose pose = ready(0.0f);
             // Rises over the first 30% of the clip, holds, and sinks again from 80%. It is 0 at
             // frame 0, so the clip opens close to the ready stance.
             const float raise = SmoothStep(0.0f, 0.3f, p) * (1.0f - SmoothStep(0.8f, 1.0f, p));
             float kick = 0.0f;
             if (p > 0.3f && p < 0.75f) {
                 // Gives two recoils: about 0.87 at frame 5, then 0.25 and 0.56 at frames 9 and
                 // 10. Without the max, the even power would turn the cosine's negative half into
                 // further kicks.
                 kick = std::pow(std::max(0.0f, std::cos((p - 0.3f) / 0.15f * Pi)), 4.0f);
             }
             const BipedSide& gun = r.side[1];
             pose.rotation[gun.upperArm] =
                 Euler(Lerp(-16.0f, -78.0f, raise) + 10.0f * kick, Lerp(-6.0f, 4.0f, raise));
             pose.rotation[gun.forearm] =
                 Euler(Lerp(-78.0f, -8.0f, raise) - 6.0f * kick, 0.0f, 6.0f);
             pose.rotation[r.spine] = Euler(3.0f - 6.0f * kick, 0.0f, -8.0f * raise);
             // The head's yaw undoes the spine's, so the face stays on the target line while the
             // torso turns.
             pose.rotation[r.head] = Euler(-3.0f + 4.0f * kick, 0.0f, 8.0f * raise);
             pose.rotation[r.side[0].thigh] = Euler(-16.0f * raise, 5.0f);
             pose.rotation[r.side[0].shin] = Euler(7.0f + 10.0f * raise);
             pose.rotation[r.side[1].thigh] = Euler(12.0f * raise, -5.0f);
             return pose;
         }});
    clips.push_back({"pain", 12, [&](float p, int) {
                         Pose pose = ready(0.0f);
                         // The exponent moves the peak from p = 0.5 to about 0.32, so the blow is
                         // at its height by frame 4 of 12 and the remaining frames are recovery.
                         const float k = std::sin(Pi * std::pow(p, 0.6f));
                         pose.rotation[r.spine] = Euler(3.0f - 20.0f * k, 8.0f * k);
                         pose.rotation[r.head] = Euler(-3.0f - 22.0f * k, -6.0f * k);
                         pose.rotation[r.side[0].upperArm] = Euler(-35.0f * k, 9.0f + 25.0f * k);
                         pose.rotation[r.side[0].forearm] = Euler(-28.0f - 40.0f * k);
                         pose.rotation[r.side[1].upperArm] = Euler(-16.0f + 18.0f * k, -6.0f);
                         for (int s = 0; s < 2; ++s) {
                             pose.rotation[r.side[s].thigh] =
                                 Euler(-3.0f - 12.0f * k, 4.0f * Sign(s));
                             pose.rotation[r.side[s].shin] = Euler(7.0f + 24.0f * k);
                             pose.rotation[r.side[s].foot] = Euler(-4.0f - 12.0f * k);
                         }
                         return pose;
                     }});
    clips.push_back({"death", 30, [&](float p, int) {
                         Pose pose = ready(0.0f);
                         // The body tips backward from p = 0.15 to 0.7, then bounces by up to 6
                         // degrees until 0.85. The knees fold most at 0.375 and are straight again
                         // by 0.75. The clamps keep bounce and buckle at rest afterwards, so
                         // frames 26 to 29 hold one lying pose.
                         const float fall = SmoothStep(0.15f, 0.7f, p);
                         const float bounce = std::sin(Pi * Clamp01((p - 0.7f) / 0.15f)) * 6.0f;
                         const float buckle = std::sin(Pi * Clamp01(p / 0.75f));
                         pose.rotation[r.pelvis] = Euler(-86.0f * fall + bounce);
                         pose.rotation[r.spine] = Euler(10.0f * buckle - 6.0f * fall);
                         pose.rotation[r.head] = Euler(-25.0f * fall, 0.0f, 20.0f * fall);
                         for (int s = 0; s < 2; ++s) {
                             const float sign = Sign(s);
                             const BipedSide& side = r.side[s];
                             pose.rotation[side.thigh] =
                                 Euler(-35.0f * buckle - 8.0f * fall, 8.0f * sign * fall);
                             pose.rotation[side.shin] = Euler(60.0f * buckle + 5.0f);
                             pose.rotation[side.foot] = Euler(-20.0f * buckle + 30.0f * fall);
                             pose.rotation[side.upperArm] = Euler(
                                 -70.0f * fall, (s == 0 ? 9.0f : -6.0f) + 50.0f * sign * fall);
                         }
                         pose.rotation[r.side[1].forearm] = Euler(-78.0f + 50.0f * fall);
                         pose.rotation[r.side[0].forearm] = Euler(-28.0f - 30.0f * fall);
                         return pose;
                     }});

    // A braced list is evaluated left to right, so the model is built before the skin is painted.
    // Both use the Player entry, which keeps the skin path inside the model equal to the path the
    // skin is written to.
    return {SceneFiles::Player,
            b.BuildMd2(std::string(SceneFiles::Player.texture), BakeClips(clips)),
            b.PaintSkin(GunnerPalette(), 0x6A11u)};
}

} // namespace contentgen
