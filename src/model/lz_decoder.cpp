// lz_decoder.cpp - decoding LZ blocks (header, literals, back-references).
#include "lz_decoder.h"

#include <algorithm>
#include <cstring>   // memcpy for the block copies

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends length bytes that each equal the byte distance positions before
// it. A run longer than its distance repeats the last distance bytes; it is
// filled with block copies that double in size, each reading a source that
// ends where its destination begins, so no copy overlaps itself and a long
// run of one byte costs a handful of copies.
void CopyRun(uint8_t* out, size_t distance, size_t length) {
    const uint8_t* source = out - distance;
    if (length <= 64 && distance >= 8) {
        // Short runs, the common case: word copies that never overlap (the
        // source lies at least a word back), then the last bytes.
        size_t i = 0;
        for (; i + 8 <= length; i += 8) std::memcpy(out + i, source + i, 8);
        for (; i < length; ++i) out[i] = source[i];
        return;
    }
    if (distance >= length) {
        std::memcpy(out, source, length);
        return;
    }
    std::memcpy(out, source, distance);
    size_t copied = distance;
    size_t chunk = distance * 2;
    while (length - copied > chunk) {
        std::memcpy(out + copied, source, chunk);
        copied += chunk;
        chunk *= 2;
    }
    std::memcpy(out + copied, source, length - copied);
}

}  // namespace

int ReadLzBlockHeader(const void* data, size_t available, LzBlockHeader& header) {
    if (!data || available < kLzHeaderSize) return -1;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    header.unpackedSize = ReadU32(p);
    header.packedSize = ReadU32(p + 4);
    header.escape = p[8];
    return 0;
}

int32_t DecodeLzBlock(const void* block, size_t available, void* output, size_t outputSize) {
    LzBlockHeader header;
    if (ReadLzBlockHeader(block, available, header) != 0) return -1;
    if (header.unpackedSize > uint32_t(INT32_MAX)) return -1;
    if (!output) return int32_t(header.unpackedSize);
    if (header.packedSize < kLzHeaderSize || header.packedSize > available) return -1;
    if (outputSize < header.unpackedSize) return -1;

    const uint8_t* in = static_cast<const uint8_t*>(block) + kLzHeaderSize;
    const uint8_t* end = static_cast<const uint8_t*>(block) + header.packedSize;
    uint8_t* out = static_cast<uint8_t*>(output);
    const size_t unpacked = header.unpackedSize;
    const uint8_t escape = header.escape;
    size_t written = 0;
    size_t distance = 0;   // the last distance used; code 3 repeats it plus one

    while (in < end) {
        // Literals up to the next escape byte, within the stream and the output.
        const size_t limit = std::min(size_t(end - in), unpacked - written);
        size_t run = 0;
        while (run < limit && in[run] != escape) {
            out[written + run] = in[run];
            ++run;
        }
        in += run;
        written += run;
        if (in == end) break;
        if (*in++ != escape) return -1;   // a literal past the unpacked size
        if (in == end) return -1;         // an escape must be followed by its code byte
        uint8_t c = *in++;
        if (c == escape) {
            if (written == unpacked) return -1;
            out[written++] = escape;
            continue;
        }
        unsigned v = c > escape ? c - 1u : c;
        size_t lengthField = v >> 3;
        if (v & 4) {
            if (in == end) return -1;
            lengthField |= size_t(*in++) << 5;
        }
        unsigned distanceCode = v & 3;
        if (distanceCode != 3) {
            size_t bytes = distanceCode + 1;
            if (size_t(end - in) < bytes) return -1;
            distance = 0;
            for (size_t i = 0; i < bytes; ++i) distance |= size_t(in[i]) << (8 * i);
            in += bytes;
        }
        distance += 1;
        size_t length = lengthField + 4;
        if (distance > written || length > unpacked - written) return -1;
        CopyRun(out + written, distance, length);
        written += length;
    }
    if (written != unpacked) return -1;
    return int32_t(unpacked);
}
