// image_decode.h - decoding image files to RGBA pixels on the processor.
//
// PNG goes through libpng; the other formats stb_image reads (BMP, TGA,
// JPEG, and GIF, PSD, HDR, PIC and PNM with them) through stb_image. Pixels are
// 8-bit RGBA, rows top to bottom, width * 4 bytes a row. Decoding is
// backend-free: the null backend gives real sizes, the gl backend uploads the
// pixels as textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest image the decoder accepts: this many pixels on a side.
constexpr int kMaxImageSide = 16384;
// The largest image file worth reading: the largest image's pixels at 4
// bytes each, and 16 MiB for what a file holds besides them (headers,
// palettes, PNG's filter bytes and chunk framing, run-length packets).
constexpr int64_t kMaxImageFileBytes = int64_t(4) * kMaxImageSide * kMaxImageSide + (int64_t(16) << 20);

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// 0 on success; -1 for data that is not a supported image, is damaged, or
// would be larger than kMaxImageSide pixels on a side (out is then empty).
int DecodeImageMemory(const void* data, size_t size, DecodedImage& out);

// Reads the file (code page 932 path) and decodes it; -1 when it cannot be
// read or decoded.
int DecodeImageFile(const char* path, DecodedImage& out);
