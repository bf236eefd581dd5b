// kit_image.cpp - images: decoding and the handle table.
#include "kit_image.h"
#include "kit_draw2d.h"
#include "kit_backend.h"

ImageHandle LoadImageFile(const char* path, int reverse) {
    KitRecord("LoadImageFile", {double(reverse)}, path);
    return -1;
}

int GetImageSize(ImageHandle /*image*/, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    return -1;
}

int ReleaseImage(ImageHandle image) {
    KitRecord("ReleaseImage", {double(image)});
    return -1;
}

int DrawImage(int x, int y, ImageHandle image, int transparent) {
    KitRecord("DrawImage", {double(x), double(y), double(image), double(transparent)});
    return -1;
}

void KitImages_ReleaseAll() {}
