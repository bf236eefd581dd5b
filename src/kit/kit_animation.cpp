// kit_animation.cpp - quaternions, key sampling, frame rest values and the
// weighted blend of animated frames.
#include "kit_animation.h"
#include "kit_math.h"
#include "kit_test.h"         // KitAnimationWork
#include "model_services.h"   // MakeFrameRestMatrix, ModelFrame

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// What binding has read and posing has evaluated so far, for the tests' budgets.
KitAnimationWork g_work;

constexpr float kPi = 3.14159265358979f;

// Straight linear mix: t 0 gives a, t 1 gives b, and t 0.25 between 2 and 6 gives 3.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Angles interpolate the short way round: packed angles wrap at +-pi, and a
// key pair that crosses the wrap must not spin the whole way back.
float LerpAngle(float a, float b, float t) {
    // The result is not wrapped back into range: a 3.0, b -3.0 makes d -6.0, which becomes about
    // 0.283, so t 1 gives about 3.283, the same direction as -3.0 rather than a near-full turn
    // back through 0.
    float d = b - a;
    if (d > kPi) d -= 2.0f * kPi;
    else if (d < -kPi) d += 2.0f * kPi;
    return a + d * t;
}

// Four-component dot product: the squared length when a equals b, and the sign test for whether
// two quaternions lie in the same hemisphere.
float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// q and -q give the same rotation; negating only moves a quaternion to the other hemisphere before
// it is mixed.
Quaternion Negate(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }

// The Hamilton product a * b: b's turn first, then a's.
Quaternion Hamilton(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Keys are unit quaternions up to the rounding of packed values; the slerp
// and the single-key path normalize what they give, so the keys are not.
Quaternion ReadQuaternion(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// Floats stored per key for each key type. A 0 here for an unknown type makes KeySetGivesTrack
// reject the key set and EvaluateFrameTracks skip the track.
int KeyFloats(int keyType) {
    switch (keyType) {
        case ANIM_KEY_QUATERNION: case ANIM_KEY_QUATERNION_2: return 4;
        case ANIM_KEY_VECTOR: return 3;
        case ANIM_KEY_MATRIX: return 12;
        case ANIM_KEY_FLOAT: return 1;
        default: return 0;
    }
}

// Indexes 0 and 1 pick x and y, and any other index picks z; callers pass only 0 to 2.
float* Component(KitVector& v, int i) { return i == 0 ? &v.x : i == 1 ? &v.y : &v.z; }
float ComponentOf(const KitVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

}  // namespace

// Quaternions ---------------------------------------------------------------

Quaternion IdentityQuaternion() { return {0, 0, 0, 1}; }

// Unit quaternion for a turn about one axis, built from the half angle: axis 1 with angle pi gives
// about (0, 1, 0, 0).
Quaternion MakeAxisQuaternion(int axis, float angle) {
    float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    return {axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f, c};
}

// kAxes[order] is the order in which the three axis turns apply. Each later turn is chained after
// the ones before it, so order 0 turns about X, then Y, then Z, and order 2 turns about Y, then Z,
// then X.
Quaternion MakeOrderedQuaternion(KitVector angles, int order) {
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    if (order < 0 || order > 5) order = 0;   // as the rest matrices read an unknown order
    const float a[3] = {angles.x, angles.y, angles.z};
    Quaternion q = IdentityQuaternion();
    for (int axis : kAxes[order]) q = QuaternionThen(q, MakeAxisQuaternion(axis, a[axis]));
    return q;
}

// Chains two turns so that first applies before second. MakeFrameRest and EvaluateFrameTracks rely
// on this to apply pre, then the Euler turn, then the inverse of post.
Quaternion QuaternionThen(Quaternion first, Quaternion second) { return Hamilton(second, first); }

// Conjugate: this is the inverse only for a unit quaternion, which is what MakeOrderedQuaternion
// returns.
Quaternion InvertQuaternion(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

// Divides by the length, so (0, 0, 0, 2) gives (0, 0, 0, 1).
Quaternion NormalizeQuaternion(Quaternion q) {
    float length = std::sqrt(Dot(q, q));
    // A length that is near zero, NaN or infinite has no usable direction and gives identity. The
    // negated comparison also catches NaN.
    if (!(length > 1e-12f) || !std::isfinite(length)) return IdentityQuaternion();
    float inverse = 1.0f / length;
    return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
}

// Spherical interpolation between two keys. The weights start as the linear 1 - t and t, and the
// sum is normalized at the end.
Quaternion SlerpQuaternion(Quaternion a, Quaternion b, float t) {
    float cosine = Dot(a, b);
    // Flipping b into a's hemisphere makes the blend take the shorter arc between the two
    // rotations.
    if (cosine < 0.0f) {
        b = Negate(b);
        cosine = -cosine;
    }
    float wa = 1.0f - t, wb = t;
    // Close keys: the sine below would lose every digit, and the straight
    // line between them is the arc to within rounding.
    if (cosine < 0.9995f) {
        // Sine weights: for keys 90 degrees apart in quaternion space at t 0.5, each weight is
        // sin(pi/4) / sin(pi/2), about 0.707.
        float angle = std::acos(std::min(cosine, 1.0f));
        float sine = std::sin(angle);
        wa = std::sin(wa * angle) / sine;
        wb = std::sin(wb * angle) / sine;
    }
    return NormalizeQuaternion({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

// Row 3 keeps the identity's (0, 0, 0, 1): no translation. As a check, 90 degrees about Y, q (0,
// 0.707, 0, 0.707), gives row 0 = (0, 0, -1), so the frame's X axis turns to -Z.
Matrix4 MakeQuaternionRotation(Quaternion q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4 m = IdentityMatrix();
    // Row i is where the frame's axis i turns to (row-vector form).
    m.m[0][0] = 1 - 2 * (yy + zz); m.m[0][1] = 2 * (xy + wz);     m.m[0][2] = 2 * (xz - wy);
    m.m[1][0] = 2 * (xy - wz);     m.m[1][1] = 1 - 2 * (xx + zz); m.m[1][2] = 2 * (yz + wx);
    m.m[2][0] = 2 * (xz + wy);     m.m[2][1] = 2 * (yz - wx);     m.m[2][2] = 1 - 2 * (xx + yy);
    return m;
}

// Expects a pure rotation, so its rows must be of unit length; DecomposeFrameMatrix divides out
// the scale before calling it. The identity takes the trace branch with s 4 and gives (0, 0, 0,
// 1).
Quaternion QuaternionFromMatrix(const Matrix4& m) {
    // r[i][j] is the column-vector rotation: the transpose of the rows.
    auto r = [&](int i, int j) { return m.m[j][i]; };
    float trace = r(0, 0) + r(1, 1) + r(2, 2);
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, 0.25f * s};
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
        float s = std::sqrt(std::max(0.0f, 1.0f + r(0, 0) - r(1, 1) - r(2, 2))) * 2.0f;
        q = {0.25f * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
    } else if (r(1, 1) > r(2, 2)) {
        float s = std::sqrt(std::max(0.0f, 1.0f + r(1, 1) - r(0, 0) - r(2, 2))) * 2.0f;
        q = {(r(0, 1) + r(1, 0)) / s, 0.25f * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
    } else {
        float s = std::sqrt(std::max(0.0f, 1.0f + r(2, 2) - r(0, 0) - r(1, 1))) * 2.0f;
        q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25f * s, (r(1, 0) - r(0, 1)) / s};
    }
    return NormalizeQuaternion(q);
}

// Frame transforms ------------------------------------------------------------

Matrix4 ComposeFrameParts(const FrameParts& parts) {
    // Each scale component multiplies a whole row, so with p * M a point is scaled along the
    // frame's own axes before it is turned. Column 3 stays (0, 0, 0, 1) from the rotation matrix.
    Matrix4 m = MakeQuaternionRotation(parts.rotation);
    const float s[3] = {parts.scale.x, parts.scale.y, parts.scale.z};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.m[row][col] *= s[row];
    m.m[3][0] = parts.translation.x;
    m.m[3][1] = parts.translation.y;
    m.m[3][2] = parts.translation.z;
    return m;
}

// Inverse of ComposeFrameParts for matrices without shear. The row lengths become the scale: rows
// (2, 0, 0), (0, 3, 0), (0, 0, 4) give scale (2, 3, 4) and identity rotation.
FrameParts DecomposeFrameMatrix(const Matrix4& m) {
    FrameParts parts;
    KitVector axes[3];
    float lengths[3];
    for (int row = 0; row < 3; ++row) {
        axes[row] = {m.m[row][0], m.m[row][1], m.m[row][2]};
        lengths[row] = VectorLength(axes[row]);
    }
    // A mirrored basis cannot be a rotation, so the mirror moves into a negative x scale. For
    // example, row 0 (-1, 0, 0) with identity rows 1 and 2 has a triple product of -1, which gives
    // scale (-1, 1, 1) and identity rotation.
    if (VectorDot(VectorCross(axes[0], axes[1]), axes[2]) < 0.0f) lengths[0] = -lengths[0];
    Matrix4 rotation = IdentityMatrix();
    for (int row = 0; row < 3; ++row) {
        // A row of zero length gives scale 0 and a zero row in the rotation, rather than a
        // division by zero.
        float inverse = lengths[row] != 0.0f ? 1.0f / lengths[row] : 0.0f;
        for (int col = 0; col < 3; ++col) rotation.m[row][col] = m.m[row][col] * inverse;
    }
    parts.scale = {lengths[0], lengths[1], lengths[2]};
    parts.rotation = QuaternionFromMatrix(rotation);
    parts.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return parts;
}

// Works out everything about a frame's rest pose once, so that each evaluation can reuse it. local
// is the full rest matrix. rotation is the same matrix with unit scale and zero translation, which
// FinishFrameBlend rescales when only scale is animated.
FrameRest MakeFrameRest(const ModelFrame& frame) {
    FrameRest rest;
    rest.local = MakeFrameRestMatrix(frame, nullptr);
    ModelFrame unplaced = frame;
    unplaced.scale = {1, 1, 1};
    unplaced.translation = {0, 0, 0};
    rest.rotation = MakeFrameRestMatrix(unplaced, nullptr);
    rest.angles = frame.rotation;
    rest.order = frame.rotationOrder;
    // Pre- and post-rotations use the frame's own axis order and are set only when their flag is
    // present; otherwise the members keep their defaults.
    if (frame.flags & FRAME_HAS_PRE_ROTATION) rest.pre = MakeOrderedQuaternion(frame.preRotation, frame.rotationOrder);
    if (frame.flags & FRAME_HAS_POST_ROTATION)
        rest.postInverse = InvertQuaternion(MakeOrderedQuaternion(frame.postRotation, frame.rotationOrder));
    rest.parts.translation = frame.translation;
    rest.parts.scale = frame.scale;
    // Rest rotation as a quaternion: pre first, then the Euler angles in the frame's order, then
    // the inverse of post. EvaluateFrameTracks rebuilds animated angles in the same chain.
    rest.parts.rotation = QuaternionThen(QuaternionThen(rest.pre, MakeOrderedQuaternion(rest.angles, rest.order)),
                                         rest.postInverse);
    // A frame flagged to ignore its parent is given -1, so its matrix is not chained to any other
    // frame.
    rest.parent = (frame.flags & FRAME_IGNORES_PARENT) ? -1 : frame.parent;
    return rest;
}

// Key sets -------------------------------------------------------------------

bool KeySetGivesTrack(const ModelKeySet& keys) {
    // Decides whether a key set becomes a track. Shape weights, empty sets, sets with no value
    // offset, sets whose floats per key don't fit their key type, and non-uniform sets with no
    // time offset are all rejected. ReadShortRun and BuildKeySetWriters both use this test, so
    // they agree on which key sets count.
    return keys.dataType != ANIM_SHAPE_WEIGHT && keys.keyCount != 0 && keys.firstValue >= 0 &&
           keys.valuesPerKey == KeyFloats(keys.keyType) && (keys.uniformTimes || keys.firstTime >= 0);
}

// The track copies no key data: times and values point into base.keyData at the key set's float
// offsets. It stays valid only while that vector is neither reallocated nor freed. Uniform tracks
// carry start and step in place of a times array.
KeyTrack MakeKeyTrack(const ModelBase& base, const ModelKeySet& keys) {
    KeyTrack track;
    track.keyType = keys.keyType;
    track.dataType = keys.dataType;
    track.keyCount = int(keys.keyCount);   // values back every key: far below the int range
    track.uniform = keys.uniformTimes;
    track.start = keys.startTime;
    track.step = keys.timeStep;
    track.times = keys.uniformTimes ? nullptr : base.keyData.data() + keys.firstTime;
    track.values = base.keyData.data() + keys.firstValue;
    return track;
}

// Finds the key at or before time and the fraction toward the next one. Uniform example: start 0,
// step 0.5 and 5 keys, with time 1.3, give position 2.6, so key 2 at fraction 0.6. Time 2.5 gives
// position 5, which holds the last key {4, 0}.
KeyPosition FindKeyPosition(const KeyTrack& track, float time) {
    int last = track.keyCount - 1;
    // With zero or one key there is nothing to interpolate, and the default position is returned.
    if (last <= 0) return {};
    float position;
    if (track.uniform) {
        // A step of zero, a negative step or NaN cannot place a time, so the first key holds.
        if (!(track.step > 0.0f)) return {};
        position = (time - track.start) / track.step;
        // A time at or before the start, or a NaN position, holds the first key.
        if (!(position > 0.0f)) return {};
        if (position >= float(last)) return {last, 0.0f};
        int key = std::min(int(position), last - 1);
        return {key, std::clamp(position - float(key), 0.0f, 1.0f)};
    }
    const float* times = track.times;
    // The same holding at the first key for explicit times. The negated comparison also catches a
    // NaN time.
    if (!(time > times[0])) return {};
    if (time >= times[last]) return {last, 0.0f};
    // Times out of order are the file's fault; the key stays in range anyway.
    int key = int(std::upper_bound(times, times + last + 1, time) - times) - 1;
    key = std::clamp(key, 0, last - 1);
    float span = times[key + 1] - times[key];
    // Two keys with equal times have no span, so the earlier key's value is used.
    position = span > 0.0f ? (time - times[key]) / span : 0.0f;
    return {key, std::clamp(position, 0.0f, 1.0f)};
}

// Evaluates one frame of one animation. It starts from the rest parts and lets each track
// overwrite the parts it writes, in track order, so a later track wins. Euler angles are collected
// and turned into the rotation only after the loop. In additive mode each value is added to, or
// chained with, the rest value. out.animated records which parts changed, for AddToFrameBlend.
AnimatedFrame EvaluateFrameTracks(const KeyTrack* tracks, int trackCount, bool additive, float time,
                                  const FrameRest& rest) {
    AnimatedFrame out;
    out.parts = rest.parts;
    KitVector angles = rest.angles;
    bool anglesSet = false;
    bool wholeRotationSet = false;   // by a quaternion or matrix key

    // Counts every track handed in, including those skipped below, for the tests' work budgets.
    g_work.tracksEvaluated += trackCount;
    for (int t = 0; t < trackCount; ++t) {
        const KeyTrack& track = tracks[t];
        int floats = KeyFloats(track.keyType);
        // Skips tracks with no keys, an unknown key type or no values, so a bad track leaves the
        // frame at rest.
        if (track.keyCount <= 0 || floats == 0 || !track.values) continue;
        KeyPosition at = FindKeyPosition(track, time);
        const float* a = track.values + size_t(at.key) * size_t(floats);
        // Interpolates only when there is a fraction and a next key exists. At or past the last
        // key, b is a itself and f is 0.
        bool between = at.fraction > 0.0f && at.key + 1 < track.keyCount;
        const float* b = between ? a + floats : a;
        float f = between ? at.fraction : 0.0f;
        int type = track.dataType;

        switch (track.keyType) {
            case ANIM_KEY_QUATERNION:
            case ANIM_KEY_QUATERNION_2: {
                Quaternion q = between ? SlerpQuaternion(ReadQuaternion(a), ReadQuaternion(b), f)
                                       : NormalizeQuaternion(ReadQuaternion(a));
                // Key type QUATERNION replaces the whole rotation (additively, the key turn comes
                // first, then the rest rotation). QUATERNION_2 replaces only the Euler part
                // between pre and the inverse of post.
                if (track.keyType == ANIM_KEY_QUATERNION) {
                    out.parts.rotation = additive ? QuaternionThen(q, rest.parts.rotation) : q;
                } else {
                    Quaternion inner = MakeOrderedQuaternion(rest.angles, rest.order);
                    if (additive) q = QuaternionThen(q, inner);
                    out.parts.rotation = QuaternionThen(QuaternionThen(rest.pre, q), rest.postInverse);
                }
                wholeRotationSet = true;
                out.animated |= ANIMATED_ROTATION;
                break;
            }
            case ANIM_KEY_VECTOR: {
                KitVector v;
                // Vector rotation keys are interpolated per component the short way round. Vector
                // keys of any other data type change nothing and set no animated bit.
                bool angle = type == ANIM_ROTATE;
                for (int i = 0; i < 3; ++i)
                    *Component(v, i) = angle ? LerpAngle(a[i], b[i], f) : Lerp(a[i], b[i], f);
                if (type == ANIM_ROTATE) {
                    angles = additive ? VectorAdd(rest.angles, v) : v;
                    anglesSet = true;
                } else if (type == ANIM_SCALE) {
                    out.parts.scale = additive ? VectorAdd(rest.parts.scale, v) : v;
                    out.animated |= ANIMATED_SCALE;
                } else if (type == ANIM_TRANSLATE) {
                    out.parts.translation = additive ? VectorAdd(rest.parts.translation, v) : v;
                    out.animated |= ANIMATED_TRANSLATION;
                }
                break;
            }
            case ANIM_KEY_FLOAT: {
                // A single float key writes one axis of angles, scale or translation. The axis is
                // the data type's distance from the X constant of its group.
                if (type >= ANIM_ROTATE_X && type <= ANIM_ROTATE_Z) {
                    int i = type - ANIM_ROTATE_X;
                    float v = LerpAngle(a[0], b[0], f);
                    *Component(angles, i) = additive ? ComponentOf(rest.angles, i) + v : v;
                    anglesSet = true;
                } else if (type >= ANIM_SCALE_X && type <= ANIM_SCALE_Z) {
                    int i = type - ANIM_SCALE_X;
                    float v = Lerp(a[0], b[0], f);
                    *Component(out.parts.scale, i) = additive ? ComponentOf(rest.parts.scale, i) + v : v;
                    out.animated |= ANIMATED_SCALE;
                } else if (type >= ANIM_TRANSLATE_X && type <= ANIM_TRANSLATE_Z) {
                    int i = type - ANIM_TRANSLATE_X;
                    float v = Lerp(a[0], b[0], f);
                    *Component(out.parts.translation, i) = additive ? ComponentOf(rest.parts.translation, i) + v : v;
                    out.animated |= ANIMATED_TRANSLATION;
                }
                break;
            }
            case ANIM_KEY_MATRIX: {
                // Matrix keys are split into parts so that two keys can be mixed part by part:
                // translation and scale linearly, rotation by slerp.
                FrameParts key = DecomposeFrameMatrix(ExpandMatrix4x3(a));
                if (between) {
                    FrameParts next = DecomposeFrameMatrix(ExpandMatrix4x3(b));
                    for (int i = 0; i < 3; ++i) {
                        *Component(key.translation, i) = Lerp(*Component(key.translation, i), *Component(next.translation, i), f);
                        *Component(key.scale, i) = Lerp(*Component(key.scale, i), *Component(next.scale, i), f);
                    }
                    key.rotation = SlerpQuaternion(key.rotation, next.rotation, f);
                }
                // Additive: the key's transform applies first and the rest matrix after it (p *
                // key * rest.local), and the product is split into parts again. All parts are
                // replaced, so angles from earlier tracks are dropped.
                if (additive) key = DecomposeFrameMatrix(MultiplyMatrix(ComposeFrameParts(key), rest.local));
                out.parts = key;
                wholeRotationSet = true;
                out.animated |= ANIMATED_TRANSLATION | ANIMATED_SCALE | ANIMATED_ROTATION;
                break;
            }
            default:
                break;
        }
    }
    // Euler angles only count when no quaternion or matrix track set the whole rotation, whatever
    // order the tracks came in. ReadShortRun and AskWriters drop such angle-only tracks on the
    // same rule.
    if (anglesSet && !wholeRotationSet) {
        out.parts.rotation = QuaternionThen(QuaternionThen(rest.pre, MakeOrderedQuaternion(angles, rest.order)),
                                            rest.postInverse);
        out.animated |= ANIMATED_ROTATION;
    }
    return out;
}

// Bit mask of the parts a track would write, matching the cases in EvaluateFrameTracks:
// combinations that evaluation ignores give 0. parts(first, count) sets count bits from first, so
// parts(PART_SCALE_X, 3) covers the X, Y and Z scale bits.
uint16_t TrackWrites(int keyType, int dataType) {
    auto parts = [](int first, int count) { return uint16_t(((1u << count) - 1u) << first); };
    switch (keyType) {
        case ANIM_KEY_QUATERNION:
        case ANIM_KEY_QUATERNION_2:
            return parts(PART_ROTATION, 1);
        case ANIM_KEY_MATRIX:
            return parts(PART_TRANSLATION_X, 3) | parts(PART_SCALE_X, 3) | parts(PART_ROTATION, 1);
        case ANIM_KEY_VECTOR:
            if (dataType == ANIM_ROTATE) return parts(PART_ANGLE_X, 3);
            if (dataType == ANIM_SCALE) return parts(PART_SCALE_X, 3);
            if (dataType == ANIM_TRANSLATE) return parts(PART_TRANSLATION_X, 3);
            return 0;
        case ANIM_KEY_FLOAT:
            if (dataType >= ANIM_ROTATE_X && dataType <= ANIM_ROTATE_Z)
                return parts(PART_ANGLE_X + dataType - ANIM_ROTATE_X, 1);
            if (dataType >= ANIM_SCALE_X && dataType <= ANIM_SCALE_Z)
                return parts(PART_SCALE_X + dataType - ANIM_SCALE_X, 1);
            if (dataType >= ANIM_TRANSLATE_X && dataType <= ANIM_TRANSLATE_Z)
                return parts(PART_TRANSLATION_X + dataType - ANIM_TRANSLATE_X, 1);
            return 0;
        default:
            return 0;
    }
}

// Blending -------------------------------------------------------------------

void AddToFrameBlend(FrameBlend& blend, const AnimatedFrame& frame, const FrameRest& rest, float weight) {
    // A zero weight, or a frame with nothing animated, adds nothing and does not mark the blend as
    // animated.
    if (weight == 0.0f || frame.animated == 0) return;
    const FrameParts& p = frame.parts;
    // Translation and scale are blended as weighted offsets from rest: rest translation (0, 0, 0),
    // an animated (2, 0, 0) and weight 0.5 add (1, 0, 0).
    if (frame.animated & ANIMATED_TRANSLATION)
        blend.translation = VectorAdd(blend.translation, VectorScale(VectorSub(p.translation, rest.parts.translation), weight));
    if (frame.animated & ANIMATED_SCALE)
        blend.scale = VectorAdd(blend.scale, VectorScale(VectorSub(p.scale, rest.parts.scale), weight));
    if (frame.animated & ANIMATED_ROTATION) {
        // q and -q are one rotation: every quaternion joins the sum in the
        // hemisphere of the first, so the mix takes the short way.
        Quaternion q = p.rotation;
        // Rotations are summed as weighted quaternions rather than offsets, and rotationWeight
        // keeps their total. The first one decides the hemisphere, tested through blend.animated.
        Quaternion sum{blend.rotation[0], blend.rotation[1], blend.rotation[2], blend.rotation[3]};
        bool first = (blend.animated & ANIMATED_ROTATION) == 0;
        if (!first && Dot(sum, q) < 0.0f) q = Negate(q);
        blend.rotation[0] += q.x * weight;
        blend.rotation[1] += q.y * weight;
        blend.rotation[2] += q.z * weight;
        blend.rotation[3] += q.w * weight;
        blend.rotationWeight += weight;
    }
    blend.animated |= frame.animated;
}

// Turns a frame's blend into its local matrix. With nothing animated the rest matrix is returned
// unchanged; otherwise scale and translation are the rest values plus the summed offsets.
Matrix4 FinishFrameBlend(const FrameBlend& blend, const FrameRest& rest) {
    if (blend.animated == 0) return rest.local;
    KitVector scale = rest.parts.scale;
    if (blend.animated & ANIMATED_SCALE) scale = VectorAdd(scale, blend.scale);
    KitVector translation = rest.parts.translation;
    if (blend.animated & ANIMATED_TRANSLATION) translation = VectorAdd(translation, blend.translation);

    Matrix4 m;
    if (blend.animated & ANIMATED_ROTATION) {
        Quaternion r = rest.parts.rotation;
        Quaternion sum{blend.rotation[0], blend.rotation[1], blend.rotation[2], blend.rotation[3]};
        if (Dot(sum, r) < 0.0f) r = Negate(r);
        // The rest rotation makes up whatever weight the animations leave. One animation at weight
        // 0.5 turning 90 degrees about Y from an identity rest sums to about (0, 0.354, 0, 0.854),
        // which normalizes to a 45-degree turn.
        float restWeight = 1.0f - blend.rotationWeight;
        Quaternion q{sum.x + r.x * restWeight, sum.y + r.y * restWeight, sum.z + r.z * restWeight,
                     sum.w + r.w * restWeight};
        // Two opposite turns that cancel leave no direction: the rest holds.
        if (!(Dot(q, q) > 1e-12f)) q = rest.parts.rotation;
        m = ComposeFrameParts({translation, scale, NormalizeQuaternion(q)});
        return m;
    }
    // Without an animated rotation, the rest axes are reused instead of being rebuilt from a
    // quaternion. Only scale: the unit-scale rest rotation, each row times its new scale. Only
    // translation: rest.local exactly.
    if (blend.animated & ANIMATED_SCALE) {
        m = rest.rotation;
        const float s[3] = {scale.x, scale.y, scale.z};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) m.m[row][col] *= s[row];
    } else {
        m = rest.local;   // the rest axes, exactly
    }
    // Both paths then replace row 3 with the blended translation.
    m.m[3][0] = translation.x;
    m.m[3][1] = translation.y;
    m.m[3][2] = translation.z;
    return m;
}

// Attaching -------------------------------------------------------------------

namespace {

// The last of a group's key sets in [first, end), or -1.
int32_t LastInRun(const std::vector<int32_t>& keySets, int32_t first, int32_t end) {
    // Needs keySets in ascending order, which BuildKeySetWriters gives by pushing in file order.
    // For {2, 5, 9} with first 3 and end 9, lower_bound finds 9, and the entry before it, 5, is at
    // least first, so 5 is returned.
    auto after = std::lower_bound(keySets.begin(), keySets.end(), end);
    if (after == keySets.begin() || *(after - 1) < first) return -1;
    return *(after - 1);
}

// A short run read as it stands, from its end: a key set survives when it
// writes a part that no later one writes, Euler angles counting only when
// no key set of the run writes the whole rotation.
int ReadShortRun(const ModelBase& source, int32_t first, int32_t end, int32_t (&survivors)[kMaxFrameTracks]) {
    // Mask of the three Euler-angle part bits.
    constexpr uint16_t kAngles = ((1u << 3) - 1u) << PART_ANGLE_X;
    uint16_t written = 0;
    uint16_t anglesOnly = 0;   // bit i: found[i] writes only Euler angles last
    int32_t found[kMaxFrameTracks];
    int count = 0;
    // Walks backward, so the first key set found for a part is its last writer in file order: the
    // one that wins when EvaluateFrameTracks goes forward. A key set whose parts are all written
    // later is dropped.
    for (int32_t k = end - 1; k >= first; --k) {
        const ModelKeySet& keys = source.keySets[size_t(k)];
        ++g_work.keySetsRead;
        if (!KeySetGivesTrack(keys)) continue;
        uint16_t writes = TrackWrites(keys.keyType, keys.dataType);
        uint16_t last = uint16_t(writes & ~written);
        if (last == 0) continue;
        // Marks a survivor whose newly claimed parts are all angles; it is dropped below if the
        // run writes a whole rotation.
        if ((last & ~kAngles) == 0) anglesOnly = uint16_t(anglesOnly | (1u << count));
        found[count++] = k;
        written = uint16_t(written | writes);
    }
    const bool whole = (written & (1u << PART_ROTATION)) != 0;
    int kept = 0;
    // found runs from the back, so reading it backward stores the survivors in ascending file
    // order, the order their tracks are evaluated in.
    for (int i = count - 1; i >= 0; --i)
        if (!whole || !(anglesOnly & (1u << i))) survivors[kept++] = found[i];
    return kept;
}

// A run of any length, asked of the model's table. Within a group every key
// set writes the same parts, so only the last of each group in the run can
// be the last writer of any part.
int AskWriters(const KeySetWriters& writers, int32_t first, int32_t end, int32_t (&survivors)[kMaxFrameTracks]) {
    // For each part, the highest key-set index in the run that writes it, or -1.
    int32_t lastWriter[kWrittenParts];
    std::fill(std::begin(lastWriter), std::end(lastWriter), -1);
    for (const KeySetWriters::Group& group : writers.groups) {
        int32_t last = LastInRun(group.keySets, first, end);
        if (last < 0) continue;
        for (int part = 0; part < kWrittenParts; ++part)
            if (group.writes & (1u << part)) lastWriter[part] = std::max(lastWriter[part], last);
    }
    // When a whole rotation is written, parts from PART_ANGLE_X up are left out, which matches
    // ReadShortRun's dropping of angle-only key sets.
    const int parts = lastWriter[PART_ROTATION] >= 0 ? int(PART_ANGLE_X) : int(kWrittenParts);
    int count = 0;
    for (int part = 0; part < parts; ++part)
        if (lastWriter[part] >= 0) survivors[count++] = lastWriter[part];
    // One key set can be the last writer of several parts, such as a vector writing three. Sorting
    // and removing duplicates leaves each key set once, in file order, the same as ReadShortRun
    // gives.
    std::sort(survivors, survivors + count);
    count = int(std::unique(survivors, survivors + count) - survivors);
    g_work.keySetsRead += count;
    return count;
}

// The target frame that animates source frame `frame` by name; matched once
// per source frame (cache[frame], -2 until then), however many animations
// name it and however long its name is.
int MatchFrameName(const ModelBase& source, int32_t frame, const FrameNameIndex& targetNames,
                   std::vector<int32_t>& cache) {
    // In the cache, -2 means not yet matched and -1 means no target frame of that name; both are
    // stored, so a failed lookup is also done only once.
    int32_t& match = cache[size_t(frame)];
    if (match == -2) {
        ++g_work.frameNamesMatched;
        auto found = targetNames.find(std::string_view(source.Multibyte(source.frames[size_t(frame)].name)));
        match = found != targetNames.end() ? found->second : -1;
    }
    return match;
}

}  // namespace

// Returns a copy of the counters, so the caller gets a snapshot.
KitAnimationWork KitTest_AnimationWork() { return g_work; }

// Builds the table AskWriters reads. tracksBefore[k] counts the key sets before k that give a
// track, so tracksBefore[end] - tracksBefore[first] is the number of tracks in a run; key sets A
// (track), B (none), C (track) give {0, 1, 1, 2}. Groups are keyed by write mask and list their
// key sets in ascending order.
void BuildKeySetWriters(const ModelBase& source, KeySetWriters& out) {
    const size_t count = source.keySets.size();
    KeySetWriters built;
    built.tracksBefore.resize(count + 1);
    // First count the tracks and each pattern's key sets, so that every
    // group then takes exactly what it holds.
    std::array<int16_t, size_t(1) << kWrittenParts> groupOf;
    groupOf.fill(-1);
    std::vector<size_t> sizes;
    int32_t tracks = 0;
    for (size_t k = 0; k < count; ++k) {
        const ModelKeySet& keys = source.keySets[k];
        ++g_work.keySetsRead;
        built.tracksBefore[k] = tracks;
        if (!KeySetGivesTrack(keys)) continue;
        ++tracks;
        uint16_t writes = TrackWrites(keys.keyType, keys.dataType);
        // A key set that gives a track but writes no part is counted in tracksBefore but joins no
        // group.
        if (writes == 0) continue;
        if (groupOf[writes] < 0) {
            groupOf[writes] = int16_t(built.groups.size());
            built.groups.push_back({writes, {}});
            sizes.push_back(0);
        }
        ++sizes[size_t(groupOf[writes])];
    }
    built.tracksBefore[count] = tracks;
    for (size_t g = 0; g < built.groups.size(); ++g) built.groups[g].keySets.reserve(sizes[g]);
    for (size_t k = 0; k < count; ++k) {
        // The second pass finds track-giving key sets from the tracksBefore step, without calling
        // KeySetGivesTrack again.
        if (built.tracksBefore[k + 1] == built.tracksBefore[k]) continue;
        const ModelKeySet& keys = source.keySets[k];
        ++g_work.keySetsRead;
        uint16_t writes = TrackWrites(keys.keyType, keys.dataType);
        if (writes != 0) built.groups[size_t(groupOf[writes])].keySets.push_back(int32_t(k));
    }
    // Built in a local and moved in at the end, so out is unchanged if an allocation fails part
    // way.
    out = std::move(built);
}

// Runs of kShortRun key sets or fewer are read directly; longer ones ask the table. Both give the
// survivors in ascending order.
int FindSurvivingKeySets(const ModelBase& source, const KeySetWriters& writers, int32_t first, int32_t end,
                         int32_t (&survivors)[kMaxFrameTracks]) {
    return end - first <= kShortRun ? ReadShortRun(source, first, end, survivors)
                                    : AskWriters(writers, first, end, survivors);
}

int BindAnimationSet(const ModelBase& source, const KeySetWriters& writers, int setIndex, const ModelBase& target,
                     const FrameNameIndex& targetNames, bool byName, AnimationBinding& out) {
    // A bad set index returns -1 and leaves out untouched.
    if (setIndex < 0 || size_t(setIndex) >= source.animSets.size()) return -1;
    const ModelAnimSet& set = source.animSets[size_t(setIndex)];
    AnimationBinding binding;
    // A time line that ends before it starts, or at no number, has no
    // length: every time clamps to 0 rather than to a bound that is no number.
    binding.total = std::isfinite(set.totalTime) && set.totalTime > 0.0f ? set.totalTime : 0.0f;
    binding.additive = set.additive;
    // One animation per target frame: a second one that reaches the same
    // frame (two equal names) is left out, as the first found wins.
    std::vector<bool> bound(target.frames.size(), false);
    // Cache of name matches per source frame, only needed when matching by name.
    std::vector<int32_t> matched(byName ? source.frames.size() : 0, -2);
    // Each frame binds once, with a track or more: room for the usual case.
    const size_t mostFrames = std::min(size_t(std::max(set.animCount, 0)), target.frames.size());
    binding.frames.reserve(mostFrames);
    binding.tracks.reserve(mostFrames);
    for (int32_t i = 0; i < set.animCount; ++i) {
        const ModelAnim& anim = source.anims[size_t(set.firstAnim + i)];
        int frame = -1;
        if (byName) frame = MatchFrameName(source, anim.frame, targetNames, matched);
        else if (size_t(anim.frame) < target.frames.size()) frame = anim.frame;
        if (frame < 0 || bound[size_t(frame)] || anim.keySetCount <= 0) continue;
        const int32_t first = anim.firstKeySet, end = anim.firstKeySet + anim.keySetCount;
        // A run without a track leaves the frame to a later animation; a
        // run whose tracks write nothing still takes it.
        if (writers.tracksBefore[size_t(end)] == writers.tracksBefore[size_t(first)]) continue;
        bound[size_t(frame)] = true;
        int32_t survivors[kMaxFrameTracks];
        int count = FindSurvivingKeySets(source, writers, first, end, survivors);
        // The frame stays claimed even when no track survives, so later animations naming it are
        // still skipped.
        if (count == 0) continue;
        // Records the target frame, the index of its first track in binding.tracks, and how many
        // tracks it has.
        binding.frames.push_back({frame, int32_t(binding.tracks.size()), count});
        for (int k = 0; k < count; ++k)
            binding.tracks.push_back(MakeKeyTrack(source, source.keySets[size_t(survivors[k])]));
    }
    // The room set aside goes back when few of the frames bound.
    if (binding.frames.size() < binding.frames.capacity() / 2) {
        binding.frames.shrink_to_fit();
        binding.tracks.shrink_to_fit();
    }
    // out is only replaced on success, after the whole binding has been built.
    out = std::move(binding);
    return 0;
}
