// anim_files.h - a move as an animation file: the fighter's frames and one
// animation set whose key sets sample the move's pose.
//
// Every bone gets a rotation and a translation: keys at every step of the
// move from 0 to its total in the key style the move names; a value that
// never changes is one key. Rotations are the bones' whole local rotations
// (quaternions, or Euler angles in the frames' XYZ order kept continuous from
// key to key); translations are the local ones, the pelvis's carrying its
// offset.
#pragma once

#include "moves.h"
#include "mv1_writer.h"

namespace content {

Mv1Builder BuildAnimationFile(const Skeleton& s, const Move& move);

// The offset and scale bytes of 16-bit packed values that cover [lo, hi]
// with the finest scale the bytes can give.
struct PackedRange {
    uint8_t offsetByte = 0x80, scaleByte = 0x01;
    float offset = 0, scale = 1;
};
PackedRange ChoosePackedRange(float lo, float hi);

}  // namespace content
