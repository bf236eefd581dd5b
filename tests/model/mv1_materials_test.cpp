// Textures with their images, materials with their layers and toon blocks,
// lights, and the paths textures are opened by.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "reader_test_support.h"

namespace {

// A 32-bit uncompressed BMP, pixels given top row first as RGBA.
std::vector<uint8_t> MakeBmp(int w, int h, const std::vector<std::array<uint8_t, 4>>& rgba) {
    ByteWriter b;
    // Four bytes per pixel with no row padding, so a 2 x 1 image gives 8 pixel bytes and a 62-byte
    // file.
    const uint32_t pixelBytes = uint32_t(w * h * 4);
    // File header: the 'BM' tag, the total size, a reserved zero, and 54 as the pixel offset (14
    // header bytes plus the 40-byte info header on the next line).
    b.U8('B').U8('M').U32(54 + pixelBytes).U32(0).U32(54);
    // Info header: size 40, width, positive height (rows stored bottom-up), one plane, 32 bits per
    // pixel, compression 0, then the pixel byte count, resolution and palette fields.
    b.U32(40).I32(w).I32(h).U16(1).U16(32).U32(0).U32(pixelBytes).U32(2835).U32(2835).U32(0).U32(0);
    // A positive height means the file holds the bottom row first, so the caller's top-first rows
    // are written in reverse.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 4>& p = rgba[size_t(y * w + x)];
            // BMP pixels are stored blue, green, red, alpha, so red {255, 0, 0, 255} goes out as
            // 0, 0, 255, 255.
            b.U8(p[2]).U8(p[1]).U8(p[0]).U8(p[3]);
        }
    return b.bytes;
}

// Texture files served from memory; every path asked for is remembered.
std::map<std::string, std::vector<uint8_t>> g_files;
// Misses are recorded too, which lets tests check the fallback names the loader tries and how
// often it asks.
std::vector<std::string> g_asked;

// Hands back the file's bytes and 0 on a hit, or -1 with bytes untouched on a miss; the path is
// logged before the lookup.
int ReadFromMemory(const char* path, std::string& bytes) {
    g_asked.push_back(path);
    auto it = g_files.find(path);
    if (it == g_files.end()) return -1;
    bytes.assign(it->second.begin(), it->second.end());
    return 0;
}

class Mv1Textures : public ::testing::Test {
protected:
    // Both globals are shared by every test in this file, so they are emptied here; otherwise
    // files and asked paths from one test would leak into the next test's checks.
    void SetUp() override {
        g_files.clear();
        g_asked.clear();
    }
    // A model with one texture record; read through the memory files.
    void ReadTexture(const TextureSpec& t, ReadModel& m, ModelLoadOptions options = {}) {
        // A builder with nothing but this texture record; the folder prefix is what relative paths
        // are joined to, so files must be stored under "data/model/".
        Mv1Builder b;
        b.textures.push_back(t);
        ReadSettings settings;
        settings.folder = "data/model";
        settings.textureReader = ReadFromMemory;
        settings.options = options;
        Read(b.File(), m, settings);
    }
    const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
};

TEST_F(Mv1Textures, ReadsTheRecordAndLoadsTheColourFile) {
    // The record names the file with a backslash, so this key is only found if the loader turns it
    // into a slash when joining it to the folder.
    g_files["data/model/tex/skin.bmp"] = MakeBmp(2, 1, {red, blue});
    TextureSpec t;
    t.name = "Skin";
    t.colorPath = "tex\\skin.bmp";
    t.addressU = 3;
    t.addressV = 2;
    t.filter = 2;
    t.bump = 0;
    t.bumpDistance = 0.5f;
    t.flags = 0x4;
    t.uvScaleU = 2.0f;
    t.uvScaleV = 3.0f;
    ReadModel m;
    ReadTexture(t, m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelTexture& r = m.base->textures[0];
    EXPECT_EQ(Utf8(*m.base, r.name), "Skin");
    EXPECT_EQ(Utf8(*m.base, r.colorPath), "tex\\skin.bmp");   // as the file names it
    EXPECT_FALSE(r.alphaPath.Present());
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.height, 1);
    // The second pixel starts at byte 4, and offset 2 within it is blue.
    EXPECT_EQ(r.image.rgba[4 + 2], 255);   // the second pixel is blue
    EXPECT_FALSE(r.builtin);
    EXPECT_FALSE(r.semiTransparent);
    EXPECT_EQ(r.addressU, 3);
    EXPECT_EQ(r.addressV, 2);
    EXPECT_EQ(r.filter, 2);
    EXPECT_EQ(r.uvScaleU, 2.0f);
    EXPECT_EQ(r.uvScaleV, 3.0f);
    EXPECT_EQ(r.bumpDistance, 0.5f);
    EXPECT_EQ(g_asked.front(), "data/model/tex/skin.bmp");
    // With no alpha path in the record, the loader tries the colour file's stem plus "_a"; it is
    // missing here, and the texture still loads.
    EXPECT_EQ(g_asked.back(), "data/model/tex/skin_a.bmp");   // the alpha file is looked for

    t.flags = 0;   // without flag bit 2 the scale is 1 whatever the record holds
    ReadModel plain;
    ReadTexture(t, plain);
    ASSERT_TRUE(plain.ok()) << plain.error;
    EXPECT_EQ(plain.base->textures[0].uvScaleU, 1.0f);
    EXPECT_EQ(plain.base->textures[0].uvScaleV, 1.0f);
}

TEST_F(Mv1Textures, AMissingBmpIsLookedForAsBinThenReplacedByWhite) {
    // Only the .bin file exists, and the record's extension is upper-case, so the .bin name is
    // tried even for "BMP".
    g_files["data/model/face.bin"] = MakeBmp(1, 1, {blue});
    TextureSpec t;
    t.colorPath = "face.BMP";
    ReadModel m;
    ReadTexture(t, m);
    ASSERT_TRUE(m.ok()) << m.error;
    // Byte 2 is the blue channel of the one pixel, which shows the .bin bytes were decoded.
    EXPECT_EQ(m.base->textures[0].image.rgba[2], 255);
    EXPECT_FALSE(m.base->textures[0].builtin);
    // The path survives because bytes did come back, if under the .bin name.
    EXPECT_TRUE(m.base->textures[0].colorPath.Present());

    // No file exists under any name, so the texture becomes the built-in image.
    t.colorPath = "gone.png";
    ReadModel missing;
    ReadTexture(t, missing);
    ASSERT_TRUE(missing.ok()) << missing.error;
    const ModelTexture& r = missing.base->textures[0];
    EXPECT_TRUE(r.builtin);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 8);
    // The built-in image is 8 x 8 pixels, 256 bytes, every channel 255.
    EXPECT_EQ(r.image.rgba, std::vector<unsigned char>(8 * 8 * 4, 255));
    EXPECT_FALSE(r.colorPath.Present());   // no bytes came back for it
}

TEST_F(Mv1Textures, AlphaComesFromTheAlphaFile) {
    g_files["data/model/hair.bmp"] = MakeBmp(2, 1, {red, red});
    // The first alpha-file pixel has red 128 but alpha 255, and the test expects 128 as the colour
    // image's alpha.
    g_files["data/model/hair_a.bmp"] = MakeBmp(2, 1, {{128, 0, 0, 255}, {255, 255, 255, 255}});
    TextureSpec t;
    t.colorPath = "hair.bmp";
    ReadModel m;
    ReadTexture(t, m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelTexture& r = m.base->textures[0];
    // Byte 3 is the first pixel's alpha and byte 7 the second's.
    EXPECT_EQ(r.image.rgba[3], 128);
    EXPECT_EQ(r.image.rgba[7], 255);
    // One pixel under 255 is enough to mark the texture semi-transparent.
    EXPECT_TRUE(r.semiTransparent);
    EXPECT_GT(r.alphaFileSize, 0);

    // A named alpha file that is missing: white alpha, every pixel opaque.
    t.alphaPath = "nothing_here.bmp";
    ReadModel missing;
    ReadTexture(t, missing);
    ASSERT_TRUE(missing.ok()) << missing.error;
    EXPECT_EQ(missing.base->textures[0].image.rgba[3], 255);
    // As with the colour path, a name that gave no bytes is dropped.
    EXPECT_FALSE(missing.base->textures[0].alphaPath.Present());
}

TEST_F(Mv1Textures, FlagsTurnTheImageAndDecideAboutZeroAlpha) {
    // Both pixels have alpha 0, the case flag bit 1 decides.
    const std::array<uint8_t, 4> clear{10, 20, 30, 0};
    g_files["data/model/zero.bmp"] = MakeBmp(2, 1, {clear, clear});
    g_files["data/model/pair.bmp"] = MakeBmp(2, 1, {red, {0, 0, 255, 100}});
    TextureSpec t;
    t.colorPath = "zero.bmp";
    t.flags = 0x2;   // an all-zero alpha reads as opaque
    ReadModel opaque;
    ReadTexture(t, opaque);
    ASSERT_TRUE(opaque.ok()) << opaque.error;
    EXPECT_EQ(opaque.base->textures[0].image.rgba[3], 255);
    EXPECT_FALSE(opaque.base->textures[0].semiTransparent);
    // opaqueBmp records that the zero alpha was replaced by 255.
    EXPECT_TRUE(opaque.base->textures[0].opaqueBmp);

    // Without flag bit 1 the zero alpha is kept, and alpha below 255 makes the texture
    // semi-transparent.
    t.flags = 0;
    ReadModel clearModel;
    ReadTexture(t, clearModel);
    ASSERT_TRUE(clearModel.ok()) << clearModel.error;
    EXPECT_EQ(clearModel.base->textures[0].image.rgba[3], 0);
    EXPECT_TRUE(clearModel.base->textures[0].semiTransparent);

    t.colorPath = "pair.bmp";
    t.flags = 0x1;   // turned by 180 degrees: the blue, half-transparent pixel comes first
    ReadModel turned;
    ReadTexture(t, turned);
    ASSERT_TRUE(turned.ok()) << turned.error;
    const ModelTexture& r = turned.base->textures[0];
    EXPECT_TRUE(r.reverse);
    // For a 2 x 1 image a 180-degree turn swaps the pixels, so the first pixel is now blue with
    // alpha 100.
    EXPECT_EQ(r.image.rgba[2], 255);
    EXPECT_EQ(r.image.rgba[3], 100);
    EXPECT_TRUE(r.semiTransparent);
}

TEST_F(Mv1Textures, SkippingImagesReadsNoFileAndKeepsThePaths) {
    TextureSpec t;
    t.colorPath = "skin.png";
    t.alphaPath = "skin_mask.png";
    ModelLoadOptions options;
    // With images skipped the reader is never called, not even for the alpha file, and no built-in
    // image is put in its place.
    options.SkipTextureImages = 1;
    ReadModel m;
    ReadTexture(t, m, options);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_TRUE(g_asked.empty());
    const ModelTexture& r = m.base->textures[0];
    EXPECT_FALSE(r.hasImage);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(Utf8(*m.base, r.colorPath), "skin.png");
    EXPECT_EQ(Utf8(*m.base, r.alphaPath), "skin_mask.png");
}

TEST_F(Mv1Textures, AFileThatCannotBeDecodedFailsTheLoad) {
    // The bytes begin like a PNG signature but stop short, so the file is found and read yet
    // cannot be decoded.
    g_files["data/model/broken.png"] = {0x89, 'P', 'N', 'G', 0, 0, 0};
    TextureSpec t;
    t.name = "Broken";
    t.colorPath = "broken.png";
    ReadModel m;
    ReadTexture(t, m);
    EXPECT_FALSE(m.ok());
    // A missing file loads as white, but a file that cannot be decoded fails the whole load, and
    // the message names the texture.
    EXPECT_NE(m.error.find("Broken"), std::string::npos) << m.error;
}

// Texture records carry no index, so a chain may name one record again and
// again: each record is read (its files opened, its image decoded) once, in
// the order the chain first names it, and every position keeps its place.
TEST_F(Mv1Textures, ARecordTheChainNamesAgainIsReadOnce) {
    g_files["data/model/a.bmp"] = MakeBmp(1, 1, {red});
    g_files["data/model/a_a.bmp"] = MakeBmp(1, 1, {{128, 0, 0, 255}});   // a is semi-transparent
    g_files["data/model/b.bmp"] = MakeBmp(1, 1, {blue});
    // Each case builds the chain by rewriting links: "BAAA" starts at B, B links to A and A to
    // itself, so the records are read B then A and the positions map to {0, 1, 1, 1}.
    struct Case {
        std::string chain;                 // the record at each position
        char first, afterA, afterB;        // where the chain starts, and each record's link
        std::vector<std::string> read;     // the records read, in order
        std::vector<int32_t> list;
    };
    const Case cases[] = {
        {"AAAA", 'A', 'A', 'B', {"A"}, {0, 0, 0, 0}},
        {"ABAB", 'A', 'B', 'A', {"A", "B"}, {0, 1, 0, 1}},
        {"BAAA", 'B', 'A', 'A', {"B", "A"}, {0, 1, 1, 1}},
        {"ABBB", 'A', 'B', 'B', {"A", "B"}, {0, 1, 1, 1}},
        {"AB", 'A', 'B', 'A', {"A", "B"}, {0, 1}},
        {"BAAAAAA", 'B', 'A', 'A', {"B", "A"}, {0, 1, 1, 1, 1, 1, 1}},
        {"ABABABA", 'A', 'B', 'A', {"A", "B"}, {0, 1, 0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // The triangle model supplies material 0 and mesh 0, used by the last check.
        Mv1Builder b = MakeTriangleModel();
        b.textures.resize(2);
        b.textures[0].name = "A";
        b.textures[0].colorPath = "a.bmp";
        b.textures[1].name = "B";
        b.textures[1].colorPath = "b.bmp";
        // One diffuse layer naming texture position 2, so mesh 0's transparency follows whichever
        // record sits there.
        b.materials[0].layerCounts[0] = 1;
        b.materials[0].layers[0][0].texture = 2;
        Mv1Layout l = b.Build();
        // Maps a record's letter to its offset in the built file.
        auto record = [&l](char name) { return l.textures[name == 'A' ? 0 : 1]; };
        // The word at offset 72 is where the chain starts; it is pointed at the chosen record.
        l.Put32(72, record(c.first));
        // The word 4 bytes into each record is its link, aimed at the next record in the chain.
        l.Put32(l.textures[0] + 4, record(c.afterA));
        l.Put32(l.textures[1] + 4, record(c.afterB));
        // The count sets how many positions are followed, e.g. 7 for "ABABABA" though only two
        // records exist.
        l.Put32(Mv1HeaderField::TextureCount, uint32_t(c.chain.size()));
        // SetUp runs once per test, not per case, so the log is cleared here.
        g_asked.clear();
        ReadSettings settings;
        settings.folder = "data/model";
        settings.textureReader = ReadFromMemory;
        ReadModel m;
        Read(l.File(), m, settings);
        ASSERT_TRUE(m.ok()) << c.chain << ": " << m.error;
        std::vector<std::string> read;
        for (const ModelTexture& t : m.base->textures) read.push_back(Utf8(*m.base, t.name));
        EXPECT_EQ(read, c.read) << c.chain;
        std::vector<int32_t> list;
        for (int32_t position = 0; position < m.base->textureCount; ++position)
            list.push_back(m.base->TextureIndexAt(position));
        EXPECT_EQ(list, c.list) << c.chain;
        // A position one past the end maps to -1.
        EXPECT_EQ(m.base->TextureIndexAt(int32_t(c.chain.size())), -1) << c.chain << ": past the list";
        // Each record read asks for its colour file and its "_a" alpha file, so two records mean
        // four paths however often the chain repeats them.
        EXPECT_EQ(g_asked.size(), 2 * c.read.size()) << c.chain << ": each record's colour file and alpha file once";
        // Only A is semi-transparent, through a_a.bmp; "BAAA" has A at position 2 and so expects
        // true, and "ABBB" has B there and expects false.
        EXPECT_EQ(IsMeshSemiTransparent(*m.base, 0), c.chain[2] == 'A') << c.chain << ": the material names position 2";
    }
}

TEST(Mv1TextureFiles, TheKitsFileLayerServesTexturesBesideTheModel) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorlix_mv1_texture_files";
    std::filesystem::create_directories(dir / "tex");
    std::vector<uint8_t> bmp = MakeBmp(1, 1, {{0, 255, 0, 255}});
    // Only the .bin name exists on disk.
    std::ofstream(dir / "tex" / "leaf.bin", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
    Mv1Builder b;
    b.textures.resize(1);
    // The "." and "sub/.." parts drop out and the backslash becomes a slash, giving tex/leaf.bmp,
    // which is then found as tex/leaf.bin. No textureReader is set, so files are read from disk.
    b.textures[0].colorPath = "./sub/../tex\\leaf.bmp";
    ReadSettings settings;
    std::string folder = dir.string();
    settings.folder = folder.c_str();
    ReadModel m;
    Read(b.File(), m, settings);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_FALSE(m.base->textures[0].builtin);
    // Byte 1 is the green channel of the one green pixel.
    EXPECT_EQ(m.base->textures[0].image.rgba[1], 255);
    std::filesystem::remove_all(dir);
}

// A model names its texture files itself, so it can name anything: what is
// not a regular file, or is larger than any image the decoder accepts, reads
// as missing (the built-in white image) and is never read, so /dev/zero
// cannot keep the loader reading nor a fifo keep it waiting. Every regular
// file up to that size is read: a 4096 x 4096 32-bit BMP is a little over
// 64 MiB.
TEST(Mv1TextureFiles, OnlyRegularFilesOfATextureSizeAreRead) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vorlix_mv1_texture_kinds_" + std::to_string(getpid()));
    // A directory whose name looks like an image file.
    std::filesystem::create_directories(dir / "folder.bmp");
    const std::vector<uint8_t> bmp = MakeBmp(1, 1, {{0, 255, 0, 255}});
    std::ofstream(dir / "leaf.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
    // Opening a fifo for reading waits for a writer, so reading it would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp");
    std::filesystem::create_symlink(dir / "leaf.bmp", dir / "link.bmp");
    // Sparse files: no disk is used for their zeros.
    std::ofstream(dir / "huge.bmp").close();
    // One byte over the largest image file the loader accepts.
    std::filesystem::resize_file(dir / "huge.bmp", uintmax_t(kMaxImageFileBytes) + 1);
    std::ofstream(dir / "zeros.bmp").close();
    // 64 MiB plus one byte of zeros has no 'BM' header; it is read and fails to decode, so the
    // limit is above this size.
    std::filesystem::resize_file(dir / "zeros.bmp", (64u << 20) + 1);
    {
        // 4096 x 4096 at 32 bits, bottom-up, all its pixels 0.
        const uint32_t pixelBytes = 4096u * 4096u * 4u;
        ByteWriter header;
        header.U8('B').U8('M').U32(54 + pixelBytes).U32(0).U32(54);
        header.U32(40).U32(4096).U32(4096).U16(1).U16(32).U32(0).U32(pixelBytes).U32(0).U32(0).U32(0).U32(0);
        std::ofstream(dir / "big.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(header.bytes.data()), long(header.bytes.size()));
        // Extending the file after the 54 header bytes fills the pixels with zeros.
        std::filesystem::resize_file(dir / "big.bmp", 54 + uintmax_t(pixelBytes));
        // 54 + 67108864 = 67108918 bytes, so a file of this size must pass the limit.
        ASSERT_EQ(std::filesystem::file_size(dir / "big.bmp"), 67108918u);
    }

    struct Case {
        const char* path;
        bool loads;     // the model loads (a file that is read but is no image fails it)
        bool builtin;   // the texture is the built-in image
        int side;       // of the image read
    };
    const Case cases[] = {
        {"leaf.bmp", true, false, 1},
        {"link.bmp", true, false, 1},    // a link to a regular file is that file
        {"/dev/zero", true, true, 8},
        {"zero.bmp", true, true, 8},     // a link to a device is the device
        {"pipe.bmp", true, true, 8},
        {"folder.bmp", true, true, 8},
        {"huge.bmp", true, true, 8},     // one byte over the largest image file
        {"zeros.bmp", false, false, 0},  // read, and its zeros are no image
        {"big.bmp", true, false, 4096},
    };
    const std::string folder = dir.string();
    for (const Case& c : cases) {
        Mv1Builder b;
        b.textures.resize(1);
        b.textures[0].name = "Tex";
        b.textures[0].colorPath = c.path;
        ReadSettings settings;
        settings.folder = folder.c_str();
        ReadModel m;
        Read(b.File(), m, settings);
        // Stops at the first case whose outcome differs, naming its path and the error.
        ASSERT_EQ(m.ok(), c.loads) << c.path << ": " << m.error;
        if (m.ok()) {
            EXPECT_EQ(m.base->textures[0].builtin, c.builtin) << c.path;
            EXPECT_EQ(m.base->textures[0].image.width, c.side) << c.path;
            EXPECT_EQ(m.base->textures[0].image.height, c.side) << c.path;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(MakeAbsolutePath, JoinsToTheFolderAndResolvesDots) {
    struct Case {
        const char16_t* path;
        const char* folder;
        const char* expected;
    };
    // ".." removes one folder level; "../../../a.png" under "data/" uses up "data" with the first
    // and keeps the other two. Absolute and drive-letter paths ignore the folder, a null folder
    // leaves the path alone, and every backslash becomes a slash.
    const Case cases[] = {
        {u"tex\\a.png", "data/model/", "data/model/tex/a.png"},
        {u"..\\tex\\a.png", "data/model/Player/", "data/model/tex/a.png"},
        {u"./a.png", "data\\model\\", "data/model/a.png"},
        {u"../../../a.png", "data/", "../../a.png"},
        {u"/abs/a.png", "data/", "/abs/a.png"},
        {u"C:\\Users\\x\\a.png", "data/", "C:/Users/x/a.png"},
        {u"sub\\a.png", nullptr, "sub/a.png"},
        {u"\u30dc.png", "data/", "data/\x83\x7B.png"},   // code page 932 out
    };
    for (const Case& c : cases) EXPECT_EQ(MakeAbsolutePath(c.path, c.folder), c.expected);
}

TEST(Mv1Materials, ReadsColoursLayersAndToonBlocks) {
    Mv1Builder b;
    b.textures.resize(3);
    MaterialSpec plain;
    plain.name = "Plain";
    plain.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    plain.ambient = {1, 2, 3, 4};
    plain.specular = {5, 6, 7, 8};
    plain.emissive = {9, 10, 11, 12};
    plain.power = 13;
    plain.layerCounts[0] = 2;
    // Texture index 2 with blend type 0, then index 1 with blend type 5; three textures exist.
    plain.layers[0][0] = {2, 0};
    plain.layers[0][1] = {1, 5};
    plain.layers[0][7] = {99, 7};   // beyond the count: copied, not checked
    plain.alphaTestMode = 1;
    plain.alphaTestFunction = 6;
    plain.alphaTestReference = 128;
    plain.blendMode = 3;
    plain.blendParam = 200;
    MaterialSpec toon;
    toon.hasToon = true;
    toon.toon.type = 2;
    toon.toon.texture3 = 0;
    // A negative toon texture index is kept as it is.
    toon.toon.texture4 = -3;
    toon.toon.outlineWidth = 0.5f;
    toon.toon.outlineColor = {1, 0, 0, 1};
    toon.toon.outlineScreenWidth = 2;
    toon.toon.sphereFlag = 0;   // no sphere map: its values are ignored
    toon.toon.sphereBlend = 9;
    toon.toon.sphereTexture = 1;
    // A copy of the toon material with its sphere map turned on.
    MaterialSpec sphere = toon;
    sphere.toon.sphereFlag = 1;
    sphere.toon.sphereBlend = 1;
    sphere.toon.sphereTexture = -2;
    b.materials = {plain, toon, sphere};
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelMaterial& p = m.base->materials[0];
    EXPECT_EQ(Utf8(*m.base, p.name), "Plain");
    EXPECT_EQ(p.diffuse.a, 0.4f);
    EXPECT_EQ(p.ambient.g, 2.0f);
    EXPECT_EQ(p.specular.b, 7.0f);
    EXPECT_EQ(p.emissive.a, 12.0f);
    EXPECT_EQ(p.power, 13.0f);
    EXPECT_EQ(p.diffuseLayerCount, 2);
    EXPECT_EQ(p.diffuseLayers[1].blendType, 5);
    EXPECT_EQ(p.diffuseLayers[7].texture, 99);
    EXPECT_EQ(p.alphaTestReference, 128);
    EXPECT_EQ(p.blendMode, 3);
    EXPECT_EQ(p.blendParam, 200);
    // No toon block: the defaults.
    EXPECT_EQ(p.toonType, 0);
    EXPECT_EQ(p.toonTexture3, -1);
    EXPECT_EQ(p.toonTexture4, -1);
    // Without a toon block the modes default to 2 and 1, not 0.
    EXPECT_EQ(p.toonMode3, 2);
    EXPECT_EQ(p.toonMode4, 1);
    EXPECT_EQ(p.outlineColor.a, 1.0f);
    EXPECT_EQ(p.outlineWidth, 0.0f);
    EXPECT_EQ(p.sphereMapTexture, -1);
    EXPECT_EQ(p.sphereMapBlendType, 2);

    const ModelMaterial& t = m.base->materials[1];
    EXPECT_EQ(t.toonType, 2);
    EXPECT_EQ(t.toonTexture4, -3);
    EXPECT_EQ(t.outlineColor.r, 1.0f);
    EXPECT_EQ(t.outlineScreenWidth, 2.0f);
    // The toon material's sphere flag is 0, so its stored texture 1 and blend 9 give way to -1 and
    // 2.
    EXPECT_EQ(t.sphereMapTexture, -1);
    EXPECT_EQ(t.sphereMapBlendType, 2);
    EXPECT_EQ(m.base->materials[2].sphereMapTexture, -2);   // sign-extended
    EXPECT_EQ(m.base->materials[2].sphereMapBlendType, 1);
}

TEST(Mv1Materials, LightsKeepTheirValues) {
    Mv1Builder b;
    LightSpec l;
    l.name = "Sun";
    l.value16 = 3;
    l.value20 = -4;
    l.colors[11] = 0.75f;
    // A full 32-bit word with the top bit set; it must come back unchanged.
    l.words[6] = 0xDEADBEEF;
    b.lights = {l};
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(Utf8(*m.base, m.base->lights[0].name), "Sun");
    // The negative value stays negative.
    EXPECT_EQ(m.base->lights[0].value20, -4);
    EXPECT_EQ(m.base->lights[0].colors[11], 0.75f);
    EXPECT_EQ(m.base->lights[0].words[6], 0xDEADBEEFu);
}

TEST(Mv1Materials, WhichMeshesAreSemiTransparent) {
    struct Case {
        const char* what;
        int32_t blendMode, blendParam;
        float alpha;
        uint32_t vertexColors;
        uint8_t nonOpaque;
        bool expected;
    };
    const Case cases[] = {
        {"opaque", 1, 255, 1.0f, 0, 0, false},
        {"blend mode 0", 0, 255, 1.0f, 0, 0, true},
        {"parameter below 255", 1, 254, 1.0f, 0, 0, true},
        {"diffuse alpha below 1", 1, 255, 0.5f, 0, 0, true},
        {"vertex colours decide, opaque", 1, 255, 0.5f, 1, 0, false},
        {"vertex colours decide, not opaque", 1, 255, 1.0f, 1, 1, true},
    };
    for (const Case& c : cases) {
        Mv1Builder b = MakeTriangleModel();
        b.materials[0].blendMode = c.blendMode;
        b.materials[0].blendParam = c.blendParam;
        b.materials[0].diffuse[3] = c.alpha;
        // Vertex colours are turned on per mesh, and the material settings above are the same in
        // both vertex-colour cases.
        b.meshes[0].hasVertexColors = c.vertexColors;
        b.meshes[0].nonOpaqueVertexColors = c.nonOpaque;
        ReadModel m;
        Read(b.File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        EXPECT_EQ(IsMeshSemiTransparent(*m.base, 0), c.expected) << c.what;
    }
}

}  // namespace
