// anim_files.cpp - sampling moves into key sets of the file's encodings.
#include "anim_files.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "mesh_builder.h"   // AddSkeletonFrames

namespace content {

namespace F = Mv1KeyFlags;

namespace {

float Power(int exponent) {
    double v = 1;
    // Multiplies or divides by ten in double, |exponent| times: Power(3) is 1000, Power(-2) is
    // 0.01 as near as a float gets, Power(0) is exactly 1.
    for (int i = 0; i < std::abs(exponent); ++i) v = exponent > 0 ? v * 10 : v / 10;
    return float(v);
}

// Adds or subtracts whole turns until a lies in the range: Wrap(7, 0) gives about 0.717, and
// Wrap(-4, -pi) gives about 2.283.
float Wrap(float a, float low) {   // into [low, low + 2 pi)
    const float turn = 2 * kPi;
    while (a < low) a += turn;
    while (a >= low + turn) a -= turn;
    return a;
}

// The Euler angles of m (order XYZ) nearest to prev: of the two solutions,
// each angle moved by whole turns to within half a turn of prev.
V3 NearestEuler(const M3& m, V3 prev) {
    V3 a = EulerXYZ(m);
    // Angles (x + pi, pi - y, z + pi) give the same XYZ rotation as a, so a and b are the two
    // candidates.
    V3 b{a.x + kPi, kPi - a.y, a.z + kPi};
    auto near = [&](V3 e) {
        return V3{Wrap(e.x, prev.x - kPi), Wrap(e.y, prev.y - kPi), Wrap(e.z, prev.z - kPi)};
    };
    a = near(a);
    b = near(b);
    auto dist = [&](V3 e) { return std::fabs(e.x - prev.x) + std::fabs(e.y - prev.y) + std::fabs(e.z - prev.z); };
    // Picks the candidate with the smaller summed angle change; on a tie it keeps a.
    return dist(a) <= dist(b) ? a : b;
}

uint16_t Pack(float v, const PackedRange& r) {
    // Maps v to round((v - offset) / scale), clamped to 0..65535. With the range for -1..1 (offset
    // -1, scale about 0.00004), -1 packs to 0 and 1 packs to 50000.
    double u = std::round((double(v) - r.offset) / r.scale);
    return uint16_t(std::clamp(u, 0.0, 65535.0));
}

uint16_t CountFlag(size_t count, bool small) {
    // Gives the narrowest count width that holds count. With small, 37 keys give CountU8 and 300
    // give CountU16. Above 65535 no count flag is set.
    if (small && count <= 0xFF) return F::CountU8;
    if (count <= 0xFFFF) return F::CountU16;
    return 0;
}

}  // namespace

// When lo is 0 or more, the offset and its byte keep their defaults. For lo = -0.3 the loop first
// matches at e = 0, giving offset -1 and offset byte 0x40.
PackedRange ChoosePackedRange(float lo, float hi) {
    PackedRange r;
    // Offset: 0, or the smallest power of ten (negated) at or below lo.
    if (lo < 0) {
        for (int e = -15; e <= 15; ++e) {
            if (-Power(e) <= lo) {
                r.offset = -Power(e);
                r.offsetByte = uint8_t(0x40 | (e < 0 ? 0x20 : 0) | std::abs(e));
                break;
            }
        }
    }
    // The step needed for 65535 steps from the offset to reach hi; for -1..1 that is 2 / 65535,
    // about 0.0000305.
    const float need = (hi - r.offset) / 65535.0f;
    float best = 1e30f;
    for (int e = -7; e <= 7; ++e)
        for (int m = 1; m <= 15; ++m) {
            float scale = float(m) * Power(e);
            // Keeps the smallest m times ten to the e that is at least need; the strict comparison
            // keeps the first one found among equal scales. For need 0.0000305, 3e-5 is too small
            // and 4e-5 is chosen.
            if (scale >= need && scale < best) {
                best = scale;
                r.scale = scale;
                // m goes in the low four bits, |e| above it, and the top bit marks a negative e.
                r.scaleByte = uint8_t(m | (std::abs(e) << 4) | (e < 0 ? 0x80 : 0));
            }
        }
    return r;
}

Mv1Builder BuildAnimationFile(const Skeleton& s, const Move& move) {
    // A total of 1.0 with a step of 0.25 gives 4 steps and 5 samples, at 0, 0.25, 0.5, 0.75 and
    // 1.0; a step that leaves a remainder above 1e-4 throws.
    const int steps = int(std::lround(move.total / move.step));
    if (std::fabs(float(steps) * move.step - move.total) > 1e-4f) throw std::logic_error(move.name + ": the step must divide the total");
    std::vector<float> times;
    std::vector<LocalPose> poses;
    for (int k = 0; k <= steps; ++k) {
        float t = float(k) * move.step;
        times.push_back(t);
        poses.push_back(ToLocal(s, move.pose(t)));
    }

    Mv1Builder b;
    AddSkeletonFrames(b, s);
    AnimSetSpec set;
    set.name = move.name;
    set.totalTime = move.total;
    const size_t n = times.size();
    for (size_t bone = 0; bone < s.bones.size(); ++bone) {
        AnimSpec anim;
        anim.frame = int(bone);
        bool still = true;
        for (size_t k = 1; k < n && still; ++k) {
            std::array<float, 4> q0 = QuaternionOf(poses[0].rot[bone]), q = QuaternionOf(poses[k].rot[bone]);
            // The absolute dot product is used because q and -q are the same rotation. The bone
            // counts as still only if every sample stays this close to the first.
            float d = std::fabs(q0[0] * q[0] + q0[1] * q[1] + q0[2] * q[2] + q0[3] * q[3]);
            if (d < 0.999999f) still = false;
        }
        // A still bone's rotation is stored as one key; otherwise every sample is a key.
        const size_t keys = still ? 1 : n;

        KeySetSpec rot;
        rot.dataType = 0;
        rot.keyCount = int64_t(keys);
        auto times16 = [&](KeySetSpec& ks, size_t count) {
            // Packed times: 0 and steps of 0.002 (up to 131 time units).
            ks.flags |= F::PackedTimes;
            ks.timeOffsetByte = 0x80;
            ks.timeScaleByte = 0xB2;
            // A time of 1.5 packs to 750.
            for (size_t k = 0; k < count; ++k) ks.packedTimes.push_back(uint16_t(std::lround(times[k] / 0.002f)));
        };
        auto uniform = [&](KeySetSpec& ks, bool shortForms) {
            ks.flags |= F::UniformTimes;
            ks.start = 0;
            ks.step = move.step;
            // The 16-bit start and step forms are used only when asked for and the step is a whole
            // number: a step of 2 gets them, a step of 0.5 gets StartZero.
            if (shortForms && move.step == std::floor(move.step)) ks.flags |= F::StartU16 | F::StepU16;
            else ks.flags |= F::StartZero;
        };
        std::vector<std::array<float, 4>> quats;
        for (size_t k = 0; k < keys; ++k) {
            std::array<float, 4> q = QuaternionOf(poses[k].rot[bone]);
            // Neighbouring keys in one hemisphere, so each blend goes the short way.
            if (!quats.empty()) {
                const auto& p = quats.back();
                if (p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3] < 0)
                    for (float& v : q) v = -v;
            }
            quats.push_back(q);
        }
        std::vector<V3> eulers;
        // The first key is matched against its own EulerXYZ, so it keeps that solution. Each later
        // key stays within half a turn of the one before, so the angles may run past plus or minus
        // pi.
        for (size_t k = 0; k < keys; ++k) eulers.push_back(NearestEuler(poses[k].rot[bone], eulers.empty() ? EulerXYZ(poses[0].rot[bone]) : eulers.back()));

        std::vector<KeySetSpec> rotationSets;
        // A still bone gets one quaternion key of type 0 whatever the move's style, with OneKey in
        // place of a count flag.
        if (keys == 1) {
            rot.keyType = 0;
            rot.flags = F::OneKey;
            rot.values.assign(quats[0].begin(), quats[0].end());
            rotationSets.push_back(rot);
        } else {
            switch (move.style) {
            case KeyStyle::QuaternionFloat:
                rot.keyType = 0;
                rot.flags = CountFlag(keys, false);
                // Here keys equals n, so every sample time is written as a float.
                rot.times.assign(times.begin(), times.begin() + long(keys));
                for (const auto& q : quats) rot.values.insert(rot.values.end(), q.begin(), q.end());
                rotationSets.push_back(rot);
                break;
            case KeyStyle::QuaternionPacked: {
                rot.keyType = 0;
                rot.flags = CountFlag(keys, true) | F::PackedValues;
                uniform(rot, false);
                // Quaternion components lie in -1..1, so the range is fixed rather than measured.
                PackedRange r = ChoosePackedRange(-1, 1);
                rot.valueOffsetByte = r.offsetByte;
                rot.valueScaleByte = r.scaleByte;
                for (const auto& q : quats)
                    for (float v : q) rot.packedValues.push_back(Pack(v, r));
                rotationSets.push_back(rot);
                break;
            }
            case KeyStyle::Quaternion7PackedTimes:
                rot.keyType = 7;
                times16(rot, keys);
                for (const auto& q : quats) rot.values.insert(rot.values.end(), q.begin(), q.end());
                rotationSets.push_back(rot);
                break;
            case KeyStyle::EulerFloat:
                rot.keyType = 1;
                rot.flags = CountFlag(keys, false);
                uniform(rot, true);
                for (const V3& e : eulers) rot.values.insert(rot.values.end(), {e.x, e.y, e.z});
                rotationSets.push_back(rot);
                break;
            case KeyStyle::EulerPackedAngles: {
                // Angles about -pi..pi, or 0..2pi on every other bone; the kit
                // blends them the short way round either way.
                const bool minusPi = bone % 2 == 0;
                rot.keyType = 1;
                rot.flags = CountFlag(keys, true) | F::PackedValues | (minusPi ? F::AngleMinusPi : F::Angle);
                uniform(rot, false);
                for (const V3& e : eulers)
                    for (float a : {e.x, e.y, e.z}) rot.packedValues.push_back(PackKeyAngle(Wrap(a, minusPi ? -kPi : 0), minusPi));
                rotationSets.push_back(rot);
                break;
            }
            case KeyStyle::AxisAngles:
                // Makes one key set per axis, with data types 1, 2 and 3 for x, y and z. Each
                // angle is wrapped into -pi..pi, and the times are packed.
                for (int axis = 0; axis < 3; ++axis) {
                    KeySetSpec a;
                    a.keyCount = int64_t(keys);
                    a.keyType = 5;
                    a.dataType = uint8_t(1 + axis);
                    a.flags = CountFlag(keys, true) | F::PackedValues | F::AngleMinusPi;
                    times16(a, keys);
                    for (const V3& e : eulers) {
                        float v = axis == 0 ? e.x : axis == 1 ? e.y : e.z;
                        a.packedValues.push_back(PackKeyAngle(Wrap(v, -kPi), true));
                    }
                    rotationSets.push_back(a);
                }
                break;
            }
        }

        // Translation: the pelvis moves; every other bone keeps its rest
        // translation in one key.
        std::vector<KeySetSpec> moveSets;
        bool moves = false;
        // The bone moves if any sample's position lies more than 1e-5 from the first sample's.
        for (size_t k = 1; k < n; ++k)
            if (Length(poses[k].pos[bone] - poses[0].pos[bone]) > 1e-5f) moves = true;
        if (!moves) {
            KeySetSpec t;
            t.keyCount = 1;
            t.keyType = 1;
            t.dataType = 10;
            t.flags = F::OneKey;
            V3 p = poses[0].pos[bone];
            t.values = {p.x, p.y, p.z};
            moveSets.push_back(t);
        } else if (move.style == KeyStyle::AxisAngles) {
            // For this style the translation is split by axis as well, with data types 11, 12 and
            // 13. The values stay floats and the times are packed.
            for (int axis = 0; axis < 3; ++axis) {
                KeySetSpec t;
                t.keyCount = int64_t(n);
                t.keyType = 5;
                t.dataType = uint8_t(11 + axis);
                t.flags = CountFlag(n, true);
                times16(t, n);
                for (size_t k = 0; k < n; ++k) {
                    V3 p = poses[k].pos[bone];
                    t.values.push_back(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
                }
                moveSets.push_back(t);
            }
        } else {
            KeySetSpec t;
            t.keyCount = int64_t(n);
            t.keyType = 1;
            t.dataType = 10;
            // Only the two packed styles pack translations, and only they may use the 8-bit count.
            const bool packed = move.style == KeyStyle::QuaternionPacked || move.style == KeyStyle::EulerPackedAngles;
            t.flags = CountFlag(n, packed);
            uniform(t, move.style == KeyStyle::EulerFloat);
            if (packed) {
                // One range spans all three components of every sample. For values from -0.3 to 40
                // that gives offset -1 and scale 0.0007, so 40 packs to 58571.
                float lo = 1e30f, hi = -1e30f;
                for (const LocalPose& p : poses)
                    for (float v : {p.pos[bone].x, p.pos[bone].y, p.pos[bone].z}) {
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                PackedRange r = ChoosePackedRange(lo, hi);
                t.flags |= F::PackedValues;
                t.valueOffsetByte = r.offsetByte;
                t.valueScaleByte = r.scaleByte;
                for (const LocalPose& p : poses)
                    for (float v : {p.pos[bone].x, p.pos[bone].y, p.pos[bone].z}) t.packedValues.push_back(Pack(v, r));
            } else {
                for (const LocalPose& p : poses) t.values.insert(t.values.end(), {p.pos[bone].x, p.pos[bone].y, p.pos[bone].z});
            }
            moveSets.push_back(t);
        }
        // Each bone's translation sets come first, then its rotation sets.
        anim.keySets = moveSets;
        anim.keySets.insert(anim.keySets.end(), rotationSets.begin(), rotationSets.end());
        set.anims.push_back(anim);
    }
    b.animSets.push_back(set);
    return b;
}

}  // namespace content
