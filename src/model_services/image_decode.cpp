// image_decode.cpp - PNG with libpng, other formats with stb_image.
#include "image_decode.h"
#include "model_services.h"   // KitReadWholeFile

#include <csetjmp>
#include <cstring>
#include <memory>
#include <png.h>
#include <string>

#include <stb/stb_image.h>   // Debian's libstb carries the implementation

namespace {

bool IsPng(const void* data, size_t size) {
    return size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0;
}

int DecodePng(const void* data, size_t size, DecodedImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng holds memory of its own from the header's reading until the
    // image is read; freed here however the decoding ends (png_image_free
    // does nothing once it is gone).
    struct FreePng {
        png_image* image;
        ~FreePng() { png_image_free(image); }
    } owner{&image};
    if (!png_image_begin_read_from_memory(&image, data, size)) return -1;
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide)
        return -1;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba = std::move(pixels);
    return 0;
}

int DecodeWithStb(const void* data, size_t size, DecodedImage& out) {
    if (size > static_cast<size_t>(INT32_MAX)) return -1;
    int w = 0, h = 0, channels = 0;
    // Check the size the header claims before anything is allocated.
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &channels) ||
        w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return -1;
    struct FreeStb {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, FreeStb> pixels(
        stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &channels, 4));
    if (!pixels) return -1;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return -1;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
    return 0;
}

}  // namespace

int DecodeImageMemory(const void* data, size_t size, DecodedImage& out) {
    out = DecodedImage{};
    if (!data || size == 0) return -1;
    int result = IsPng(data, size) ? DecodePng(data, size, out) : DecodeWithStb(data, size, out);
    if (result != 0) out = DecodedImage{};
    return result;
}

int DecodeImageFile(const char* path, DecodedImage& out) {
    std::string bytes;
    if (KitReadWholeFile(path, bytes) != 0) {
        out = DecodedImage{};
        return -1;
    }
    return DecodeImageMemory(bytes.data(), bytes.size(), out);
}
