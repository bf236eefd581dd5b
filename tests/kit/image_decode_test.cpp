// Image decoding: real files of each format decode to the right pixels; damaged
// or hostile data is refused without touching memory it does not own.
#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

#include "image_decode.h"

namespace {

// A 2 x 2 PNG written with libpng: red, green / blue, half-transparent white.
std::vector<unsigned char> MakePng() {
    const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr);
    std::vector<unsigned char> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr);
    out.resize(size);
    return out;
}

// A 2 x 1 24-bit BMP: blue then white (BMP stores BGR, rows bottom-up, padded to 4).
std::vector<unsigned char> MakeBmp() {
    std::vector<unsigned char> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                    40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
                                    0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char row[8] = {255, 0, 0, 255, 255, 255, 0, 0};
    b.insert(b.end(), row, row + 8);
    return b;
}

TEST(ImageDecode, PngKeepsColoursAndAlpha) {
    auto png = MakePng();
    DecodedImage img;
    ASSERT_EQ(DecodeImageMemory(png.data(), png.size(), img), 0);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    ASSERT_EQ(img.rgba.size(), 16u);
    EXPECT_EQ(img.rgba[0], 255);   // red
    EXPECT_EQ(img.rgba[5], 255);   // green
    EXPECT_EQ(img.rgba[10], 255);  // blue
    EXPECT_EQ(img.rgba[15], 128);  // alpha of the last pixel
}

TEST(ImageDecode, BmpThroughStb) {
    auto bmp = MakeBmp();
    DecodedImage img;
    ASSERT_EQ(DecodeImageMemory(bmp.data(), bmp.size(), img), 0);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 1);
    EXPECT_EQ(img.rgba[0], 0);
    EXPECT_EQ(img.rgba[2], 255);   // first pixel blue
    EXPECT_EQ(img.rgba[3], 255);   // opaque
    EXPECT_EQ(img.rgba[4], 255);   // second pixel white
}

TEST(ImageDecode, DamagedDataIsRefused) {
    auto png = MakePng();
    auto bmp = MakeBmp();
    std::vector<std::vector<unsigned char>> cases = {
        {},                                                   // empty
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'},   // no known signature
        std::vector<unsigned char>(png.begin(), png.begin() + 20),   // PNG cut after the header
        std::vector<unsigned char>(bmp.begin(), bmp.begin() + 30),   // BMP cut inside its header
    };
    // A BMP that claims 100000 x 100000 pixels.
    auto huge = bmp;
    huge[18] = 0xA0; huge[19] = 0x86; huge[20] = 0x01;
    huge[22] = 0xA0; huge[23] = 0x86; huge[24] = 0x01;
    cases.push_back(huge);
    for (size_t i = 0; i < cases.size(); ++i) {
        DecodedImage img;
        img.width = 7;
        EXPECT_EQ(DecodeImageMemory(cases[i].data(), cases[i].size(), img), -1) << "case " << i;
        EXPECT_EQ(img.width, 0) << "case " << i;
        EXPECT_TRUE(img.rgba.empty()) << "case " << i;
    }
}

TEST(ImageDecode, FilesByCp932Path) {
    // "画像.png" in code page 932 bytes; the file system sees UTF-8.
    const char* cp932Name = "\x89\xe6\x91\x9c.png";
    std::string utf8Path = std::string(::testing::TempDir()) + "\xe7\x94\xbb\xe5\x83\x8f.png";
    auto png = MakePng();
    FILE* f = std::fopen(utf8Path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    std::string cp932Path = std::string(::testing::TempDir()) + cp932Name;
    DecodedImage img;
    EXPECT_EQ(DecodeImageFile(cp932Path.c_str(), img), 0);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(DecodeImageFile("no/such/file.png", img), -1);
    std::remove(utf8Path.c_str());
}

}  // namespace
