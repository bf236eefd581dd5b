// kit_image.cpp - images: decoding and the handle table.
//
// The table is backend-free: an image keeps its decoded pixels, so sizes are
// real on every backend, and the backend's texture is made at the first draw
// (an image may be loaded before the kit starts).
#include "kit_image.h"
#include "kit_draw2d.h"
#include "kit_backend.h"
#include "handle_table.h"
#include "image_decode.h"
#include "model_services.h"   // KitMakePrintablePath

#include <algorithm>
#include <cstdio>

namespace {

struct Image {
    DecodedImage pixels;
    unsigned texture = 0;
    KitImageCells cells;   // filled at the first ask
    // A destructor cannot pass an exception on: a release that fails leaves
    // the texture to the backend's end (its id is never given out again).
    ~Image() {
        if (texture) GuardKitCall("releasing an image's texture", [&] { Backend_ReleaseTexture(texture); });
    }
};

HandleTable<Image> g_images;

// Whether any texel of [x0, x1) x [y0, y1), widened by one texel each way
// (a filtered lookup reaches that far) and cut to the image, has alpha.
bool AnyAlpha(const DecodedImage& p, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 1, p.width), y1 = std::min(y1 + 1, p.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4 + 3] != 0) return true;
    return false;
}

void FindShownCells(const DecodedImage& p, KitImageCells& cells) {
    cells.width = p.width;
    cells.height = p.height;
    cells.columns = std::min(p.width, kImageCellsPerSide);
    cells.rows = std::min(p.height, kImageCellsPerSide);
    cells.shown.assign(size_t(cells.columns) * size_t(cells.rows), 0);
    for (int r = 0; r < cells.rows; ++r)
        for (int c = 0; c < cells.columns; ++c)
            cells.shown[size_t(r) * size_t(cells.columns) + size_t(c)] =
                AnyAlpha(p, c * p.width / cells.columns, r * p.height / cells.rows, (c + 1) * p.width / cells.columns,
                         (r + 1) * p.height / cells.rows);
}

}  // namespace

ImageHandle LoadImageFile(const char* path, int reverse) {
    KitRecord("LoadImageFile", {double(reverse)}, path);
    return GuardKitCall("LoadImageFile", -1, [&] {
        auto image = std::make_unique<Image>();
        if (!path) return -1;
        if (DecodeImageFile(path, image->pixels) != 0) {
            std::fprintf(stderr, "kit: cannot read the image %s\n", KitMakePrintablePath(path).c_str());
            return -1;
        }
        return g_images.Create(std::move(image));
    });
}

int GetImageSize(ImageHandle handle, int* width, int* height) {
    const Image* image = g_images.Get(handle);
    if (width) *width = image ? image->pixels.width : 0;
    if (height) *height = image ? image->pixels.height : 0;
    return image ? 0 : -1;
}

int ReleaseImage(ImageHandle image) {
    KitRecord("ReleaseImage", {double(image)});
    return GuardKitCall("ReleaseImage", -1, [&] { return g_images.Release(image); });
}

unsigned KitImage_Texture(ImageHandle handle, int* width, int* height) {
    Image* image = g_images.Get(handle);
    if (!IsKitInitialized() || !image) return 0;
    const DecodedImage& p = image->pixels;
    if (!image->texture) image->texture = Backend_CreateTexture(p.width, p.height, 4, p.rgba.data());
    if (width) *width = p.width;
    if (height) *height = p.height;
    return image->texture;
}

const KitImageCells* KitImage_ShownCells(ImageHandle handle) {
    Image* image = g_images.Get(handle);
    if (!image) return nullptr;
    if (image->cells.shown.empty() && image->pixels.width > 0 && image->pixels.height > 0)
        FindShownCells(image->pixels, image->cells);
    return &image->cells;
}

int DrawImage(int x, int y, ImageHandle handle, int transparent) {
    KitRecord("DrawImage", {double(x), double(y), double(handle), double(transparent)});
    Image* image = g_images.Get(handle);
    if (!IsKitInitialized() || !image) return -1;
    return GuardKitCall("DrawImage", -1, [&] {
        const DecodedImage& p = image->pixels;
        if (!KitImage_Texture(handle, nullptr, nullptr)) return 0;
        int mode = 0, param = 255;
        KitGetBlend(&mode, &param);
        KitQuad quad{float(x), float(y), float(x + p.width), float(y + p.height), 0, 0, float(p.width), float(p.height)};
        Backend_DrawQuads(image->texture, &quad, 1, 0xFFFFFFFFu, transparent ? 1 : 0, mode, param);
        return 0;
    });
}

void KitImages_ReleaseAll() { g_images.Clear(); }
int KitImages_Count() { return g_images.Count(); }
