// lz_decoder.h - the LZ block format in which MV1 files store their body.
//
// A block is a 9-byte header (unpacked size, packed size including the
// header, escape byte E; little-endian) followed by a byte stream of codes:
// a byte other than E is a literal, E E is the literal E, and E c (c != E)
// starts a back-reference whose length and distance follow the code byte.
// The decoder never trusts a block: it is given the bytes that are available
// and stops with -1 at the first code that runs past the stream, reaches
// before the start of the output or past the unpacked size.
#pragma once

#include <cstddef>
#include <cstdint>

struct LzBlockHeader {
    uint32_t unpackedSize;  // bytes the block unpacks to
    uint32_t packedSize;    // bytes of the whole block, these 9 header bytes included
    uint8_t escape;         // the escape byte E
};

constexpr size_t kLzHeaderSize = 9;

// The most a stream byte can unpack to: a 3-byte code (E, code, length byte)
// repeating the previous distance copies 8195 bytes. A caller compares a
// header's unpacked size against stream bytes x this before it allocates.
constexpr uint64_t kLzMaxExpansion = 2732;

// Reads the header of the block at data; 0, or -1 when fewer than 9 bytes are
// available.
int ReadLzBlockHeader(const void* data, size_t available, LzBlockHeader& header);

// output null: returns the header's unpacked size without reading the stream
// (-1 when the header is not available or the size does not fit an int32).
// output given: decodes the stream into output, which holds outputSize bytes,
// and returns the unpacked size; -1 when the packed size is below 9 or beyond
// the available bytes, when outputSize is below the unpacked size, or when a
// code runs past the stream, copies from before the output's start or
// writes past the unpacked size, or the stream ends short of it.
int32_t DecodeLzBlock(const void* block, size_t available, void* output, size_t outputSize);
