// mv1_vertex_encoding.cpp - frame vertex data: positions, weights, normals.
#include "mv1_vertex_encoding.h"

#include <algorithm>
#include <cmath>

namespace {

// Each weight is rounded to 0..full, and the largest one then absorbs the rounding error so the
// total is exactly full. For example, with full = 255 and weights 0.5 and 0.5, both round to 128
// (sum 256), and the first, winning the tie under the strict >, becomes 127. An empty input gives
// an empty result.
std::vector<uint32_t> QuantiseWeights(const std::vector<std::pair<int, float>>& pairs, uint32_t full) {
    std::vector<uint32_t> q;
    uint32_t sum = 0;
    size_t largest = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        q.push_back(uint32_t(std::lround(std::clamp(pairs[i].second, 0.0f, 1.0f) * float(full))));
        sum += q.back();
        if (pairs[i].second > pairs[largest].second) largest = i;
    }
    if (!q.empty()) q[largest] = q[largest] + full - sum;   // unsigned wrap-around cancels
    return q;
}

}  // namespace

EncodedVertexData EncodeVertexData(const VertexDataSpec& spec) {
    EncodedVertexData out;
    ByteWriter w;
    // An empty weights list means the data is unweighted: flag 0x8 is set and no weight block is
    // written.
    const bool weighted = !spec.weights.empty();
    // The low two bits carry the normal form; the bits above carry position packing, the absence
    // of weights, and the widths of bone numbers and weights.
    out.vertexFlags = uint16_t(spec.normalKind & 3);
    if (spec.packedPositions) out.vertexFlags |= 0x4;
    if (!weighted) out.vertexFlags |= 0x8;
    if (spec.wideBones) out.vertexFlags |= 0x10;
    if (spec.wideWeights) out.vertexFlags |= 0x20;
    if (weighted)
        for (const auto& pairs : spec.weights) out.maxBonesPerVertex = std::max<uint16_t>(out.maxBonesPerVertex, uint16_t(pairs.size()));

    if (spec.packedPositions) {
        Vec3f lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const Vec3f& p : spec.positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // With no positions the box would stay at ±1e30, so it collapses to zero.
        if (spec.positions.empty()) lo = hi = Vec3f{};
        const float mins[3] = {lo.x, lo.y, lo.z};
        float widths[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
        for (int a = 0; a < 3; ++a) {
            // A flat axis gets width 1, which avoids a division by zero and packs every value on
            // that axis as 0.
            if (widths[a] <= 0) widths[a] = 1;
            // Each axis's minimum and width are written together before any packed coordinate.
            w.F32(mins[a]).F32(widths[a]);
        }
        for (const Vec3f& p : spec.positions) {
            const float v[3] = {p.x, p.y, p.z};
            // Each coordinate maps onto 0..60000 across its axis; for example, x from -2 to 2 puts
            // x = 0 at 30000.
            for (int a = 0; a < 3; ++a) w.U16(uint32_t(std::lround((v[a] - mins[a]) / widths[a] * 60000.0f)));
        }
    } else {
        for (const Vec3f& p : spec.positions) w.F32(p.x).F32(p.y).F32(p.z);
    }

    if (weighted && out.maxBonesPerVertex > 0) {
        const uint32_t full = spec.wideWeights ? 65535 : 255;
        for (const auto& pairs : spec.weights) {
            std::vector<uint32_t> q = QuantiseWeights(pairs, full);
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (spec.wideBones) w.U16(uint32_t(pairs[i].first));
                else w.U8(uint32_t(pairs[i].first));
                if (spec.wideWeights) w.U16(q[i]);
                else w.U8(q[i]);
            }
            // The terminator is written only for a vertex with fewer pairs than the maximum, so a
            // full vertex is followed directly by the next one.
            if (pairs.size() < out.maxBonesPerVertex) {
                if (spec.wideBones) w.U16(0xFFFF);
                else w.U8(0xFF);
            }
        }
    }

    for (const Vec3f& n : spec.normals) {
        const float v[3] = {n.x, n.y, n.z};
        for (float c : v) {
            // Components are clamped to ±1 and scaled, and the two's-complement bits are written,
            // so -1 becomes -127, stored as 0x81. A normalKind outside 1..3 writes nothing for any
            // normal.
            if (spec.normalKind == 1) w.U8(uint32_t(int8_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 127.0f))) & 0xFF);
            else if (spec.normalKind == 2) w.U16(uint32_t(int16_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 32767.0f))) & 0xFFFF);
            else if (spec.normalKind == 3) w.F32(c);
        }
    }
    out.bytes = std::move(w.bytes);
    return out;
}
