// mv1_vertex_encoding.h - a frame's vertex data in the forms the file allows:
// float or packed positions, skin weights with 8- or 16-bit bone numbers and
// weights, and normals as bytes, shorts or floats.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "mv1_writer.h"

struct VertexDataSpec {
    std::vector<Vec3f> positions;
    // Per position: (bone, weight) pairs, bone a position in the frame's used
    // skin bones; weights of one position should sum to 1. Empty: no weights.
    std::vector<std::vector<std::pair<int, float>>> weights;
    std::vector<Vec3f> normals;
    bool packedPositions = false;   // 16-bit against the positions' range
    int normalKind = 3;             // 1 int8, 2 int16, 3 float
    bool wideBones = false;         // 16-bit bone numbers
    bool wideWeights = false;       // 16-bit weights
};

struct EncodedVertexData {
    std::vector<uint8_t> bytes;
    uint16_t vertexFlags = 0;
    uint16_t maxBonesPerVertex = 0;   // m: the most pairs of any position
};

// Quantised weights keep their sum exact (255 or 65535), so the reader adds
// nothing to the last one.
EncodedVertexData EncodeVertexData(const VertexDataSpec& spec);
