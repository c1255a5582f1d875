/*
 * Supplies vector, matrix and easing arithmetic as inline functions without shared state. The
 * rotation builders take radians, so angles in degrees go through Radians first. Matrices act on
 * column vectors, so the right-hand factor of a product acts first, and Transform chains
 * placements in the same order.
 */
#pragma once
// The small amount of vector algebra the content generator needs: points, directions and
// rotations in float. Kept here rather than borrowed so that the generator depends on nothing but
// libpng.

#include <cmath>

namespace contentgen {

constexpr float Pi = 3.14159265358979f;

inline float Radians(float degrees) {
    return degrees * (Pi / 180.0f);
}

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
};

inline float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}
inline Vec3 Normalize(const Vec3& v) {
    const float len = Length(v);
    // A zero vector has no direction, so it yields +z instead of dividing by zero.
    return len > 0.0f ? v * (1.0f / len) : Vec3{0.0f, 0.0f, 1.0f};
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
// The edges must differ, as their distance is the divisor. Outside them the result stays at 0 or
// 1, and the slope is zero at both: from 0 to 0.4, v = 0.1 gives t = 0.25 and a result of 0.15625.
inline float SmoothStep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Rotation matrix, rows m[row][column]; applied to column vectors.
struct Mat3 {
    // Starts as the identity, which lets the rotation builders below set only the four entries
    // they change.
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Vec3 operator*(const Vec3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3 operator*(const Mat3& o) const {
        Mat3 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
            }
        }
        return r;
    }
};

// A positive angle turns +y towards +z.
inline Mat3 RotX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat3 r;
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}
// A positive angle turns +z towards +x, which is why the minus sign sits in the lower row here.
inline Mat3 RotY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat3 r;
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}
// A positive angle turns +x towards +y.
inline Mat3 RotZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat3 r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

// A rigid placement: rotate, then move.
struct Transform {
    Mat3 rotation;
    Vec3 origin;

    Vec3 Apply(const Vec3& p) const { return rotation * p + origin; }
    // The result applies inner first: (a * b).Apply(p) equals a.Apply(b.Apply(p)), so the inner
    // origin is rotated before the outer one is added.
    Transform operator*(const Transform& inner) const {
        return {rotation * inner.rotation, rotation * inner.origin + origin};
    }
};

inline Transform At(const Vec3& origin, const Mat3& rotation = Mat3{}) {
    return {rotation, origin};
}

} // namespace contentgen
