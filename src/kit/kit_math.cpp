// kit_math.cpp - colours, vectors, row-vector matrices and the capsule test.
#include "kit_math.h"

#include <algorithm>
#include <cmath>

// ---- Colours ---------------------------------------------------------------

static int ClampChannel(int v) { return std::clamp(v, 0, 255); }

// Each channel is clamped to 0..255 and the top byte is always full alpha, so (300, -5, 128) packs
// as 0xFFFF0080.
PackedColor PackColor(int r, int g, int b) {
    return 0xFF000000u | (unsigned)ClampChannel(r) << 16 | (unsigned)ClampChannel(g) << 8 | (unsigned)ClampChannel(b);
}

FloatColor MakeFloatColor(float r, float g, float b, float a) { return FloatColor{r, g, b, a}; }

// ---- Vectors ---------------------------------------------------------------

KitVector MakeVector(float x, float y, float z) { return KitVector{x, y, z}; }
KitVector VectorAdd(KitVector a, KitVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KitVector VectorSub(KitVector a, KitVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KitVector VectorScale(KitVector v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float VectorDot(KitVector a, KitVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed component order: (1,0,0) cross (0,1,0) gives (0*0-0*1, 0*0-1*0, 1*1-0*0) = (0,0,1).
KitVector VectorCross(KitVector a, KitVector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float VectorLength(KitVector v) { return std::sqrt(VectorDot(v, v)); }

// Row vector times matrix with an implicit w of 1, so row 3 adds the translation; the result's w
// is dropped, with no perspective divide. A matrix whose row 3 is (5,0,0) moves (1,2,3) to
// (6,2,3).
KitVector VectorTransform(KitVector p, const Matrix4& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Same as VectorTransform with w taken as 0: row 3 is never read, so translation leaves a
// direction unchanged.
KitVector VectorTransformDirection(KitVector v, const Matrix4& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Below this length a vector's direction is rounding noise.
static constexpr float kMinDirectionLength = 1e-6f;
// The model data's threshold, on the squared length.
static constexpr float kMinModelLengthSquared = 1e-7f;

// Does no check of its own; both callers divide only after testing the length against their
// threshold.
static KitVector DivideByLength(KitVector v, float length) { return {v.x / length, v.y / length, v.z / length}; }

// A length at or below 1e-6 yields the fallback instead of a division, e.g. (0,0,0) gives fallback
// while (3,0,4) has length 5 and gives (0.6,0,0.8).
KitVector VectorNormalizeOr(KitVector v, KitVector fallback) {
    float length = VectorLength(v);
    return length > kMinDirectionLength ? DivideByLength(v, length) : fallback;
}

// Tests the squared length against 1e-7 and marks a too-short input with (-1,-1,-1), which is not
// unit length, so callers must look for that value rather than trust the result.
KitVector NormalizeVector(KitVector v) {
    float squared = VectorDot(v, v);
    if (squared < kMinModelLengthSquared) return {-1.0f, -1.0f, -1.0f};
    return DivideByLength(v, std::sqrt(squared));
}

// ---- Matrices --------------------------------------------------------------

Matrix4 IdentityMatrix() {
    Matrix4 r{};
    // r{} zeroed every entry, so only the diagonal needs setting.
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

// Entry (i,j) is row i of a dotted with column j of b; with row vectors, transforming by a*b
// applies a first and then b, which is why MakePlacement chains scale, rotations and translation
// in that order.
Matrix4 MultiplyMatrix(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Matrix4 InvertMatrix(const Matrix4& src) {
    // Cofactor expansion in double precision; a singular matrix has no
    // inverse, and the identity is the harmless answer for a camera query.
    double a[16], inv[16];
    // Flattens row by row, so a[5] is m[1][1] and a[12..14] is the translation row.
    for (int i = 0; i < 16; ++i) a[i] = src.m[i / 4][i % 4];
    // Each inv entry is a cofactor placed transposed, giving the adjugate; dividing it by the
    // determinant gives the inverse.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The determinant expands along the first row, reusing the cofactors already in inv[0],
    // inv[4], inv[8] and inv[12].
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exactly zero or non-finite determinant falls back; a tiny nonzero one still divides.
    if (det == 0.0 || !std::isfinite(det)) return IdentityMatrix();
    Matrix4 r;
    // The division stays in double and each entry is narrowed to float once.
    for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return r;
}

// Laid out for row vectors: at angle pi/2, (0,1,0) picks up row 1 = (0,c,s) = (0,0,1), so y turns
// toward z.
Matrix4 MakeXRotation(float angle) {
    Matrix4 r = IdentityMatrix();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[1][1] = c; r.m[1][2] = s;
    r.m[2][1] = -s; r.m[2][2] = c;
    return r;
}

// At angle pi/2, (1,0,0) picks up row 0 = (c,0,-s) = (0,0,-1), so x turns toward -z.
Matrix4 MakeYRotation(float angle) {
    Matrix4 r = IdentityMatrix();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c; r.m[0][2] = -s;
    r.m[2][0] = s; r.m[2][2] = c;
    return r;
}

// At angle pi/2, (1,0,0) picks up row 0 = (c,s,0) = (0,1,0), so x turns toward y.
Matrix4 MakeZRotation(float angle) {
    Matrix4 r = IdentityMatrix();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c; r.m[0][1] = s;
    r.m[1][0] = -s; r.m[1][1] = c;
    return r;
}

Matrix4 MakeAxisRotation(KitVector axis, float angle) {
    Matrix4 r = IdentityMatrix();
    KitVector unit = VectorNormalizeOr(axis, {0, 0, 0});
    // An axis too short to have a direction leaves the identity, as the zero fallback shows.
    if (unit.x == 0 && unit.y == 0 && unit.z == 0) return r;
    float n[3] = {unit.x, unit.y, unit.z};
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = (1.0f - c) * n[i] * n[j] + (i == j ? c : 0.0f);
    // Even permutations (i, j, k) add s * n_k, odd ones subtract it.
    r.m[0][1] += s * n[2]; r.m[1][2] += s * n[0]; r.m[2][0] += s * n[1];
    // For the axis (0,0,1) these lines set m[0][1]=s and m[1][0]=-s, the same matrix as
    // MakeZRotation, so both forms turn the same way.
    r.m[0][2] -= s * n[1]; r.m[2][1] -= s * n[0]; r.m[1][0] -= s * n[2];
    return r;
}

Matrix4 MakeScaleMatrix(KitVector s) {
    Matrix4 r = IdentityMatrix();
    // Zero or negative factors are taken as given.
    r.m[0][0] = s.x; r.m[1][1] = s.y; r.m[2][2] = s.z;
    return r;
}

// values holds 12 floats, 4 rows of 3 columns; column 3 keeps the identity's (0,0,0,1) and row 3
// holds the translation.
Matrix4 ExpandMatrix4x3(const float* values) {
    Matrix4 m = IdentityMatrix();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) m.m[row][col] = values[row * 3 + col];
    return m;
}

Matrix4 MakeTranslationMatrix(KitVector t) {
    Matrix4 r = IdentityMatrix();
    // Translation lives in row 3, matching the row-vector convention of VectorTransform.
    r.m[3][0] = t.x; r.m[3][1] = t.y; r.m[3][2] = t.z;
    return r;
}

// ---- Capsules --------------------------------------------------------------

// Squared closest distance between segments p1-q1 and p2-q2 (Ericson,
// Real-Time Collision Detection 5.1.9), degenerate segments included.
static double SegmentSegmentDistanceSquared(KitVector p1, KitVector q1, KitVector p2, KitVector q2) {
    // One threshold serves both for a segment short enough to count as a point (squared length)
    // and for segments parallel enough that denom is useless.
    const double eps = 1e-12;
    // Differences are taken in double so that nearby float points do not cancel to zero.
    double d1[3] = {double(q1.x) - p1.x, double(q1.y) - p1.y, double(q1.z) - p1.z};
    double d2[3] = {double(q2.x) - p2.x, double(q2.y) - p2.y, double(q2.z) - p2.z};
    double r[3] = {double(p1.x) - p2.x, double(p1.y) - p2.y, double(p1.z) - p2.z};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // a and e are the squared lengths of the two segments; f is the second direction dotted with
    // p1 - p2.
    double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    double s = 0.0, t = 0.0;
    if (a <= eps && e <= eps) {
        s = t = 0.0;
    } else if (a <= eps) {
        s = 0.0;
        // The first segment is a point, so t is its projection onto the second segment, clamped to
        // the segment.
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        double c = dot(d1, r);
        if (e <= eps) {
            t = 0.0;
            // The second segment is a point, so s is its projection onto the first segment,
            // clamped.
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            double b = dot(d1, d2);
            double denom = a * e - b * b;
            // For parallel segments any s gives the same distance, so s = 0 is taken and t follows
            // from it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            // t is derived from s; when it leaves 0..1 it is clamped, and s is worked out again
            // from the clamped end.
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    double diff[3];
    // Since r = p1 - p2, this is (p1 + s*d1) - (p2 + t*d2), the gap between the two closest
    // points.
    for (int i = 0; i < 3; ++i) diff[i] = (r[i] + d1[i] * s) - d2[i] * t;
    return dot(diff, diff);
}

int CapsulesOverlap(KitVector a1, KitVector a2, float ra, KitVector b1, KitVector b2, float rb) {
    double reach = double(ra) + double(rb);
    // Compares squares to avoid a root; the test is strict, so parallel axes 3 apart with radii 1
    // and 2 give 9 < 9, which is false, and merely touching capsules do not overlap.
    return SegmentSegmentDistanceSquared(a1, a2, b1, b2) < reach * reach ? 1 : 0;
}
