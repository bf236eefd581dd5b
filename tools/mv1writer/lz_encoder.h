// lz_encoder.h - packs bytes into the LZ block format that MV1 bodies use.
//
// Greedy LZ77 with hash chains over 4-byte prefixes. The escape byte is the
// byte that occurs least in the input, so few literals need doubling. A
// back-reference may be longer than its distance (a run repeating its last
// bytes), which the decoder fills with doubling block copies; a distance one
// more than the previous one is written without distance bytes (code 3).
// A match is taken only where its code is shorter than the literals it
// replaces. Output is deterministic: the same input gives the same block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LzEncodeStats {
    size_t inputBytes = 0;
    size_t blockBytes = 0;        // the whole block, its 9-byte header included
    size_t literals = 0;          // literal codes (an escape pair counts once)
    size_t references = 0;        // back-references
    size_t overlappingReferences = 0;   // length above distance: copied by doubling
    size_t repeatedDistances = 0;       // written with code 3
    uint8_t escape = 0;
    // Packed size over input size (1.0 for an empty input).
    double Ratio() const { return inputBytes ? double(blockBytes) / double(inputBytes) : 1.0; }
};

// Encodes data as one LZ block (header and stream); stats may be null.
std::vector<uint8_t> EncodeLzBlock(const uint8_t* data, size_t size, LzEncodeStats* stats = nullptr);
inline std::vector<uint8_t> EncodeLzBlock(const std::vector<uint8_t>& data, LzEncodeStats* stats = nullptr) {
    return EncodeLzBlock(data.data(), data.size(), stats);
}
