// model_texture.cpp - building a model texture's image from its colour
// and alpha files (LoadModelTexture).
#include "model_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

DecodedImage MakeWhiteImage() {
    DecodedImage image;
    image.width = kBuiltinTextureSide;
    image.height = kBuiltinTextureSide;
    image.rgba.assign(size_t(kBuiltinTextureSide) * kBuiltinTextureSide * 4, 255);
    return image;
}

// No larger file holds an image the decoder accepts.
constexpr off_t kMaxTextureFileBytes = off_t(kMaxImageFileBytes);

// Texture paths come from model files, which may come from anywhere: a path
// that names a device, a fifo or a directory, or a file over
// kMaxTextureFileBytes, reads as a missing file, so a model cannot make the
// loader read /dev/zero without end or wait on a pipe. The checks are made
// on the opened file (a fifo opens without waiting), not on the name.
int ReadTextureFromDisk(const std::string& path, std::string& bytes) {
    const int fd = open(KitConvertCp932ToUtf8(path.c_str()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // Closed however the read ends, memory running out for the bytes included.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info;
    int result = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxTextureFileBytes) {
        // Read to the end, one byte past the limit at most: a file that grew
        // meanwhile is refused all the same.
        bytes.resize(size_t(info.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > size_t(kMaxTextureFileBytes)) break;
                bytes.resize(std::min(bytes.size() * 2, size_t(kMaxTextureFileBytes) + 1));
            }
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0) break;
            if (n == 0) {
                bytes.resize(got);
                result = 0;
                break;
            }
            got += size_t(n);
        }
    }
    if (result != 0) bytes.clear();
    return result;
}

int ReadTextureFile(const ModelTextureRequest& request, const std::string& path, std::string& bytes) {
    bytes.clear();
    if (request.reader) return request.reader(path.c_str(), bytes) == 0 ? 0 : -1;
    return ReadTextureFromDisk(path, bytes);
}

bool EndsWithBmp(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bmp";
}

// "dir/name.ext" -> "dir/name_a.ext"; "dir/name" -> "dir/name_a". Paths here
// use "/" only, and neither "/" nor "." can be the second byte of a code
// page 932 character.
std::string MakeAlphaPath(const std::string& colorPath) {
    size_t slash = colorPath.rfind('/');
    size_t dot = colorPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return colorPath + "_a";
    return colorPath.substr(0, dot) + "_a" + colorPath.substr(dot);
}

uint32_t ReadU32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// A 32-bit BMP whose alpha bytes are all zero: the decoder reads it as
// opaque; without the opaque-BMP flag the zero alpha stands.
bool IsBmpWithZeroAlpha(const std::string& file, const DecodedImage& image) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    unsigned bpp = uint8_t(file[28]) | unsigned(uint8_t(file[29])) << 8;
    if (bpp != 32 || ReadU32(file, 30) != 0) return false;   // BI_RGB: alpha is each pixel's fourth byte
    size_t data = ReadU32(file, 10);
    if (data > file.size() || file.size() - data < 4 || file[data + 3] != 0) return false;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

void ApplyAlphaImage(DecodedImage& image, const DecodedImage& alpha) {
    for (int y = 0; y < image.height; ++y) {
        int ay = int(int64_t(y) * alpha.height / image.height);
        for (int x = 0; x < image.width; ++x) {
            int ax = int(int64_t(x) * alpha.width / image.width);
            image.rgba[(size_t(y) * image.width + x) * 4 + 3] = alpha.rgba[(size_t(ay) * alpha.width + ax) * 4];
        }
    }
}

// A height map (its red channel) made into a tangent-space normal map; the
// distance is the spacing of neighbouring samples.
void ConvertHeightToNormals(DecodedImage& image, float distance) {
    if (distance < 1e-6f) distance = 1e-6f;
    const int w = image.width, h = image.height;
    std::vector<float> height(size_t(w) * h);
    for (size_t i = 0; i < height.size(); ++i) height[i] = image.rgba[i * 4] / 255.0f;
    auto at = [&](int x, int y) { return height[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float dx = (at(x + 1, y) - at(x - 1, y)) / (2.0f * distance);
            float dy = (at(x, y + 1) - at(x, y - 1)) / (2.0f * distance);
            KitVector n = NormalizeVector({-dx, -dy, 1.0f});
            unsigned char* p = &image.rgba[(size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(std::lround((n.x * 0.5f + 0.5f) * 255.0f));
            p[1] = static_cast<unsigned char>(std::lround((n.y * 0.5f + 0.5f) * 255.0f));
            p[2] = static_cast<unsigned char>(std::lround((n.z * 0.5f + 0.5f) * 255.0f));
        }
    }
}

void TurnHalfway(DecodedImage& image) {
    const size_t pixels = image.rgba.size() / 4;
    for (size_t i = 0; i < pixels / 2; ++i)
        for (size_t c = 0; c < 4; ++c) std::swap(image.rgba[i * 4 + c], image.rgba[(pixels - 1 - i) * 4 + c]);
}

}  // namespace

int LoadModelTexture(const ModelTextureRequest& request, ModelTextureResult& result) {
    result = ModelTextureResult{};
    if (request.skipImages) return 0;

    std::string colorFile;
    bool colorRead = false;
    if (request.colorPath) {
        std::string path = request.colorPath;
        colorRead = ReadTextureFile(request, path, colorFile) == 0;
        if (!colorRead && EndsWithBmp(path)) {
            path.replace(path.size() - 3, 3, "bin");
            colorRead = ReadTextureFile(request, path, colorFile) == 0;
        }
    }
    if (colorRead) {
        if (DecodeImageMemory(colorFile.data(), colorFile.size(), result.image) != 0) return -1;
        result.colorFileSize = int64_t(colorFile.size());
        if (!request.opaqueBmp && IsBmpWithZeroAlpha(colorFile, result.image))
            for (size_t i = 3; i < result.image.rgba.size(); i += 4) result.image.rgba[i] = 0;
    } else {
        result.image = MakeWhiteImage();
        result.builtin = true;
    }
    if (request.bump) ConvertHeightToNormals(result.image, request.bumpDistance);

    bool alphaGiven = request.alphaPath != nullptr;
    std::string alphaPath = alphaGiven ? request.alphaPath : request.colorPath ? MakeAlphaPath(request.colorPath) : "";
    std::string alphaFile;
    if (!alphaPath.empty() && ReadTextureFile(request, alphaPath, alphaFile) == 0) {
        DecodedImage alpha;
        if (DecodeImageMemory(alphaFile.data(), alphaFile.size(), alpha) != 0) return -1;
        result.alphaFileSize = int64_t(alphaFile.size());
        ApplyAlphaImage(result.image, alpha);
        result.semiTransparent = true;
    } else if (alphaGiven) {
        result.semiTransparent = true;   // the white image stands in as the alpha: every pixel opaque
    }

    if (request.reverse) TurnHalfway(result.image);
    for (size_t i = 3; i < result.image.rgba.size() && !result.semiTransparent; i += 4)
        if (result.image.rgba[i] != 255) result.semiTransparent = true;
    result.hasImage = true;
    return 0;
}
