// kit_math.h - colours, vectors, matrices and the capsule test.
//
// Matrices are row-vector form (p' = p * M): rows 0-2 are the axes, row 3 the
// origin. Angles are radians. All functions are pure and backend-free.
#pragma once

#include "kit_types.h"

// Colours
PackedColor PackColor(int r, int g, int b);                      // 0xFFRRGGBB, each channel clamped to 0..255
FloatColor MakeFloatColor(float r, float g, float b, float a);   // the four floats unchanged (no scaling)

// Vectors
KitVector MakeVector(float x, float y, float z);
KitVector VectorAdd(KitVector a, KitVector b);
KitVector VectorSub(KitVector a, KitVector b);
KitVector VectorScale(KitVector v, float s);
float VectorDot(KitVector a, KitVector b);
KitVector VectorCross(KitVector a, KitVector b);
float VectorLength(KitVector v);
KitVector VectorTransform(KitVector p, const Matrix4& m);        // p * m as a point (row 3 added)
KitVector VectorTransformDirection(KitVector v, const Matrix4& m);   // v * m as a direction (row 3 left out)

// Unit vectors. What a vector too short to have a direction becomes depends
// on the caller, so each rule has a name of its own:
// - VectorNormalizeOr: the caller's fallback when |v| is 1e-6 or less (a
//   particle without a velocity faces up, a turn about no axis turns nothing);
// - NormalizeVector: (-1, -1, -1) when |v|^2 is below 1e-7, the model data's
//   rule (a degenerate face adds (-1, -1, -1) to its vertices' normals).
KitVector VectorNormalizeOr(KitVector v, KitVector fallback);
KitVector NormalizeVector(KitVector v);

// Matrices
Matrix4 IdentityMatrix();
Matrix4 MultiplyMatrix(const Matrix4& a, const Matrix4& b);      // a then b: p * (a * b)
Matrix4 InvertMatrix(const Matrix4& m);                          // general 4 x 4 inverse; identity when singular
Matrix4 MakeXRotation(float angle);
Matrix4 MakeYRotation(float angle);                              // rows (c,0,-s,0), (0,1,0,0), (s,0,c,0), (0,0,0,1)
Matrix4 MakeZRotation(float angle);
Matrix4 MakeAxisRotation(KitVector axis, float angle);           // axis made unit length (none: identity); equals MakeYRotation for (0,1,0)
Matrix4 MakeScaleMatrix(KitVector s);
Matrix4 MakeTranslationMatrix(KitVector t);
// A 4 x 3 matrix as files store it (12 floats: rows 0-3, three columns each,
// row-vector form) made 4 x 4: column 3 becomes (0, 0, 0, 1).
Matrix4 ExpandMatrix4x3(const float* values);

// Capsules: non-zero when the closest distance between segment a1-a2 and
// segment b1-b2 is strictly less than ra + rb (squares compared).
int CapsulesOverlap(KitVector a1, KitVector a2, float ra, KitVector b1, KitVector b2, float rb);
