// game_types.h - the small value types and facts that every game folder
// shares: the three-float vector, an attack capsule's two ends, and where the
// boss's two tuning tables live. Sits below app, editor, fighters and data.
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

// The two ends of an attack capsule in a hand frame: root is a point of the
// frame, tip the offset from the root to the other end along the frame's axes.
struct CapsuleEnds {
    Vec3 tip;
    Vec3 root;
};

// The boss's tuning tables, relative to the working folder. Read at loading,
// at every reset and by the edit mode; written by the edit mode's Save.
inline constexpr const char* BossStatusPath = "data/csv/BossStatus.csv";
inline constexpr const char* BossCollPath = "data/csv/BossColl.csv";
