// kit_image.h - images.
//
// Images are decoded on the processor (PNG with libpng; BMP, TGA and JPEG with
// stb_image) and kept as RGBA; the backend keeps its own texture of them.
#pragma once

#include "kit_types.h"

ImageHandle LoadImageFile(const char* path, int reverse);  // -1 when it cannot be read or decoded
int GetImageSize(ImageHandle image, int* width, int* height);
int ReleaseImage(ImageHandle image);
