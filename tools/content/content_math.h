// content_math.h - the small vector and rotation math of the content tool.
//
// Conventions are the kit's: left-handed, y up, a model's front is -Z (so its
// left is +X), row vectors (p' = p * M), angles in radians. A rotation is a
// 3 x 3 matrix whose rows are the rotated X, Y and Z axes; R1 * R2 applies R1
// first. Quaternions are (x, y, z, w) and turn into the same matrices as the
// kit's axis rotations (a positive angle about Y turns +X toward -Z).
#pragma once

#include <array>
#include <cmath>

namespace content {

constexpr float kPi = 3.14159265358979f;
inline float Radians(float degrees) { return degrees * kPi / 180.0f; }

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(float s, V3 a) { return a * s; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The kit's cross product (left-handed): Cross(X, Y) = Z.
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalized(V3 a) {
    float l = Length(a);
    return l > 0 ? a * (1.0f / l) : a;
}
inline V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

struct M3 {
    V3 r[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
inline V3 operator*(V3 v, const M3& m) { return m.r[0] * v.x + m.r[1] * v.y + m.r[2] * v.z; }
inline M3 operator*(const M3& a, const M3& b) {
    M3 out;
    for (int i = 0; i < 3; ++i) out.r[i] = a.r[i] * b;
    return out;
}
inline M3 Transposed(const M3& m) {
    M3 t;
    t.r[0] = {m.r[0].x, m.r[1].x, m.r[2].x};
    t.r[1] = {m.r[0].y, m.r[1].y, m.r[2].y};
    t.r[2] = {m.r[0].z, m.r[1].z, m.r[2].z};
    return t;
}
inline M3 RotX(float a) {
    float c = std::cos(a), s = std::sin(a);
    M3 m;
    m.r[1] = {0, c, s};
    m.r[2] = {0, -s, c};
    return m;
}
inline M3 RotY(float a) {
    float c = std::cos(a), s = std::sin(a);
    M3 m;
    m.r[0] = {c, 0, -s};
    m.r[2] = {s, 0, c};
    return m;
}
inline M3 RotZ(float a) {
    float c = std::cos(a), s = std::sin(a);
    M3 m;
    m.r[0] = {c, s, 0};
    m.r[1] = {-s, c, 0};
    return m;
}
// Euler angles applied X, then Y, then Z (the frames' rotation order 0).
inline M3 RotXYZ(V3 a) { return RotX(a.x) * RotY(a.y) * RotZ(a.z); }
// The angles that RotXYZ turns back into m.
inline V3 EulerXYZ(const M3& m) {
    float sy = -m.r[0].z;
    sy = sy > 1 ? 1 : sy < -1 ? -1 : sy;
    float b = std::asin(sy);
    if (std::fabs(std::cos(b)) < 1e-5f) return {std::atan2(-m.r[2].y, m.r[1].y), b, 0.0f};
    return {std::atan2(m.r[1].z, m.r[2].z), b, std::atan2(m.r[0].y, m.r[0].x)};
}
// The rotation that turns direction from onto direction to (the shortest way).
inline M3 RotBetween(V3 from, V3 to) {
    from = Normalized(from);
    to = Normalized(to);
    V3 axis = Cross(from, to);
    float s = Length(axis), c = Dot(from, to);
    if (s < 1e-6f) {
        if (c > 0) return M3{};
        V3 any = std::fabs(from.x) < 0.9f ? V3{1, 0, 0} : V3{0, 1, 0};
        axis = Normalized(Cross(from, any));
        s = 0;
        c = -1;
    } else {
        axis = axis * (1.0f / s);
    }
    // Rodrigues in row-vector form: v' = v c + (axis x v)... built so that
    // from * R = to with the kit's cross product.
    float t = 1 - c;
    V3 a = axis;
    M3 m;
    m.r[0] = {t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y};
    m.r[1] = {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x};
    m.r[2] = {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c};
    return m;
}

// Quaternion (x, y, z, w) of a rotation matrix, w >= 0.
inline std::array<float, 4> QuaternionOf(const M3& m) {
    float m00 = m.r[0].x, m01 = m.r[0].y, m02 = m.r[0].z;
    float m10 = m.r[1].x, m11 = m.r[1].y, m12 = m.r[1].z;
    float m20 = m.r[2].x, m21 = m.r[2].y, m22 = m.r[2].z;
    float trace = m00 + m11 + m22;
    std::array<float, 4> q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m12 - m21) / s, (m20 - m02) / s, (m01 - m10) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m20 + m02) / s, (m12 - m21) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m20 - m02) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m20 + m02) / s, (m12 + m21) / s, 0.25f * s, (m01 - m10) / s};
    }
    if (q[3] < 0)
        for (float& v : q) v = -v;
    return q;
}
// The matrix of a unit quaternion (the kit's axis-rotation convention).
inline M3 MatrixOf(const std::array<float, 4>& q) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    M3 m;
    m.r[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    m.r[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    m.r[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    return m;
}

// A rigid placement: rotation, then translation.
struct Xform {
    M3 rot;
    V3 pos;
    V3 Apply(V3 p) const { return p * rot + pos; }
    V3 ApplyDir(V3 d) const { return d * rot; }
};
// a placed in b's space: p * a * b.
inline Xform Compose(const Xform& a, const Xform& b) { return {a.rot * b.rot, a.pos * b.rot + b.pos}; }
inline Xform Inverse(const Xform& a) {
    M3 t = Transposed(a.rot);
    return {t, -(a.pos * t)};
}

inline float Smooth(float t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return t * t * (3 - 2 * t);
}

}  // namespace content
