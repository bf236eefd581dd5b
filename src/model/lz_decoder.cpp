// lz_decoder.cpp - decoding LZ blocks (header, literals, back-references).
//
// The decoder runs in two loops. The fast loop works while at least
// kStreamMargin stream bytes and kOutputMargin output bytes remain: there it
// copies literals 16 at a time and finds the next escape in the same 16
// bytes, and copies back-references in 8- or 16-byte chunks that may run a
// few bytes past the copy's end (bytes that the next code overwrites). Every
// wide access is covered by those margins, so the loop needs no test per
// byte. The last bytes of the stream and the output are decoded by the
// careful loop, which tests every step; both loops refuse the same blocks.
#include "lz_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>   // memcpy for the block copies, memchr for literal runs

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A code reads at most 6 stream bytes (escape, code byte, length byte, three
// distance bytes); a literal step reads 16 and the escape it finds lies
// within them.
constexpr size_t kChunk = 16;
constexpr size_t kStreamMargin = kChunk + 6;
// A literal step writes 16 bytes; a chunked back-reference writes at most
// kChunk - 1 bytes past its end, so it needs its length + kChunk of room.
constexpr size_t kOutputMargin = kChunk;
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

// The same result as CopyRun for length <= kChunkedCopyMax, writing up to
// kChunk - 1 bytes past the run. A chunk read from distance >= its width back
// only sees bytes that are already final. A distance below 8 is first
// widened: after 8 bytes written one by one, the pattern also repeats at the
// smallest multiple of the distance that is at least 8, and that source
// still lies inside the pattern.
void CopyRunChunked(uint8_t* out, size_t distance, size_t length) {
    uint8_t* const stop = out + length;
    if (distance >= 16) {
        const uint8_t* source = out - distance;
        do {
            std::memcpy(out, source, 16);
            out += 16;
            source += 16;
        } while (out < stop);
        return;
    }
    if (distance < 8) {
        for (int i = 0; i < 8; ++i) out[i] = out[i - ptrdiff_t(distance)];
        static constexpr uint8_t kWidened[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        distance = kWidened[distance];
        out += 8;
        if (out >= stop) return;
    }
    const uint8_t* source = out - distance;
    do {
        std::memcpy(out, source, 8);
        out += 8;
        source += 8;
    } while (out < stop);
}

// Index of the first escape among the 16 bytes at in, 16 when there is none.
inline unsigned FirstEscape(const uint8_t* in, uint8_t escape) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(escape)))));
    return mask ? unsigned(std::countr_zero(mask)) : 16u;
#else
    const void* hit = std::memchr(in, escape, 16);
    return hit ? unsigned(static_cast<const uint8_t*>(hit) - in) : 16u;
#endif
}

struct Reference {
    size_t length;
    size_t distance;
};

// Reads the code byte and the length and distance bytes that follow an
// escape, from the available stream bytes at code; previousDistance is the
// last distance used (0 before the first). Returns the bytes read, or 0 when
// the fields run past the stream. Both loops decode through it.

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
        std::memcpy(out, in, kChunk);
        const unsigned run = FirstEscape(in, escape);
        in += run;
        out += run;
        if (run == kChunk) continue;
        const uint8_t c = in[1];
        if (c == escape) {
            *out++ = escape;   // already copied with the literals; step past it
            in += 2;
            continue;
        }
        Reference ref;
        in += 1 + ReadReference(in + 1, 5, escape, distance, ref);   // the margin holds 5 more bytes
        distance = ref.distance;
        const size_t room = size_t(outEnd - out);
        if (ref.distance > size_t(out - outStart) || ref.length > room) return -1;
        if (ref.length <= kChunkedCopyMax && ref.length + kChunk <= room)
            CopyRunChunked(out, ref.distance, ref.length);
        else
            CopyRun(out, ref.distance, ref.length);
        out += ref.length;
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
