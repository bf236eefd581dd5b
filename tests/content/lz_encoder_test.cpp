// The LZ encoder: every block it writes unpacks through the reader's decoder
// to the input, on data of every kind, and model bodies shrink well.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kit_file.h"
#include "lz_decoder.h"
#include "lz_encoder.h"

namespace {

std::vector<uint8_t> Decode(const std::vector<uint8_t>& block) {
    int32_t size = DecodeLzBlock(block.data(), block.size(), nullptr, 0);
    if (size < 0) return {0xDE, 0xAD};
    std::vector<uint8_t> out(static_cast<size_t>(size));
    if (DecodeLzBlock(block.data(), block.size(), out.data(), out.size()) != size) return {0xDE, 0xAD};
    return out;
}

std::vector<uint8_t> Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The body of a generated model: its LZ block unpacked.
std::vector<uint8_t> ModelBody(const char* path) {
    std::string file;
    if (ReadWholeFile(path, file) != 0 || file.size() < 13) return {};
    return Decode(std::vector<uint8_t>(file.begin() + 4, file.end()));
}

TEST(LzEncoder, RoundTripsThroughTheDecoder) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "The boss reacts after thirty points of damage and goes down after its second reaction. ";
    std::vector<uint8_t> allValues;
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 256; ++b) allValues.push_back(uint8_t(b));
    std::vector<uint8_t> runs;
    for (int r = 0; r < 50; ++r) runs.insert(runs.end(), size_t(1 + r * 97 % 400), uint8_t(r % 3));
    std::vector<uint8_t> mixed = Random(3000, 7);
    mixed.insert(mixed.end(), 9000, 0xFF);
    std::vector<uint8_t> again = Random(3000, 7);
    mixed.insert(mixed.end(), again.begin(), again.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"three bytes, too short to match", {1, 2, 1}},
        {"a run of one byte", std::vector<uint8_t>(20000, 0xAB)},
        {"runs of varying length", runs},
        {"random", Random(10000, 1)},
        {"text", Bytes(text)},
        {"every byte value, so the escape occurs", allValues},
        {"random, a long run, the random part again", mixed},
        {"a real model body", ModelBody("data/model/Player/Player.mv1")},
        {"a real animation body", ModelBody("data/model/Boss/Animation/Boss_ComboAttack.mv1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LzEncodeStats stats;
        std::vector<uint8_t> block = EncodeLzBlock(c.data, &stats);
        EXPECT_EQ(stats.blockBytes, block.size());
        EXPECT_EQ(stats.inputBytes, c.data.size());
        EXPECT_EQ(Decode(block), c.data);
        // Never much worse than storing: a literal costs one byte, two for the escape.
        EXPECT_LE(block.size(), 9 + c.data.size() + c.data.size() / 100 + 1);
    }
}

TEST(LzEncoder, CompressesModelBodiesWellUnderTheirSize) {
    for (const char* path : {"data/model/Player/Player.mv1", "data/model/Boss/Boss.mv1", "data/model/Stage/Stage.mv1"}) {
        std::vector<uint8_t> body = ModelBody(path);
        ASSERT_GT(body.size(), 10000u) << path;
        LzEncodeStats stats;
        EncodeLzBlock(body, &stats);
        std::printf("%s: %zu bytes packed to %zu (%.1f%%)\n", path, stats.inputBytes, stats.blockBytes, 100 * stats.Ratio());
        // Storing would be 1.0 and more. The bodies keep each shared ring of
        // vertices once, so what repeats is mostly in records, indices and
        // packed weights: about 0.5 to 0.65 with a working matcher.
        EXPECT_LT(stats.Ratio(), 0.7) << path;
    }
}

TEST(LzEncoder, RunsCopyByDoublingAndRepeatedDistancesNeedNoBytes) {
    LzEncodeStats run;
    std::vector<uint8_t> block = EncodeLzBlock(std::vector<uint8_t>(50000, 7), &run);
    EXPECT_GE(run.overlappingReferences, 1u);
    EXPECT_LT(block.size(), 40u) << "a run is a handful of long references";

    // A copy at distance 40, two bytes, then a copy at distance 41: the second
    // distance is the first plus one and is written without distance bytes.
    // (Copies long enough to be worth a reference.)
    std::vector<uint8_t> x = Random(40, 3);
    std::vector<uint8_t> data = x;
    data.insert(data.end(), x.begin(), x.begin() + 16);
    data.push_back(uint8_t(x[16] ^ 0x55));
    data.push_back(uint8_t(x[16] ^ 0x33));
    data.insert(data.end(), x.begin() + 17, x.begin() + 33);
    LzEncodeStats repeat;
    EXPECT_EQ(Decode(EncodeLzBlock(data, &repeat)), data);
    EXPECT_GE(repeat.repeatedDistances, 1u);
}

TEST(LzEncoder, AVeryLongRepeatedDistanceFallsBackToExplicitBytes) {
    // The one code value without a code byte (a length byte, length bits all
    // set and code 3) must be written with its distance instead.
    std::vector<uint8_t> a = Random(2000, 11);
    std::vector<uint8_t> data = a;
    data.insert(data.end(), a.begin(), a.begin() + 20);   // distance 2000
    data.push_back(uint8_t(a[20] ^ 0x5A));
    data.insert(data.end(), a.begin() + 20, a.begin() + 20 + 1027);   // distance 2001, length field 1023
    data.push_back(uint8_t(a[1047] ^ 0xA5));
    LzEncodeStats stats;
    EXPECT_EQ(Decode(EncodeLzBlock(data, &stats)), data);
    EXPECT_GE(stats.references, 2u);
}

}  // namespace
