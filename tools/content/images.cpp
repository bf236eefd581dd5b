// images.cpp - procedural textures, the logo, the marker and PNG output.
#include "images.h"

#include <png.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace content {

namespace {

// Clamps to the closed range 0 to 1, so any colour maths above 1 saturates instead of wrapping in
// Byte.
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Rounds to the nearest byte after clamping, so 0.5 becomes 128 and any value above 1 becomes 255.
uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

// Integer hash noise: the same value on every machine and every run.
uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned multiplication wraps modulo 2^32, so the hash depends only on its three inputs. The
    // xor-shifts mix the high bits into the low 16 bits that Rand keeps.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Scales the low 16 bits to the closed range 0 to 1.
float Rand(int x, int y, uint32_t seed) { return float(Hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise that wraps with the given period (so textures tile).
float ValueNoise(float x, float y, int period, uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int i, int j) {
        // Wraps lattice indices into 0..period-1 even when they are negative. With period 8, i =
        // -1 gives (-1 + 8) % 8 = 7, so the last lattice column repeats the first and the noise
        // tiles.
        int wi = ((i % period) + period) % period, wj = ((j % period) + period) % period;
        return Rand(wi, wj, seed);
    };
    // Smoothstep weights make the blend flat at lattice points, which hides the grid. The two rows
    // are blended in x first, then the results are blended in y.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
// Octaves of value noise over a texture of size pixels, tiling.
float Fractal(int px, int py, int size, int cells, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the lattice count, and px * period / size maps the texture's width
        // onto exactly period cells, so every octave wraps at the edge. With cells 8 and 3
        // octaves, the periods are 8, 16 and 32 and the weights 0.5, 0.25 and 0.125; dividing by
        // their sum, 0.875, keeps the result in 0 to 1.
        int period = cells << o;
        sum += amp * ValueNoise(float(px) * float(period) / float(size), float(py) * float(period) / float(size), period,
                                seed + uint32_t(o));
        total += amp;
        amp *= 0.5f;
    }
    return sum / total;
}

}  // namespace

// Writes four bytes at At(x, y) in R, G, B, A order, the layout that WritePng sends as 8-bit RGBA
// rows.
void Image::Set(int x, int y, float r, float g, float b, float a) {
    uint8_t* p = At(x, y);
    p[0] = Byte(r);
    p[1] = Byte(g);
    p[2] = Byte(b);
    p[3] = Byte(a);
}

int WritePng(const std::string& path, const Image& image) {
    // The unique_ptr closes the file on every return, including the error path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back to this setjmp. The structs are then freed and -1 is
    // returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return -1;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Writes rows top to bottom, each one width * 4 bytes from the start of its row in rgba.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgba.data() + size_t(y) * size_t(image.width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

Image MakePlayerArmorTexture() {
    // Brushed steel in two plates with a seam and rivets.
    const int n = 128;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Passing y / 8 makes eight consecutive rows sample one noise row, which stretches the
            // first term into horizontal brush streaks; the second term adds fine grain.
            float brush = Fractal(x, y / 8, n, 16, 11, 3) * 0.5f + Fractal(x, y, n, 8, 12, 3) * 0.5f;
            float v = 0.72f + 0.22f * (brush - 0.5f);
            // Each plate is 64 rows tall. Rows 0-1 and 62-63 of a plate are the dark seam, and
            // rows 2-4 are the brighter edge.
            int sy = y % 64;
            if (sy < 2 || sy > 61) v *= 0.55f;          // seam
            else if (sy < 5) v *= 1.12f;                 // bevelled edge catches light
            // Places one rivet every 32 pixels across, centred at offset 16 and 8 rows below the
            // seam. rx² + ry² < 7 keeps pixels within about 2.6 of that centre, and the rx + ry
            // term makes the upper left brighter.
            int rx = x % 32 - 16, ry = sy - 8;
            if (rx * rx + ry * ry < 7) v = 0.95f - 0.1f * float(rx + ry) / 4;   // rivet
            // The unequal channel factors give the steel a faint blue tint.
            img.Set(x, y, v * 0.95f, v * 0.97f, v * 1.05f);
        }
    return img;
}

Image MakeBossHideTexture() {
    // Scales: the distance to the nearest of jittered cell centres, darker
    // between cells, on a mottled ground.
    const int n = 128, cells = 8;
    Image img(n, n);
    const float size = float(n) / float(cells);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float best = 1e9f, second = 1e9f;
            // cx and cy give the 16-pixel cell that holds the pixel. That cell and its eight
            // neighbours are searched for the nearest and second-nearest centre.
            int cx = x / int(size), cy = y / int(size);
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    int gx = cx + i, gy = cy + j;
                    // A neighbour past the edge takes the jitter of the cell on the far side (wx,
                    // wy) but keeps its unwrapped position (gx, gy), so distances stay continuous
                    // and the scales tile. Each centre lies 0.2 to 0.8 of the way across its cell.
                    int wx = (gx + cells) % cells, wy = (gy + cells) % cells;
                    float px = (float(gx) + 0.2f + 0.6f * Rand(wx, wy, 21)) * size;
                    float py = (float(gy) + 0.2f + 0.6f * Rand(wx, wy, 22)) * size;
                    float d = std::hypot(float(x) - px, float(y) - py);
                    if (d < best) {
                        second = best;
                        best = d;
                    } else if (d < second) {
                        second = d;
                    }
                }
            // Near the line between two cells the two distances are almost equal, so edge is near
            // 0 and the base shade drops to 0.55. A pixel 3 or more pixels closer to one centre
            // reaches the full 0.9.
            float edge = Clamp01((second - best) / 3.0f);
            float mottle = Fractal(x, y, n, 4, 23, 3);
            float v = (0.55f + 0.35f * edge) * (0.8f + 0.4f * mottle);
            img.Set(x, y, v * 1.0f, v * 0.78f, v * 0.7f);
        }
    return img;
}

Image MakeStoneTileTexture() {
    // Four flagstones per tile with mortar joints, worn and cracked.
    const int n = 256;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Two 128-pixel stones span each direction; tx and ty pick the stone, and Rand gives
            // each stone its own brightness.
            int tx = x / 128, ty = y / 128;
            int lx = x % 128, ly = y % 128;
            // The distance in pixels to the nearest side of this stone.
            float joint = std::min(std::min(lx, 127 - lx), std::min(ly, 127 - ly));
            float stone = 0.5f + 0.15f * (Rand(tx, ty, 31) - 0.5f);
            float grain = Fractal(x, y, n, 8, 32, 5);
            float v = stone + 0.28f * (grain - 0.5f);
            // A crack is where this low-frequency noise comes within 0.012 of 0.5, which gives
            // thin winding lines.
            float crack = std::fabs(Fractal(x, y, n, 4, 33, 3) - 0.5f);
            if (crack < 0.012f) v *= 0.7f;
            // Checked last, so within 3 pixels of a joint the mortar colour replaces stone, grain
            // and cracks; the next 3 pixels are only darkened.
            if (joint < 3) v = 0.22f + 0.05f * grain;
            else if (joint < 6) v *= 0.85f;
            img.Set(x, y, v * 1.02f, v * 0.98f, v * 0.9f);
        }
    return img;
}

Image MakeStoneWallTexture() {
    // Courses of blocks, each course shifted by half a block.
    const int n = 128;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int course = y / 32;
            // Courses are 32 rows tall, and odd courses shift by 32 pixels, half of a 64-pixel
            // block. The % n wraps the shift so the wall still tiles.
            int bx = (x + (course % 2) * 32) % n;
            int lx = bx % 64, ly = y % 32;
            float joint = float(std::min(std::min(lx, 63 - lx), std::min(ly, 31 - ly)));
            // bx / 64 together with the course number gives each block its own brightness.
            float block = 0.45f + 0.15f * Rand(bx / 64, course, 41);
            float grain = Fractal(x, y, n, 8, 42, 4);
            float v = block + 0.25f * (grain - 0.5f);
            // The 2-pixel joints replace the block colour entirely with flat mortar.
            if (joint < 2) v = 0.18f;
            img.Set(x, y, v * 0.95f, v * 0.93f, v * 0.88f);
        }
    return img;
}

Image MakeTrainingTileTexture() {
    // Grey deck tiles with a light border: reads as a floor and shows speed.
    const int n = 128;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Draws 64-pixel tiles, four to a texture, each with a flat light 2-pixel border.
            int lx = x % 64, ly = y % 64;
            float border = float(std::min(std::min(lx, 63 - lx), std::min(ly, 63 - ly)));
            float grain = Fractal(x, y, n, 16, 51, 3);
            float v = 0.5f + 0.08f * (grain - 0.5f);
            if (border < 2) v = 0.78f;
            img.Set(x, y, v * 0.92f, v * 0.96f, v * 1.04f);
        }
    return img;
}

// Returns a 0 x 0 image when FreeType cannot start or the font cannot be opened.
Image MakeTitleLogo(const std::string& fontPath, int width, int height) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return Image(0, 0);
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return Image(0, 0);
    }
    const char* text = "VORLIX";
    // Fit the word into the box with room for the outline and glow.
    const int margin = 18;
    std::vector<float> coverage(size_t(width) * size_t(height), 0.0f);
    // Tries pixel sizes downward in steps of 4, starting from the box height minus both margins.
    // It stops when the word's advances plus spacing and the font's ascender fit inside the
    // margins; the size last set on the face stays in effect for the passes below.
    int pixelSize = height - 2 * margin;
    for (; pixelSize > 8; pixelSize -= 4) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
        long advance = 0;
        for (const char* c = text; *c; ++c) {
            if (FT_Load_Char(face, FT_ULong(*c), FT_LOAD_DEFAULT) != 0) continue;
            // FreeType advances are 26.6 fixed point, so >> 6 gives whole pixels.
            advance += face->glyph->advance.x >> 6;
            advance += pixelSize / 10;   // spacing for a logo
        }
        long ascent = face->size->metrics.ascender >> 6;
        if (advance <= width - 2 * margin && ascent <= height - 2 * margin) break;
    }
    long total = 0;
    for (const char* c = text; *c; ++c)
        if (FT_Load_Char(face, FT_ULong(*c), FT_LOAD_DEFAULT) == 0) total += (face->glyph->advance.x >> 6) + pixelSize / 10;
    // Spacing was added after each of the six letters. The last gap is removed so that the word
    // itself, not the word plus a trailing gap, is centred.
    total -= pixelSize / 10;
    // Centre the capitals vertically using the height of "V".
    FT_Load_Char(face, 'V', FT_LOAD_DEFAULT);
    long capHeight = face->glyph->metrics.horiBearingY >> 6;
    long penX = (width - total) / 2;
    // A baseline at (height + capHeight) / 2 puts the top of the capitals at (height - capHeight)
    // / 2. For example, with height 200 and capHeight 100 the letters span rows 50 to 150.
    long baseline = (height + capHeight) / 2;
    for (const char* c = text; *c; ++c) {
        if (FT_Load_Char(face, FT_ULong(*c), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                long x = penX + face->glyph->bitmap_left + long(col);
                long y = baseline - face->glyph->bitmap_top + long(row);
                // Clips glyph pixels that fall outside the image.
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                float a = float(bm.buffer[long(row) * bm.pitch + long(col)]) / 255.0f;
                float& cov = coverage[size_t(y) * size_t(width) + size_t(x)];
                // Taking the maximum instead of a sum keeps coverage at most 1 where neighbouring
                // glyph bitmaps overlap.
                cov = std::max(cov, a);
            }
        penX += (face->glyph->advance.x >> 6) + pixelSize / 10;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Distance-like fields by repeated dilation: the outline (a few pixels)
    // and the glow (wider, faint).
    auto dilate = [&](const std::vector<float>& src, int radius) {
        // A max filter done as a horizontal pass, then a vertical pass over its result, which
        // equals the maximum over a (2r+1)-wide square. At the edges the border pixel is repeated.
        std::vector<float> tmp(src.size()), out(src.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float m = 0;
                for (int d = -radius; d <= radius; ++d) {
                    int xx = std::clamp(x + d, 0, width - 1);
                    m = std::max(m, src[size_t(y) * size_t(width) + size_t(xx)]);
                }
                tmp[size_t(y) * size_t(width) + size_t(x)] = m;
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float m = 0;
                for (int d = -radius; d <= radius; ++d) {
                    int yy = std::clamp(y + d, 0, height - 1);
                    m = std::max(m, tmp[size_t(yy) * size_t(width) + size_t(x)]);
                }
                out[size_t(y) * size_t(width) + size_t(x)] = m;
            }
        return out;
    };
    // Radius 4 gives a 9-pixel square for the outline, and radius 12 a 25-pixel square for the
    // glow.
    std::vector<float> outline = dilate(coverage, 4);
    std::vector<float> glow = dilate(coverage, 12);
    // Blur the glow a little so it fades out.
    for (int pass = 0; pass < 3; ++pass) {
        // Each of the three passes is a 7 x 7 box average that softens the glow's square edge. At
        // the image border only the neighbours inside are counted in n, so the border is not
        // darkened.
        std::vector<float> blurred(glow.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float s = 0;
                int n = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= width || yy >= height) continue;
                        s += glow[size_t(yy) * size_t(width) + size_t(xx)];
                        ++n;
                    }
                blurred[size_t(y) * size_t(width) + size_t(x)] = s / float(n);
            }
        glow.swap(blurred);
    }

    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * size_t(width) + size_t(x);
            // fy runs from 0 at the top to just under 1 at the bottom, so green goes from 0.86 to
            // about 0.26 and blue from 0.35 to about 0.05.
            float fy = float(y) / float(height);
            // Letters: gold at the top running to deep red at the bottom.
            float lr = 1.0f, lg = 0.86f - 0.6f * fy, lb = 0.35f - 0.3f * fy;
            float c = coverage[i], o = outline[i], gl = glow[i] * 0.55f;
            // Layers from the back: red glow, dark outline, letters.
            float r = 0.75f, g = 0.08f, b = 0.05f, a = gl;
            // Composites with straight (non-premultiplied) alpha. The new alpha is ca + a(1 - ca),
            // and each channel is the alpha-weighted mix divided by it; where both alphas are 0,
            // the colour is left as it is and alpha stays 0.
            auto over = [&](float cr, float cg, float cb, float ca) {
                float na = ca + a * (1 - ca);
                if (na > 0) {
                    r = (cr * ca + r * a * (1 - ca)) / na;
                    g = (cg * ca + g * a * (1 - ca)) / na;
                    b = (cb * ca + b * a * (1 - ca)) / na;
                }
                a = na;
            };
            // Outline first, then letters, so letter pixels cover the outline and the outline
            // covers the glow.
            over(0.08f, 0.02f, 0.02f, o);
            over(lr, lg, lb, c);
            img.Set(x, y, r, g, b, a);
        }
    return img;
}

Image MakeTargetMarker(int size) {
    Image img(size, size);
    // c is the centre between the middle pixels. For size 64, c = 31.5, the ring runs from radius
    // 21.12 to 25.6, and the ticks reach out to 31.36.
    const float c = float(size - 1) / 2;
    const float outer = float(size) * 0.40f, inner = float(size) * 0.33f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // 4 x 4 samples per pixel for smooth edges.
            float cover = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Sample offsets are ±0.125 and ±0.375 around the pixel centre.
                    float px = float(x) + (float(sx) + 0.5f) / 4 - 0.5f - c;
                    float py = float(y) + (float(sy) + 0.5f) / 4 - 0.5f - c;
                    float r = std::hypot(px, py);
                    bool ring = r >= inner && r <= outer;
                    // Ticks pointing in from the four sides, outside the ring.
                    float ax = std::fabs(px), ay = std::fabs(py);
                    // Each tick is a bar 0.05 * size wide along an axis, running from the ring's
                    // outer edge to 0.49 * size.
                    bool tick = (ax < float(size) * 0.025f && ay > outer && ay < float(size) * 0.49f) ||
                                (ay < float(size) * 0.025f && ax > outer && ax < float(size) * 0.49f);
                    if (ring || tick) cover += 1.0f / 16;
                }
            float r = std::hypot(float(x) - c, float(y) - c);
            // Shading goes from 0.85 at the outer radius up to 1.0 at the inner radius and stays
            // at 1 inside it.
            float shade = 0.85f + 0.15f * Clamp01((outer - r) / (outer - inner));
            // Alpha is the covered fraction times 0.9, so even fully covered pixels stay slightly
            // see-through.
            img.Set(x, y, 1.0f * shade, 0.25f * shade, 0.15f * shade, cover * 0.9f);
        }
    return img;
}

}  // namespace content
