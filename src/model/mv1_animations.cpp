// mv1_animations.cpp - key sets (the animation curves, decoded into plain
// floats), animation sets, animations and the table that finds the
// animation of any frame in any set.
//
// Key data is decoded once, here: the kit's evaluation reads float times and
// values only. Every key set's layout is worked out in the counting pass
// (Mv1ParseKeySet), so the key data area is sized from what the key sets
// really hold and checked against the header's total before it is allocated.
#include "mv1_read_context.h"

#include <algorithm>
#include <bit>

namespace {

static_assert(std::endian::native == std::endian::little, "float runs are copied from the file as they stand");

// Powers of ten as the nearest float32: offsets use entries 0-31 (10^0..10^15,
// then 10^0..10^-15), scales entries 32-47 (10^0..10^7, then 10^0..10^-7).
constexpr float kPowers[48] = {
    1e0f,  1e1f,  1e2f,  1e3f,  1e4f,   1e5f,   1e6f,   1e7f,   1e8f,   1e9f,   1e10f,  1e11f,
    1e12f, 1e13f, 1e14f, 1e15f, 1e0f,   1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f,
    1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e0f, 1e1f, 1e2f, 1e3f,
    1e4f,  1e5f,  1e6f,  1e7f,  1e0f,   1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f};

int ValueFloatsPerKey(uint8_t keyType) {
    switch (keyType) {
    case ANIM_KEY_QUATERNION:
    case ANIM_KEY_QUATERNION_2: return 4;
    case ANIM_KEY_VECTOR: return 3;
    case ANIM_KEY_MATRIX: return 12;
    case ANIM_KEY_FLOAT: return 1;
    default: return 0;
    }
}

}  // namespace

// Offset byte: bit 7 no offset; bit 6 the sign, bit 5 the exponent's sign,
// bits 0-4 the exponent.
float Mv1KeyOffset(uint8_t b) {
    if (b & 0x80) return 0.0f;
    float value = kPowers[((b >> 5) & 1) * 16 + (b & 0x1F)];
    return (b & 0x40) ? -value : value;
}

// Scale byte: a mantissa of 0-15 (bits 0-3) times ten to an exponent of 0-7
// (bits 4-6) whose sign is bit 7.
float Mv1KeyScale(uint8_t x) { return float(x & 0x0F) * kPowers[32 + ((x >> 4) & 7) + (x >> 7) * 8]; }

int Mv1ParseKeySet(Mv1ReadContext& ctx, size_t number, Mv1KeySetLayout& out) {
    namespace R = MV1FileKeySet;
    const Mv1Image& im = ctx.image;
    const uint64_t r = ctx.chains.keySets[number];
    out = Mv1KeySetLayout{};
    out.keyType = im.U8(r + R::KeyType);
    out.dataType = im.U8(r + R::DataType);
    out.flags = im.U16(r + R::Flags);
    const uint16_t flags = out.flags;
    // Key types without values (3, 4, 6 and any unknown one) keep their
    // count and times; nothing of theirs lies after the times.
    const int perKey = ValueFloatsPerKey(out.keyType);
    Mv1Cursor c{&im, im.U32(r + R::Data)};
    if (out.dataType == ANIM_SHAPE_WEIGHT) out.shape = c.U16();

    uint64_t count = 1;
    if (flags & KEYSET_ONE_KEY) {
        out.uniform = true;
        out.start = 0.0f;
        out.step = 1.0f;
    } else {
        count = c.Unsigned((flags & KEYSET_COUNT_U8) ? 1 : (flags & KEYSET_COUNT_U16) ? 2 : 4);
        if (flags & KEYSET_UNIFORM_TIMES) {
            out.uniform = true;
            out.start = (flags & KEYSET_START_U16) ? float(c.U16()) : (flags & KEYSET_START_ZERO) ? 0.0f : c.F32();
            out.step = (flags & KEYSET_STEP_U16) ? float(c.U16()) : c.F32();
        } else {
            out.times = c.at;
            c.Take((flags & KEYSET_PACKED_TIMES) ? 2 + 2 * count : 4 * count);
            out.timeFloats = count;
        }
    }
    // The count is kept as stored, all 32 bits. Where it sizes times or
    // values, the bytes it needs were found inside the image above or below,
    // and the image is held under the model's memory cap.
    out.count = uint32_t(count);

    if (perKey != 0) {
        if (flags & KEYSET_PACKED_VALUES) {
            // Packed matrices have no decoding in the format: such a key set
            // would animate a frame with values that are not there.
            if (out.keyType == ANIM_KEY_MATRIX)
                return Mv1Fail(ctx, "key set %zu holds packed matrix keys, which cannot be decoded", number);
            out.values = c.at;
            if (!(flags & (KEYSET_ANGLE_MINUS_PI | KEYSET_ANGLE))) c.Take(2);
            c.Take(2 * uint64_t(perKey) * count);
        } else {
            out.values = c.at;
            c.Take(4 * uint64_t(perKey) * count);
        }
        out.valuesPerKey = perKey;
        out.valueFloats = uint64_t(perKey) * count;
    }
    if (c.failed) return Mv1Fail(ctx, "key set %zu's data runs past the end of the file", number);
    return 0;
}

int Mv1ReadKeySets(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    const bool ignoreScaling = ctx.request->options.IgnoreScaling != 0;
    size_t fill = 0;
    for (size_t n = 0; n < ctx.keySetLayouts.size(); ++n) {
        const Mv1KeySetLayout& l = ctx.keySetLayouts[n];
        ModelKeySet& k = b.keySets[n];
        k.keyType = l.keyType;
        k.dataType = l.dataType;
        k.uniformTimes = l.uniform;
        k.shape = l.dataType == ANIM_SHAPE_WEIGHT ? l.shape : 0;
        k.keyCount = l.count;
        k.startTime = l.start;
        k.timeStep = l.step;
        // The counting pass sized the key data from these very layouts.
        float* out = b.keyData.data() + fill;
        const uint8_t* in = im.data;
        float offset = 0.0f, scale = 0.0f;   // packed times leave theirs for packed quaternions
        if (l.timeFloats != 0) {
            k.firstTime = int32_t(fill);
            if (l.flags & KEYSET_PACKED_TIMES) {
                offset = Mv1KeyOffset(in[l.times]);
                scale = Mv1KeyScale(in[l.times + 1]);
                for (uint32_t i = 0; i < l.count; ++i) out[i] = float(im.U16(l.times + 2 + 2 * uint64_t(i))) * scale + offset;
            } else {
                std::memcpy(out, in + l.times, size_t(l.timeFloats) * 4);
            }
            out += l.timeFloats;
            fill += size_t(l.timeFloats);
        }
        if (l.valueFloats != 0) {
            k.firstValue = int32_t(fill);
            k.valuesPerKey = l.valuesPerKey;
            if (l.flags & KEYSET_PACKED_VALUES) {
                uint64_t at = l.values;
                const uint16_t angle = l.flags & (KEYSET_ANGLE_MINUS_PI | KEYSET_ANGLE);
                if (!angle) {
                    offset = Mv1KeyOffset(in[at]);
                    scale = Mv1KeyScale(in[at + 1]);
                    at += 2;
                }
                const bool quaternion = l.keyType == ANIM_KEY_QUATERNION || l.keyType == ANIM_KEY_QUATERNION_2;
                for (uint64_t i = 0; i < l.valueFloats; ++i) {
                    const float u = float(im.U16(at + 2 * i));
                    if (quaternion || !angle) out[i] = u * scale + offset;
                    else if (angle & KEYSET_ANGLE_MINUS_PI) out[i] = u * 6.2831855f / 65535.0f - 3.1415927f;
                    else out[i] = u * 6.2831855f / 65535.0f;
                }
            } else {
                std::memcpy(out, in + l.values, size_t(l.valueFloats) * 4);
            }
            fill += size_t(l.valueFloats);
        }
        // Scale curves are read (the ones after them depend on it) but left empty.
        if (ignoreScaling && k.dataType >= ANIM_SCALE && k.dataType <= ANIM_SCALE_Z) k.keyCount = 0;
    }
    return 0;
}

int Mv1ReadAnimSets(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileAnimSet;
    for (size_t k = 0; k < ctx.chains.animSets.size(); ++k) {
        const uint64_t r = ctx.chains.animSets[k];
        ModelAnimSet& set = b.animSets[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), set.name) ||
            Mv1ResolveReference(ctx, im.U32(r + R::FirstAnim), MV1FileAnim::Index, "animation", set.firstAnim))
            return -1;
        set.totalTime = im.F32(r + R::TotalTime);
        set.animCount = im.Count(r + R::AnimCount);
        const uint8_t flags = im.U8(r + R::Flags);
        set.additive = flags & 1;
        set.matrixEvaluation = (flags >> 1) & 1;
        set.flag2 = (flags >> 2) & 1;
    }
    return 0;
}

int Mv1ReadAnims(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileAnim;
    for (size_t n = 0; n < ctx.chains.anims.size(); ++n) {
        const uint64_t r = ctx.chains.anims[n];
        ModelAnim& a = b.anims[n];
        if (Mv1ResolveReference(ctx, im.U32(r + R::Set), MV1FileAnimSet::Index, "animation set", a.set) != 0)
            return -1;
        a.frame = im.I32(r + R::Frame);
        a.value12 = im.I32(r + R::Value12);
        a.value16 = im.I32(r + R::Value16);
        a.keySetCount = im.Count(r + R::KeySetCount);
        // Truncated toward zero, as the format counts; the validation pass
        // checks the run against the key sets.
        const int64_t distance = int64_t(im.U32(r + R::FirstKeySet)) - int64_t(ctx.header.firstKeySet);
        a.firstKeySet = int32_t(distance / int64_t(MV1FileKeySet::Stride));
    }
    return 0;
}

// Entry [set x frames + frame] is the animation of that frame in that set.
int Mv1FillAnimTable(Mv1ReadContext& ctx) {
    ModelBase& b = *ctx.base;
    const size_t frames = b.frames.size();
    std::fill(b.animBySetFrame.begin(), b.animBySetFrame.end(), -1);
    for (size_t n = 0; n < b.anims.size(); ++n)
        b.animBySetFrame[size_t(b.anims[n].set) * frames + size_t(b.anims[n].frame)] = int32_t(n);
    return 0;
}
