// lz_decoder.cpp - decoding LZ blocks (header, literals, back-references).
//
// The decoder runs in two loops. The fast loop works while at least
// kStreamMargin stream bytes and kOutputMargin output bytes remain: there it
// copies literals 16 at a time and finds the next escape among the same 16
// bytes with one vector compare, reads a code's fields from one 8-byte word,
// and copies back-references in 8- or 16-byte chunks that may write past the
// copy's end (bytes that the following codes overwrite; a copy is chunked
// only when the output has room for that). Every wide access is covered by
// those margins, so the loop needs no test per byte. The last bytes of the
// stream and the output are decoded by the careful loop, which tests every
// step; both loops refuse the same blocks.
#include "lz_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>   // memcpy for the block copies, memchr for literal runs

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A code is read as one word of 8 stream bytes (escape, code byte, length
// byte, three distance bytes, two more); a literal step reads 16 and the
// escape it finds lies within them.
constexpr size_t kChunk = 16;
constexpr size_t kStreamMargin = kChunk + 8;
// A literal step writes 16 bytes. A chunked back-reference may write 32
// bytes from its start however short it is, and up to 15 past its end when
// longer, so it needs its length + 2 x kChunk of room.
constexpr size_t kOutputMargin = kChunk;
constexpr size_t kChunkedCopyRoom = 2 * kChunk;
// Longer back-references go through CopyRun, whose block copies cost less
// per byte than a chain of chunks once the run is long.
constexpr size_t kChunkedCopyMax = 64;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends length bytes that each equal the byte distance positions before
// it. A run longer than its distance repeats the last distance bytes; it is
// filled with block copies that double in size, each reading a source that
// ends where its destination begins, so no copy overlaps itself and a long
// run of one byte costs a handful of copies. Writes exactly length bytes.
void CopyRun(uint8_t* out, size_t distance, size_t length) {
    const uint8_t* source = out - distance;
    if (length <= 64 && distance >= 8) {
        // Short runs: word copies that never overlap (the source lies at
        // least a word back), then the last bytes.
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

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The same result as CopyRun for length <= kChunkedCopyMax, writing up to
// kChunkedCopyRoom bytes past the run; needs 8 bytes before out. A chunk
// read from distance >= its width back only sees bytes that are already
// final. A distance below 8 is never read back from the run: its pattern is
// spread over a word, and each next word is the same pattern begun
// 8 mod distance bytes further on.
void CopyRunChunked(uint8_t* out, size_t distance, size_t length) {
    uint8_t* const stop = out + length;
    if (distance >= 16) {
        // Two chunks without a test: most references are at most 32 long.
        const uint8_t* source = out - distance;
        std::memcpy(out, source, 16);
        std::memcpy(out + 16, source + 16, 16);
        for (out += 32, source += 32; out < stop; out += 16, source += 16) std::memcpy(out, source, 16);
        return;
    }
    if (distance >= 8) {
        const uint8_t* source = out - distance;
        do {
            std::memcpy(out, source, 8);
            out += 8;
            source += 8;
        } while (out < stop);
        return;
    }
    const unsigned d = unsigned(distance) * 8;   // in bits from here on
    uint64_t pattern = Load64(out - 8) >> (64 - d);
    pattern |= pattern << d;
    if (2 * d < 64) pattern |= pattern << 2 * d;
    if (4 * d < 64) pattern |= pattern << 4 * d;
    const unsigned shift = 64 % d;
    do {
        std::memcpy(out, &pattern, 8);
        pattern = pattern >> shift | pattern << (d - shift);
        out += 8;
    } while (out < stop);
}

// Bit i set when byte i of the 16 at in is the escape.
inline unsigned EscapeMask(const uint8_t* in, uint8_t escape) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(escape)))));
#else
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i) mask |= unsigned(in[i] == escape) << i;
    return mask;
#endif
}

struct Reference {
    size_t length;
    size_t distance;
};

// Reads the code byte and the length and distance bytes that follow an
// escape, from the available stream bytes at code; previousDistance is the
// last distance used (0 before the first). Returns the bytes read, or 0 when
// the fields run past the stream.
inline size_t ReadReference(const uint8_t* code, size_t available, uint8_t escape, size_t previousDistance,
                            Reference& ref) {
    const unsigned v = code[0] > escape ? code[0] - 1u : code[0];
    size_t used = 1;
    size_t lengthField = v >> 3;
    if (v & 4) {
        if (available < 2) return 0;
        lengthField |= size_t(code[1]) << 5;
        used = 2;
    }
    const unsigned distanceCode = v & 3;
    size_t distance = previousDistance;
    if (distanceCode != 3) {
        const size_t bytes = distanceCode + 1;
        if (available - used < bytes) return 0;
        distance = 0;
        for (size_t i = 0; i < bytes; ++i) distance |= size_t(code[used + i]) << (8 * i);
        used += bytes;
    }
    ref.distance = distance + 1;
    ref.length = lengthField + 4;
    return used;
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
    const uint8_t* const end = static_cast<const uint8_t*>(block) + header.packedSize;
    uint8_t* out = static_cast<uint8_t*>(output);
    uint8_t* const outStart = out;
    uint8_t* const outEnd = out + header.unpackedSize;
    const uint8_t escape = header.escape;
    size_t distance = 0;   // the last distance used; code 3 repeats it plus one

    // Fast loop: the margins cover every wide read and write.
    while (size_t(end - in) >= kStreamMargin && size_t(outEnd - out) >= kOutputMargin) {
        // The escape, the code byte and up to four field bytes in one word.
        uint64_t word = Load64(in);
        if (uint8_t(word) != escape) {
            std::memcpy(out, in, kChunk);
            const unsigned mask = EscapeMask(in, escape);
            // A branch, not a select: the common full chunk then does not
            // wait for the search before the next one starts.
            if (mask == 0) {
                in += kChunk;
                out += kChunk;
                // A long run (incompressible bytes hold an escape about every
                // 256): the library's search and copy go at memory speed.
                const size_t limit = std::min(size_t(end - in), size_t(outEnd - out));
                const void* hit = std::memchr(in, escape, limit);
                const size_t rest = hit ? size_t(static_cast<const uint8_t*>(hit) - in) : limit;
                std::memcpy(out, in, rest);
                in += rest;
                out += rest;
                continue;
            }
            // The run ends at an escape within the 16 bytes; its code
            // follows at once (the margins still hold it, and the copies
            // below test the output room they need).
            const unsigned run = unsigned(std::countr_zero(mask));
            in += run;
            out += run;
            word = Load64(in);
        }
        const uint8_t c = uint8_t(word >> 8);
        if (c == escape) {
            *out++ = escape;
            in += 2;
            continue;
        }
        const unsigned v = c > escape ? c - 1u : c;
        const unsigned lengthBytes = (v >> 2) & 1;
        const size_t length = ((v >> 3) | (size_t(word >> 16 & 0xFF) << 5 & -size_t(lengthBytes))) + 4;
        const unsigned distanceCode = v & 3;
        const unsigned distanceBytes = (distanceCode + 1) & 3;   // code 3 reads none
        const uint64_t distanceMask = (uint64_t(1) << (8 * distanceBytes)) - 1;
        const size_t stored = size_t(word >> (16 + 8 * lengthBytes) & distanceMask);
        distance = (distanceCode == 3 ? distance : stored) + 1;
        in += 2 + lengthBytes + distanceBytes;
        const size_t written = size_t(out - outStart);
        const size_t room = size_t(outEnd - out);
        if (distance > written || length > room) return -1;
        if (length <= kChunkedCopyMax && length + kChunkedCopyRoom <= room && written >= 8)
            CopyRunChunked(out, distance, length);
        else
            CopyRun(out, distance, length);
        out += length;
    }

    // Careful loop: the last bytes, each access tested.
    while (in < end) {
        // Literals up to the next escape byte, within the stream and the output.
        const size_t limit = std::min(size_t(end - in), size_t(outEnd - out));
        const void* hit = std::memchr(in, escape, limit);
        const size_t run = hit ? size_t(static_cast<const uint8_t*>(hit) - in) : limit;
        std::memcpy(out, in, run);
        in += run;
        out += run;
        if (in == end) break;
        if (*in++ != escape) return -1;   // a literal past the unpacked size
        if (in == end) return -1;         // an escape must be followed by its code byte
        if (*in == escape) {
            if (out == outEnd) return -1;
            *out++ = escape;
            ++in;
            continue;
        }
        Reference ref;
        const size_t used = ReadReference(in, size_t(end - in), escape, distance, ref);
        if (used == 0) return -1;
        in += used;
        distance = ref.distance;
        if (ref.distance > size_t(out - outStart) || ref.length > size_t(outEnd - out)) return -1;
        CopyRun(out, ref.distance, ref.length);
        out += ref.length;
    }
    if (out != outEnd) return -1;
    return int32_t(header.unpackedSize);
}
