// The LZ block decoder: literals, escapes, back-references of every length
// and distance form, the doubling copies, and blocks that must be refused.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lz_decoder.h"
#include "mv1_writer.h"

namespace {

// Decodes a whole block; the string holds the output, or "ERROR".
std::string Decode(const std::vector<uint8_t>& block) {
    int32_t size = DecodeLzBlock(block.data(), block.size(), nullptr, 0);
    if (size < 0) return "ERROR";
    std::vector<uint8_t> out(size_t(size) + 1, 0xCD);
    int32_t got = DecodeLzBlock(block.data(), block.size(), out.data(), size_t(size));
    if (got < 0) return "ERROR";
    EXPECT_EQ(got, size);
    EXPECT_EQ(out[size_t(size)], 0xCD) << "wrote past the unpacked size";
    return std::string(out.begin(), out.begin() + size);
}

std::string Repeat(const std::string& unit, size_t length) {
    std::string out;
    while (out.size() < length) out += unit;
    return out.substr(0, length);
}

// A code byte for code value v under escape e, as a writer stores it.
uint8_t CodeByte(unsigned v, uint8_t e) { return uint8_t(v >= e ? v + 1 : v); }

TEST(LzDecoder, UnpacksTheFormatsExample) {
    std::vector<uint8_t> block = MakeLzBlock(8, 0x80, {0x41, 0x42, 0x43, 0x80, 0x08, 0x02});
    ASSERT_EQ(block.size(), 15u);   // the header's packed size
    EXPECT_EQ(Decode(block), "ABCABCAB");
    // With escape 0x05 the same back-reference has the code byte 0x09.
    EXPECT_EQ(Decode(MakeLzBlock(8, 0x05, {0x41, 0x42, 0x43, 0x05, 0x09, 0x02})), "ABCABCAB");
}

TEST(LzDecoder, EdgeCasesOfTheStream) {
    struct Case {
        const char* what;
        uint32_t unpacked;
        uint8_t escape;
        std::vector<uint8_t> stream;
        std::string expected;
    };
    const std::string a35(35, 'a');
    const Case cases[] = {
        {"empty stream", 0, 0x80, {}, ""},
        {"escape pair is one literal escape", 2, 0x80, {'x', 0x80, 0x80}, "x\x80"},
        {"smallest reference: length 4, distance 1", 5, 0x80, {'z', 0x80, 0x00, 0x00}, "zzzzz"},
        {"length field 31 without length byte", 36, 0x80, {'a', 0x80, CodeByte(31 << 3, 0x80), 0x00}, "a" + a35},
        {"distance of two bytes", 7, 0x80, {'a', 'b', 'c', 0x80, CodeByte(1, 0x80), 0x02, 0x00}, "abcabca"},
        {"escape 0xFF: code bytes below it stand as they are", 6, 0xFF, {'q', 'r', 0xFF, 0x00, 0x01}, "qrqrqr"},
        {"escape 0x00: code bytes are value + 1", 6, 0x00, {'q', 'r', 0x00, 0x01, 0x01}, "qrqrqr"},
        {"length and distance bytes may equal the escape", 5 + 132, 0x04,
         {'a', 'b', 'c', 'd', 'e', 0x04, CodeByte(4, 0x04), 0x04, 0x04}, Repeat("abcde", 5 + 132)},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(MakeLzBlock(c.unpacked, c.escape, c.stream)), c.expected) << c.what;
}

TEST(LzDecoder, LengthByteGivesTheLongestCopy) {
    // v & 4 with length byte 255: length field 31 | 255 << 5 = 8191, copy 8195.
    std::vector<uint8_t> stream = {'m', 0x80, CodeByte((31 << 3) | 4, 0x80), 0xFF, 0x00};
    std::string out = Decode(MakeLzBlock(8196, 0x80, stream));
    EXPECT_EQ(out, std::string(8196, 'm'));
}

TEST(LzDecoder, DistanceCodeThreeRepeatsThePreviousDistancePlusOne) {
    // First back-reference: code 3 has distance 1.
    EXPECT_EQ(Decode(MakeLzBlock(5, 0x80, {'p', 0x80, 0x03})), "ppppp");
    // After a distance of 3 (byte 2), code 3 has distance 4.
    std::vector<uint8_t> stream = {'a', 'b', 'c', 0x80, 0x00, 0x02, 'd', 0x80, 0x03};
    EXPECT_EQ(Decode(MakeLzBlock(12, 0x80, stream)), "abcabcadbcad");
    // After a distance of 100, code 3 has distance 101.
    std::vector<uint8_t> body;
    ByteWriter w;
    for (int i = 0; i < 101; ++i) w.U8(uint8_t('A' + i % 26));
    w.U8(0x80).U8(0x00).U8(99);   // length 4 from distance 100
    w.U8(0x80).U8(0x03);          // length 4 from distance 101
    std::string out = Decode(MakeLzBlock(109, 0x80, w.bytes));
    ASSERT_EQ(out.size(), 109u);
    EXPECT_EQ(out.substr(101, 4), out.substr(1, 4));
    EXPECT_EQ(out.substr(105, 4), out.substr(4, 4));
}

TEST(LzDecoder, SizeOnlyModeReadsJustTheHeader) {
    std::vector<uint8_t> garbage = MakeLzBlock(1234, 0x80, {0x80});   // the stream is not valid
    EXPECT_EQ(DecodeLzBlock(garbage.data(), garbage.size(), nullptr, 0), 1234);
    EXPECT_EQ(DecodeLzBlock(garbage.data(), 8, nullptr, 0), -1);   // header cut short
    std::vector<uint8_t> huge = MakeLzBlock(0x80000000u, 0x80, {});
    EXPECT_EQ(DecodeLzBlock(huge.data(), huge.size(), nullptr, 0), -1);   // not an int32
}

TEST(LzDecoder, RefusesBlocksThatBreakTheBounds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> shortPacked = MakeLzBlock(1, 0x80, {'a'});
    shortPacked[4] = 8;   // packed size below the header
    std::vector<uint8_t> longPacked = MakeLzBlock(1, 0x80, {'a'});
    longPacked[4] = 11;   // one byte more than the block holds
    const Case cases[] = {
        {"escape at the very end", MakeLzBlock(1, 0x80, {'a', 0x80})},
        {"length byte missing", MakeLzBlock(9, 0x80, {'a', 0x80, 0x04})},
        {"distance byte missing", MakeLzBlock(5, 0x80, {'a', 0x80, 0x00})},
        {"second distance byte missing", MakeLzBlock(5, 0x80, {'a', 0x80, 0x01, 0x00})},
        {"distance before the start of the output", MakeLzBlock(5, 0x80, {'a', 0x80, 0x00, 0x01})},
        {"reference with nothing written", MakeLzBlock(4, 0x80, {0x80, 0x03})},
        {"copy past the unpacked size", MakeLzBlock(4, 0x80, {'a', 0x80, 0x00, 0x00})},
        {"literal past the unpacked size", MakeLzBlock(1, 0x80, {'a', 'b'})},
        {"escape literal past the unpacked size", MakeLzBlock(1, 0x80, {'a', 0x80, 0x80})},
        {"stream ends short of the unpacked size", MakeLzBlock(3, 0x80, {'a', 'b'})},
        {"packed size below 9", shortPacked},
        {"packed size beyond the block", longPacked},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.block), "ERROR") << c.what;

    std::vector<uint8_t> ok = MakeLzBlock(3, 0x80, {'a', 'b', 'c'});
    std::vector<uint8_t> out(2);
    EXPECT_EQ(DecodeLzBlock(ok.data(), ok.size(), out.data(), out.size()), -1) << "output smaller than unpacked";
}

// Random streams against a byte-by-byte reference: the doubling block
// copies must give exactly what copying one byte at a time gives.
TEST(LzDecoder, BlockCopiesEqualByteByByteCopies) {
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        const uint8_t escape = uint8_t(random() % 256);
        std::vector<uint8_t> stream, expected;
        size_t last = 0;
        for (int code = 0; code < 60; ++code) {
            if (expected.empty() || random() % 3 == 0) {
                uint8_t b = uint8_t(random() % 256);
                stream.push_back(b);
                if (b == escape) stream.push_back(b);
                expected.push_back(b);
                continue;
            }
            unsigned lengthField = random() % 300;
            unsigned distanceCode = random() % 4;
            size_t distance = distanceCode == 3 ? last + 1 : 1 + random() % std::min<size_t>(expected.size(), 70000);
            if (distance > expected.size()) continue;
            unsigned v = (lengthField & 31) << 3 | (lengthField > 31 ? 4 : 0) | distanceCode;
            if (v == 255) continue;   // the one value no code byte can hold
            stream.push_back(escape);
            stream.push_back(CodeByte(v, escape));
            if (lengthField > 31) stream.push_back(uint8_t(lengthField >> 5));
            for (unsigned i = 0; distanceCode != 3 && i <= distanceCode; ++i)
                stream.push_back(uint8_t((distance - 1) >> (8 * i)));
            if (distanceCode != 3 && distance - 1 >= (size_t(1) << (8 * (distanceCode + 1)))) {
                stream.resize(stream.size() - 2 - (lengthField > 31) - (distanceCode + 1));
                continue;
            }
            size_t length = ((lengthField > 31 ? lengthField : lengthField & 31)) + 4;
            for (size_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
            last = distance;
        }
        std::string got = Decode(MakeLzBlock(uint32_t(expected.size()), escape, stream));
        ASSERT_EQ(got, std::string(expected.begin(), expected.end())) << "round " << round;
    }
}

// The format decoded one byte at a time, testing every step: what the
// decoder must give for any block, nullopt where it must say -1.
std::optional<std::vector<uint8_t>> ReferenceDecode(const std::vector<uint8_t>& block) {
    if (block.size() < 9) return std::nullopt;
    auto u32 = [&](size_t at) {
        return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
               uint32_t(block[at + 3]) << 24;
    };
    const uint32_t unpacked = u32(0), packed = u32(4);
    const uint8_t e = block[8];
    if (packed < 9 || packed > block.size() || unpacked > 0x7FFFFFFFu) return std::nullopt;
    std::vector<uint8_t> out;
    size_t i = 9, distance = 0;
    while (i < packed) {
        const uint8_t b = block[i++];
        if (b != e || (i < packed && block[i] == e)) {
            if (b == e) ++i;
            if (out.size() == unpacked) return std::nullopt;
            out.push_back(b);
            continue;
        }
        if (i == packed) return std::nullopt;
        const unsigned c = block[i++];
        const unsigned v = c > e ? c - 1 : c;
        size_t lengthField = v >> 3;
        if (v & 4) {
            if (i == packed) return std::nullopt;
            lengthField |= size_t(block[i++]) << 5;
        }
        if ((v & 3) != 3) {
            distance = 0;
            for (unsigned k = 0; k <= (v & 3); ++k) {
                if (i == packed) return std::nullopt;
                distance |= size_t(block[i++]) << (8 * k);
            }
        }
        distance += 1;
        const size_t length = lengthField + 4;
        if (distance > out.size() || length > unpacked - out.size()) return std::nullopt;
        for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
    }
    if (out.size() != unpacked) return std::nullopt;
    return out;
}

// Appends a back-reference's code under escape e.
void PutReference(std::vector<uint8_t>& stream, uint8_t e, size_t length, size_t distance, bool repeat) {
    const size_t field = length - 4;
    unsigned distanceCode = 3;
    if (!repeat) distanceCode = distance - 1 < 0x100 ? 0 : distance - 1 < 0x10000 ? 1 : 2;
    stream.push_back(e);
    stream.push_back(CodeByte(unsigned(field & 31) << 3 | (field > 31 ? 4 : 0) | distanceCode, e));
    if (field > 31) stream.push_back(uint8_t(field >> 5));
    for (unsigned k = 0; distanceCode != 3 && k <= distanceCode; ++k) stream.push_back(uint8_t((distance - 1) >> (8 * k)));
}

// Blocks of every shape the wide copies treat apart: literal runs of 0 to 40
// bytes with escapes among them, distances 1 to 40 and far ones, the
// repeated distance, lengths on both sides of 8, 16, 32 and 64, and ends
// that fall anywhere near the switch to the byte-wise tail. Each block, and
// each of its damaged copies, must decode as the byte-wise reference does,
// never touching the bytes after the unpacked size.
TEST(LzDecoder, WideCopiesAgreeWithTheByteWiseFormat) {
    std::mt19937 random(2024);
    const size_t lengths[] = {4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 35, 36, 63, 64, 65, 100, 300, 8195};
    int decoded = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        const uint8_t e = round % 4 == 0 ? 0x00 : round % 4 == 1 ? 0xFF : uint8_t(random());
        std::vector<uint8_t> stream;
        size_t size = 0, last = 0;
        const int codes = 1 + int(random() % 120);
        for (int code = 0; code < codes; ++code) {
            const size_t run = size == 0 ? 1 + random() % 40 : random() % 41;
            for (size_t k = 0; k < run; ++k) {
                const uint8_t b = random() % 8 == 0 ? e : uint8_t(random() % 6);
                stream.push_back(b);
                if (b == e) stream.push_back(b);
            }
            size += run;
            const size_t length = lengths[random() % (round % 2 ? 20 : 17)];
            const bool repeat = random() % 6 == 0 && last + 1 <= size && !(length - 4 > 31 && ((length - 4) & 31) == 31);
            const size_t distance = repeat ? last + 1 : random() % 3 ? 1 + random() % std::min<size_t>(size, 40)
                                                                     : 1 + random() % size;
            PutReference(stream, e, length, distance, repeat);
            size += length;
            last = distance;
        }
        std::vector<uint8_t> block = MakeLzBlock(uint32_t(size), e, stream);
        for (int damage = 0; damage < 6; ++damage) {
            std::vector<uint8_t> copy = block;
            if (damage > 0) copy[9 + random() % stream.size()] ^= uint8_t(1 + random() % 255);
            if (damage == 5) copy[0] ^= uint8_t(1 + random() % 8);   // another unpacked size
            const std::optional<std::vector<uint8_t>> expected = ReferenceDecode(copy);
            const uint32_t claimed = uint32_t(copy[0]) | uint32_t(copy[1]) << 8 | uint32_t(copy[2]) << 16;
            std::vector<uint8_t> out(claimed + 64, 0xCD);
            const int32_t got = DecodeLzBlock(copy.data(), copy.size(), out.data(), claimed);
            ASSERT_EQ(got >= 0, expected.has_value()) << "round " << round << ", damage " << damage;
            if (expected) {
                ASSERT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + got), *expected) << "round " << round;
                ++decoded;
            } else {
                ++refused;
            }
            ASSERT_EQ(std::vector<uint8_t>(out.end() - 64, out.end()), std::vector<uint8_t>(64, 0xCD))
                << "wrote past the unpacked size, round " << round << ", damage " << damage;
        }
    }
    EXPECT_GT(decoded, 400);   // every undamaged block, and damaged ones that stay valid
    EXPECT_GT(refused, 400);
}

}  // namespace
