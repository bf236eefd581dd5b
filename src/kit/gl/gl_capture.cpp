// gl_capture.cpp - writing a window's finished frame to a PNG file (tests).
#include "gl_internal.h"

#include <cstdio>
#include <png.h>

int GlCaptureBackBuffer(int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0) return -1;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // GL's rows run bottom to top: a negative stride makes libpng write them flipped.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), -width * 3, nullptr)) {
        std::fprintf(stderr, "kit: cannot write the capture %s: %s\n", path.c_str(), image.message);
        return -1;
    }
    return 0;
}
