// A crawling parasite: a swollen, veined flesh sac on six high-kneed chitin legs, a head with
// glowing eyes and snapping mandibles at the front (+x), and a scorpion tail curled over its back.

#include "contentgen/Characters.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// The enumerators index the palette and are also what the materials below name, so a new colour
// needs an entry in both places.
enum ParasiteRamp { Dark, Flesh, Vein, Shell, ShellDark, Eye, Ivory, Maw };

Palette ParasitePalette() {
    Palette p;
    // The fill overwrites the whole palette, so it has to come before the named ramps; it leaves a
    // neutral colour in any entry they do not set.
    p.fill(MakeRamp(120, 90, 110));
    p[Dark] = MakeRamp(40, 24, 40);
    p[Flesh] = MakeRamp(212, 118, 132);
    p[Vein] = MakeRamp(120, 28, 78);
    p[Shell] = MakeRamp(100, 54, 108);
    p[ShellDark] = MakeRamp(56, 30, 66);
    p[Eye] = MakeRamp(150, 255, 60);
    p[Ivory] = MakeRamp(226, 212, 168);
    p[Maw] = MakeRamp(70, 12, 24);
    return p;
}

// Also sizes legX and spread in BuildParasite. With a larger count, their missing entries would
// silently be zero.
constexpr int LegPairs = 3;

// The femur and tibia are bone indices returned by AddBone, used to attach geometry and to address
// Pose::rotation.
struct Leg {
    int femur, tibia;
    float sign; // +1 on the +y side
    int group;  // tripod gait: legs of one group step together
};

// Bone indices of the finished skeleton, filled in by BuildParasite and read by CalmPose and the
// clips. The two mandibles are ordered +y side first, as is each pair of legs.
struct ParasiteRig {
    int thorax, head, abdomen, tail[3];
    int mandible[2];
    Leg legs[2 * LegPairs];
};

// Forward swing of a leg in degrees: a yaw whose sign depends on the side the leg sticks out to.
Mat3 LegAngles(const Leg& leg, float forward, float lift) {
    // Multiplying both angles by the side sign mirrors the motion, so callers pass the same
    // forward and lift values for left and right legs.
    return Euler(0.0f, leg.sign * lift, -leg.sign * forward);
}

// The base of every clip. Breath runs from -1 to 1. A clip that then assigns a bone's rotation
// replaces the calm value instead of adding to it, so any offset it wants to keep has to be
// repeated there.
Pose CalmPose(const CharacterBuilder& b, const ParasiteRig& r, float breath) {
    Pose pose = b.RestPose();
    // The right-hand factor acts first, so the sac swells along its own axes and is tilted
    // afterwards. A full breath scales it by 1.03, 1.05 and 1.05.
    pose.rotation[r.abdomen] =
        Euler(-2.0f * breath) *
        Stretch(1.0f + 0.03f * breath, 1.0f + 0.05f * breath, 1.0f + 0.05f * breath);
    pose.rotation[r.head] = Euler(3.0f * breath, 0.0f, 4.0f * std::sin(breath * 1.3f));
    pose.rotation[r.tail[0]] = Euler(-4.0f * breath);
    pose.rotation[r.tail[2]] = Euler(6.0f * breath);
    // Opposite signs open the pair symmetrically. The angle stays between 2 and 10 degrees, so the
    // mandibles never swing past their modelled position.
    pose.rotation[r.mandible[0]] = Euler(0.0f, 0.0f, 6.0f + 4.0f * breath);
    pose.rotation[r.mandible[1]] = Euler(0.0f, 0.0f, -6.0f - 4.0f * breath);
    return pose;
}

} // namespace

// Works in stages on one builder: bones, then the parts hung on them, then the skin packing, and
// last the clips, which are baked into the model. A bone must exist before a child or a part can
// name its index.
CharacterAsset BuildParasite() {
    CharacterBuilder b;
    ParasiteRig r{};
    // The root sits a little behind the thorax so that the legs straddle the origin.
    r.thorax = b.AddBone(-1, {4.0f, 0.0f, 15.0f});
    r.head = b.AddBone(r.thorax, {9.5f, 0.0f, 1.0f});
    r.abdomen = b.AddBone(r.thorax, {-6.0f, 0.0f, 1.0f});
    r.tail[0] = b.AddBone(r.abdomen, {-15.0f, 0.0f, 6.0f});
    // This offset and the next one repeat the end points of the tail limbs drawn below, {-3, 0,
    // 11} and {2.5, 0, 10}. Change them together or the segments come apart.
    r.tail[1] = b.AddBone(r.tail[0], {-3.0f, 0.0f, 11.0f});
    r.tail[2] = b.AddBone(r.tail[1], {2.5f, 0.0f, 10.0f});
    for (int s = 0; s < 2; ++s) {
        const float sign = s == 0 ? 1.0f : -1.0f;
        r.mandible[s] = b.AddBone(r.head, {7.5f, 2.8f * sign, -1.8f});
    }
    const float legX[LegPairs] = {6.0f, 0.0f, -6.0f};
    const float spread[LegPairs] = {5.0f, 0.0f, -5.0f};
    for (int i = 0; i < LegPairs; ++i) {
        for (int s = 0; s < 2; ++s) {
            const float sign = s == 0 ? 1.0f : -1.0f;
            // Pairs run from front to back, so legs[0] and legs[1] are the front pair. The attack
            // clip relies on this order.
            Leg& leg = r.legs[2 * i + s];
            leg.sign = sign;
            // Alternates along and across the body: group 0 is the front and rear legs on +y with
            // the middle leg on -y, and group 1 is the mirror image. Three spread feet are
            // therefore down while the others step.
            leg.group = (i + s) % 2;
            leg.femur = b.AddBone(r.thorax, {legX[i], 5.5f * sign, -1.0f});
            leg.tibia = b.AddBone(leg.femur, {spread[i], 11.0f * sign, 11.0f});
        }
    }

    const Material shell{Shell, Style::Chitin, ShellDark};
    const Material flesh{Flesh, Style::Flesh, Vein};
    const Material ivory{Ivory, Style::Bone, Ivory};

    b.AddBall(r.thorax, {0.0f, 0.0f, 0.0f}, {8.5f, 7.0f, 6.0f}, 8, 6, shell);
    b.AddBall(r.head, {4.0f, 0.0f, 0.0f}, {6.0f, 5.4f, 4.6f}, 10, 7, {Flesh, Style::Face, Eye});
    for (int s = 0; s < 2; ++s) {
        const float sign = s == 0 ? 1.0f : -1.0f;
        // The tip bends inward by 2.2 from a root 2.8 off the centre line, which leaves it 0.6
        // short of the middle, so the two tips do not cross at rest.
        b.AddLimb(r.mandible[s], {0.0f, 0.0f, 0.0f}, {7.5f, -2.2f * sign, -2.5f}, 1.4f, 0.35f, 4,
                  ivory, "mandible");
    }
    b.AddBall(r.abdomen, {-9.0f, 0.0f, 2.5f}, {11.5f, 9.5f, 8.5f}, 10, 7, flesh);
    for (int k = 0; k < 3; ++k) {
        // Each spike sits 5 units further back and 0.6 lower, from x = -4, z = 10 to x = -14, z =
        // 8.8. The sac peaks at z = 11, so the roots are buried in the flesh.
        const Vec3 base{-4.0f - 5.0f * static_cast<float>(k), 0.0f, 10.0f - 0.6f * k};
        b.AddLathe(r.abdomen, At(base, Euler(-25.0f)), {{-0.5f, 1.8f, 1.5f}, {4.5f, 0.0f, 0.0f}}, 5,
                   ivory, "spike");
    }
    b.AddLimb(r.tail[0], {0.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 11.0f}, 3.4f, 2.8f, 6, shell, "tail");
    b.AddLimb(r.tail[1], {0.0f, 0.0f, 0.0f}, {2.5f, 0.0f, 10.0f}, 2.8f, 2.2f, 6, shell, "tail");
    b.AddLathe(r.tail[2], At({0.0f, 0.0f, 0.0f}, Euler(115.0f)),
               {{-1.5f, 1.6f, 1.6f}, {0.0f, 2.6f, 2.4f}, {3.0f, 2.2f, 2.0f}, {9.0f, 0.0f, 0.0f}}, 7,
               ivory);
    b.AddBall(r.tail[2], {0.0f, 0.0f, 0.0f}, {1.2f, 1.2f, 1.2f}, 6, 4, {Eye, Style::Glow, Eye});

    for (const Leg& leg : r.legs) {
        // Shared by the end of the tibia and the start of the claw, which also have the same
        // radius of 0.9 there, so the two meet without a step.
        const Vec3 hoof{0.0f, 5.0f * leg.sign, -17.0f};
        b.AddLimb(leg.femur, {0.0f, 0.0f, 0.0f}, {0.0f, 11.0f * leg.sign, 11.0f}, 2.0f, 1.5f, 5,
                  shell, "femur");
        b.AddLimb(leg.tibia, {0.0f, 0.0f, 0.0f}, hoof, 1.5f, 0.9f, 4, shell, "tibia");
        b.AddCone(leg.tibia, hoof, {0.0f, 6.0f * leg.sign, -21.5f}, 0.9f, 4, ivory, "claw");
    }

    b.PackSkin(256);

    // The clips hold references to this lambda, the builder and the rig. That works because
    // BakeClips runs them before this function returns; they must not be kept for longer.
    auto calm = [&b, &r](float breath) { return CalmPose(b, r, breath); };
    std::vector<AnimationClip> clips;
    // The motion is built from sines of one full turn of p, so the end of the clip meets its start
    // and it can loop.
    clips.push_back({"stand", 40, [&](float p, int) {
                         Pose pose = calm(std::sin(2.0f * Pi * p));
                         for (const Leg& leg : r.legs) {
                             // The side and the bone index serve as a phase offset in radians,
                             // which keeps the legs from twitching in unison.
                             const float fidget =
                                 2.0f * std::sin(2.0f * Pi * p + leg.sign + leg.femur);
                             pose.rotation[leg.femur] = LegAngles(leg, fidget, 0.0f);
                         }
                         return pose;
                     }});
    clips.push_back({"walk", 16, [&](float p, int) {
                         const float phi = 2.0f * Pi * p;
                         Pose pose = calm(std::sin(2.0f * phi) * 0.5f);
                         pose.rotation[r.thorax] =
                             Euler(0.0f, 3.0f * std::sin(phi), 4.0f * std::sin(phi));
                         pose.rotation[r.tail[0]] = Euler(-4.0f, 0.0f, -8.0f * std::sin(phi));
                         for (const Leg& leg : r.legs) {
                             // The second group runs half a cycle behind the first. A foot is
                             // lifted only while cos(psi) is positive, which is when its swing
                             // moves forward: at psi = 0 the swing is 0 and the lift 22, at 90
                             // degrees the swing is 22 and the lift 0. It then travels back on the
                             // ground.
                             const float psi = phi + (leg.group == 0 ? 0.0f : Pi);
                             const float lift = 22.0f * std::max(0.0f, std::cos(psi));
                             pose.rotation[leg.femur] = LegAngles(leg, 22.0f * std::sin(psi), lift);
                             // Turns the shin back by half the lift, 11 degrees at the peak, so
                             // that it stays more upright than the femur.
                             pose.rotation[leg.tibia] = Euler(0.0f, -leg.sign * 0.5f * lift);
                         }
                         return pose;
                     }});
    clips.push_back({"attack", 16, [&](float p, int) {
                         Pose pose = calm(0.0f);
                         // Rears up until p = 0.35, holds, and sinks back between 0.55 and 0.9.
                         // The strike is a half sine from 0.35 to 0.65 inside that window; at p =
                         // 0.5 both are 1, so the head pitches by -10 + 30 = 20 degrees.
                         const float rear =
                             SmoothStep(0.0f, 0.35f, p) * (1.0f - SmoothStep(0.55f, 0.9f, p));
                         const float strike = std::sin(Pi * Clamp01((p - 0.35f) / 0.3f));
                         pose.rotation[r.thorax] = Euler(-14.0f * rear);
                         pose.rotation[r.head] = Euler(-10.0f * rear + 30.0f * strike);
                         // Opens by 30 degrees while rearing and snaps to 10 at the height of the
                         // strike.
                         const float open = 30.0f * rear - 20.0f * strike;
                         pose.rotation[r.mandible[0]] = Euler(0.0f, 0.0f, 6.0f + open);
                         pose.rotation[r.mandible[1]] = Euler(0.0f, 0.0f, -6.0f - open);
                         pose.rotation[r.tail[0]] = Euler(12.0f * strike - 8.0f * rear);
                         pose.rotation[r.tail[1]] = Euler(25.0f * strike);
                         pose.rotation[r.tail[2]] = Euler(30.0f * strike);
                         for (int k = 0; k < 2; ++k) {
                             const Leg& leg = r.legs[k];
                             pose.rotation[leg.femur] = LegAngles(leg, 12.0f * rear, 35.0f * rear);
                         }
                         return pose;
                     }});
    clips.push_back({"pain", 12, [&](float p, int) {
                         Pose pose = calm(0.0f);
                         // The power below 1 moves the peak forward to about p = 0.31, giving a
                         // sudden flinch and a slower recovery. It is zero at both ends.
                         const float k = std::sin(Pi * std::pow(p, 0.6f));
                         pose.rotation[r.thorax] = Euler(-8.0f * k, 10.0f * k);
                         pose.rotation[r.head] = Euler(-25.0f * k, 0.0f, 15.0f * k);
                         pose.rotation[r.tail[1]] = Euler(-20.0f * k);
                         pose.rotation[r.abdomen] =
                             Euler(6.0f * k) *
                             Stretch(1.0f - 0.08f * k, 1.0f + 0.08f * k, 1.0f + 0.1f * k);
                         for (const Leg& leg : r.legs) {
                             pose.rotation[leg.femur] = LegAngles(leg, 0.0f, 14.0f * k);
                         }
                         return pose;
                     }});
    clips.push_back(
        {"death", 30, [&](float p, int) {
             Pose pose = calm(0.0f);
             const float sink = SmoothStep(0.1f, 0.6f, p);
             // Three full shakes over the clip, faded out from the middle onwards so that the last
             // pose is still.
             const float twitch = std::sin(Pi * 6.0f * p) * (1.0f - SmoothStep(0.5f, 1.0f, p));
             pose.rotation[r.thorax] = Euler(6.0f * sink, 8.0f * twitch * sink);
             pose.rotation[r.head] = Euler(35.0f * sink, 0.0f, 10.0f * twitch);
             pose.rotation[r.abdomen] =
                 Euler(-6.0f * sink) * Stretch(1.0f, 1.0f + 0.1f * sink, 1.0f - 0.15f * sink);
             // Each tail bone hangs from the one before, so the bends accumulate to 55 + 40 + 30 =
             // 125 degrees at the last one.
             pose.rotation[r.tail[0]] = Euler(-55.0f * sink);
             pose.rotation[r.tail[1]] = Euler(-40.0f * sink);
             pose.rotation[r.tail[2]] = Euler(-30.0f * sink);
             for (const Leg& leg : r.legs) {
                 // Knees give way outward until the body lies on the floor.
                 pose.rotation[leg.femur] = LegAngles(leg, 4.0f * twitch, -30.0f * sink);
                 pose.rotation[leg.tibia] = Euler(0.0f, leg.sign * 95.0f * sink);
             }
             return pose;
         }});

    // A braced list is evaluated left to right, so the model is built before the skin is painted.
    return {SceneFiles::Parasite,
            b.BuildMd2(std::string(SceneFiles::Parasite.texture), BakeClips(clips)),
            b.PaintSkin(ParasitePalette(), 0x9A7Au)};
}

} // namespace contentgen
