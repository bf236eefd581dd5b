// vec3.h - the game's three-float vector: positions, rotations (radians),
// scales and capsule ends.
#pragma once

#include "kit_types.h"

struct Vec3 {
    // Fields start at (-1, -1, -1): the game's way of marking "not yet set".
    float x = -1.0f, y = -1.0f, z = -1.0f;

    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3(KitVector v) : x(v.x), y(v.y), z(v.z) {}
    operator KitVector() const { return KitVector{x, y, z}; }

    // Scales to unit length; a zero vector stays zero.
    void Normalize();
    float Length() const;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
};
