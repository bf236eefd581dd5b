// images.h - the content tool's pictures: model and stage textures drawn from
// deterministic noise, the title logo and the lock-on marker, and PNG
// files written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // rows top to bottom
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void Set(int x, int y, float r, float g, float b, float a = 1);
};

// 0, or -1 when the file cannot be written.
int WritePng(const std::string& path, const Image& image);

Image MakePlayerArmorTexture();
Image MakeBossHideTexture();
Image MakeStoneTileTexture();     // the arena's floor, tiled
Image MakeStoneWallTexture();     // the arena's wall and pillars
Image MakeTrainingTileTexture();  // the training stage's deck

// "VORLIX" drawn with the font at fontPath: filled letters with an outline and
// a soft glow, transparent around them. Empty (0 x 0) when the font cannot
// be read.
Image MakeTitleLogo(const std::string& fontPath, int width = 900, int height = 200);
// A ring with four ticks on a transparent ground.
Image MakeTargetMarker(int size = 128);

}  // namespace content
