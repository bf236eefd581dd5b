// lz_encoder.cpp - greedy LZ77 with hash chains into the MV1 block format.
#include "lz_encoder.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t kMinMatch = 4;
constexpr size_t kMaxLength = 8195;            // length field 8191 + 4
constexpr size_t kMaxDistance = size_t(1) << 24;
constexpr int kHashBits = 16;
constexpr int kChainDepth = 128;               // candidates tried per position
// A back-reference costs the decoder a chain of dependent steps (escape,
// code, length and distance bytes, then the copy) that a run of literal bytes,
// found and copied in blocks, does not. A reference that saves fewer bytes
// than this unpacks slower than the literals it replaces: with 8 the game's
// bodies still pack smaller than liblz4 packs them and unpack faster.
constexpr long kMinSaving = 8;

uint32_t Hash4(const uint8_t* p) {
    uint32_t x = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return (x * 2654435761u) >> (32 - kHashBits);
}

size_t DistanceBytes(size_t distance) {
    size_t stored = distance - 1;
    return stored < 0x100 ? 1 : stored < 0x10000 ? 2 : 3;
}

// Code value of a back-reference; code 3 (the previous distance + 1) cannot
// be combined with a length byte and the largest length bits, since that
// value (255) has no code byte.
unsigned CodeValue(size_t length, bool repeat, size_t distance) {
    size_t field = length - kMinMatch;
    unsigned v = unsigned(field & 31) << 3;
    if (field > 31) v |= 4;
    v |= repeat ? 3u : unsigned(DistanceBytes(distance) - 1);
    return v;
}

struct Match {
    size_t length = 0, distance = 0;
    bool repeat = false;   // written as code 3
    long saving = 0;       // literal bytes minus code bytes
};

class Encoder {
public:
    Encoder(const uint8_t* data, size_t size) : data_(data), size_(size), prev_(size, -1) {
        head_.fill(-1);
        std::array<size_t, 256> counts{};
        for (size_t i = 0; i < size; ++i) ++counts[data[i]];
        for (int b = 1; b < 256; ++b)
            if (counts[size_t(b)] < counts[escape_]) escape_ = uint8_t(b);
        escapeCount_.assign(size + 1, 0);
        for (size_t i = 0; i < size; ++i) escapeCount_[i + 1] = escapeCount_[i] + (data[i] == escape_ ? 1 : 0);
    }

    std::vector<uint8_t> Run(LzEncodeStats& stats) {
        size_t i = 0;
        while (i < size_) {
            Match m = i + kMinMatch <= size_ ? FindMatch(i) : Match{};
            // One step of lazy matching: a better reference starting at the
            // next byte makes this byte a literal, which gives fewer, longer
            // references.
            if (m.length != 0 && i + 1 + kMinMatch <= size_) {
                Insert(i);
                Match next = FindMatch(i + 1);
                if (next.saving > m.saving + 1) {
                    Literal(data_[i], stats);
                    ++i;
                    continue;
                }
                Uninsert(i);
            }
            if (m.length == 0) {
                Literal(data_[i], stats);
                Insert(i);
                ++i;
                continue;
            }
            Reference(m, stats);
            for (size_t k = 0; k < m.length; ++k) Insert(i + k);
            i += m.length;
        }
        std::vector<uint8_t> block;
        auto u32 = [&](size_t v) {
            for (int k = 0; k < 4; ++k) block.push_back(uint8_t(v >> (8 * k)));
        };
        u32(size_);
        u32(stream_.size() + 9);
        block.push_back(escape_);
        block.insert(block.end(), stream_.begin(), stream_.end());
        stats.inputBytes = size_;
        stats.blockBytes = block.size();
        stats.escape = escape_;
        return block;
    }

private:
    const uint8_t* data_;
    size_t size_;
    std::array<int64_t, size_t(1) << kHashBits> head_;
    std::vector<int64_t> prev_;
    std::vector<size_t> escapeCount_;
    std::vector<uint8_t> stream_;
    uint8_t escape_ = 0;
    size_t lastDistance_ = 0;   // as the decoder keeps it: 0 before the first reference

    // Takes back the last Insert at i, so a position is inserted once.
    void Uninsert(size_t i) {
        if (i + kMinMatch > size_) return;
        head_[Hash4(data_ + i)] = prev_[i];
    }

    void Insert(size_t i) {
        if (i + kMinMatch > size_) return;
        uint32_t h = Hash4(data_ + i);
        prev_[i] = head_[h];
        head_[h] = int64_t(i);
    }

    size_t LengthAt(size_t i, size_t from, size_t limit) const {
        size_t n = 0;
        while (n < limit && data_[from + n] == data_[i + n]) ++n;
        return n;
    }

    long Saving(size_t i, size_t length, size_t distance, bool repeat) const {
        long literalBytes = long(length + (escapeCount_[i + length] - escapeCount_[i]));
        long codeBytes = 2 + (length - kMinMatch > 31 ? 1 : 0) + (repeat ? 0 : long(DistanceBytes(distance)));
        return literalBytes - codeBytes;
    }

    void Consider(Match& best, size_t i, size_t length, size_t distance, bool repeat) const {
        if (length < kMinMatch) return;
        if (repeat && CodeValue(length, true, distance) == 255) repeat = false;
        long saving = Saving(i, length, distance, repeat);
        if (saving < kMinSaving) return;
        if (saving > best.saving || (saving == best.saving && length > best.length))
            best = Match{length, distance, repeat, saving};
    }

    Match FindMatch(size_t i) const {
        Match best;
        const size_t limit = std::min(kMaxLength, size_ - i);
        // The previous distance + 1 costs no distance bytes.
        size_t repeatDistance = lastDistance_ + 1;
        if (repeatDistance <= i) Consider(best, i, LengthAt(i, i - repeatDistance, limit), repeatDistance, true);
        int64_t j = head_[Hash4(data_ + i)];
        for (int depth = 0; j >= 0 && depth < kChainDepth; ++depth, j = prev_[size_t(j)]) {
            size_t distance = i - size_t(j);
            if (distance > kMaxDistance) break;
            if (best.length >= limit) break;
            if (best.length && data_[size_t(j) + best.length] != data_[i + best.length]) continue;
            Consider(best, i, LengthAt(i, size_t(j), limit), distance, distance == repeatDistance);
        }
        return best;
    }

    void Literal(uint8_t b, LzEncodeStats& stats) {
        stream_.push_back(b);
        if (b == escape_) stream_.push_back(b);
        ++stats.literals;
    }

    void Reference(const Match& m, LzEncodeStats& stats) {
        unsigned v = CodeValue(m.length, m.repeat, m.distance);
        stream_.push_back(escape_);
        stream_.push_back(uint8_t(v >= escape_ ? v + 1 : v));
        size_t field = m.length - kMinMatch;
        if (field > 31) stream_.push_back(uint8_t(field >> 5));
        if (!m.repeat)
            for (size_t k = 0; k < DistanceBytes(m.distance); ++k) stream_.push_back(uint8_t((m.distance - 1) >> (8 * k)));
        lastDistance_ = m.distance;
        ++stats.references;
        if (m.distance < m.length) ++stats.overlappingReferences;
        if (m.repeat) ++stats.repeatedDistances;
    }
};

}  // namespace

std::vector<uint8_t> EncodeLzBlock(const uint8_t* data, size_t size, LzEncodeStats* stats) {
    LzEncodeStats local;
    Encoder encoder(data, size);
    std::vector<uint8_t> block = encoder.Run(stats ? *stats : local);
    return block;
}
