// image_decode.h - decoding image files to RGBA pixels on the processor.
//
// PNG goes through libpng; BMP, TGA and JPEG through stb_image. Pixels are
// 8-bit RGBA, rows top to bottom, width * 4 bytes a row. Decoding is
// backend-free: the null backend gives real sizes, the gl backend uploads the
// pixels as textures.
#pragma once

#include <cstddef>
#include <vector>

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// 0 on success; -1 for data that is not a supported image, is damaged, or
// would be larger than 16384 pixels on a side (out is then empty).
int DecodeImageMemory(const void* data, size_t size, DecodedImage& out);

// Reads the file (code page 932 path) and decodes it; -1 when it cannot be
// read or decoded.
int DecodeImageFile(const char* path, DecodedImage& out);
