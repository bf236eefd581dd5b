// game_types.cpp - the game's vector.
#include "common/game_types.h"

#include <cmath>

// Euclidean length; the default (-1, -1, -1) gives sqrt(3), about 1.732.
float Vec3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::Normalize() {
    float length = std::sqrt(x * x + y * y + z * z);
    // Dividing a zero vector would give NaN, so it stays zero.
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
}
