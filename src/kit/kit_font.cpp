// kit_font.cpp - registered faces, the current face, glyph atlases, layout.
//
// FreeType rasterises glyphs into one single-channel atlas per face and pixel
// size; the atlas grows (by doubling its height) as new glyphs appear and is
// handed to the backend as a texture whenever it changed.
#include "kit_font.h"
#include "model_services.h"   // KitReadWholeFile, KitConvertCp932ToUtf8, KitMakePrintablePath

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>
#include <unordered_map>

namespace {

// ---- Faces ---------------------------------------------------------------------

struct Font {
    std::string path;
    std::shared_ptr<std::string> bytes;   // FreeType reads the face from this memory
    FT_Face face = nullptr;
    std::string family;
    ~Font() {
        if (face) FT_Done_Face(face);
    }
};

// Where a system without the game's font finds a readable face.
const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

// ---- Atlases ---------------------------------------------------------------------

struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;   // texels in the atlas (w or h 0: nothing to draw)
    int left = 0, top = 0;            // bitmap offset from the pen on the baseline
    int advance = 0;                  // pixels
};

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPadding = 1;

struct Atlas {
    Atlas() = default;
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;
    ~Atlas() {   // as ~Image (kit_image.cpp)
        if (texture) GuardKitCall("releasing a glyph atlas", [&] { Backend_ReleaseTexture(texture); });
    }

    Font* font = nullptr;
    int size = 0;
    int ascender = 0;     // baseline below the text's top, pixels
    int lineHeight = 0;
    int height = 128;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(size_t(kAtlasWidth) * 128);
    int shelfX = kPadding, shelfY = kPadding, shelfHeight = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;
    unsigned texture = 0;
    int textureHeight = 0;
    bool dirty = true;
};

struct FontState {
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<Font>> registered;
    std::unique_ptr<Font> system;      // loaded on first need
    bool systemTried = false;
    Font* current = nullptr;           // null: the default (system) face
    std::map<std::pair<Font*, int>, std::unique_ptr<Atlas>> atlases;
};
FontState g_fonts;

bool EnsureLibrary() {
    if (!g_fonts.library && FT_Init_FreeType(&g_fonts.library) != 0) {
        g_fonts.library = nullptr;
        std::fprintf(stderr, "kit: FreeType could not start; text is not drawn\n");
    }
    return g_fonts.library != nullptr;
}

std::unique_ptr<Font> OpenFace(const std::string& path, std::shared_ptr<std::string> bytes, long index) {
    auto font = std::make_unique<Font>();
    font->path = path;
    font->bytes = std::move(bytes);
    if (FT_New_Memory_Face(g_fonts.library, reinterpret_cast<const FT_Byte*>(font->bytes->data()),
                           static_cast<FT_Long>(font->bytes->size()), index, &font->face) != 0) {
        font->face = nullptr;
        return nullptr;
    }
    font->family = font->face->family_name ? font->face->family_name : "";
    return font;
}

// Tried once; a try that memory cut short is made again at the next need.
Font* SystemFont() {
    if (!g_fonts.systemTried && EnsureLibrary()) {
        for (const char* path : kSystemFonts) {
            std::string data;
            if (KitReadWholeFile(path, data) != 0) continue;
            g_fonts.system = OpenFace(path, std::make_shared<std::string>(std::move(data)), 0);
            if (g_fonts.system) break;
        }
        g_fonts.systemTried = true;
        if (!g_fonts.system) std::fprintf(stderr, "kit: no system font found; text without a registered font is not drawn\n");
    }
    return g_fonts.system.get();
}

Font* CurrentFont() { return g_fonts.current ? g_fonts.current : SystemFont(); }

Atlas* GetAtlas(Font* font, int size) {
    auto key = std::make_pair(font, size);
    auto it = g_fonts.atlases.find(key);
    if (it != g_fonts.atlases.end()) return it->second.get();
    if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;
    auto atlas = std::make_unique<Atlas>();
    atlas->font = font;
    atlas->size = size;
    const FT_Size_Metrics& m = font->face->size->metrics;
    atlas->ascender = static_cast<int>((m.ascender + 63) >> 6);
    atlas->lineHeight = std::max(size, static_cast<int>((m.height + 63) >> 6));
    Atlas* raw = atlas.get();
    g_fonts.atlases.emplace(key, std::move(atlas));
    return raw;
}

// Finds room for a w x h bitmap on the atlas's shelves, growing it when full.
bool Reserve(Atlas& a, int w, int h, int* x, int* y) {
    if (w + 2 * kPadding > kAtlasWidth) return false;
    if (a.shelfX + w + kPadding > kAtlasWidth) {
        a.shelfY += a.shelfHeight + kPadding;
        a.shelfX = kPadding;
        a.shelfHeight = 0;
    }
    while (a.shelfY + h + kPadding > a.height) {
        if (a.height * 2 > kAtlasMaxHeight) return false;
        a.pixels.resize(size_t(kAtlasWidth) * size_t(a.height) * 2, 0);   // first, as it may throw
        a.height *= 2;
    }
    *x = a.shelfX;
    *y = a.shelfY;
    a.shelfX += w + kPadding;
    a.shelfHeight = std::max(a.shelfHeight, h);
    return true;
}

// Rasterises a character into the atlas. A character the face lacks is taken
// from the system font; failing that, the face's missing-glyph box is drawn.
Glyph MakeGlyph(Atlas& a, uint32_t code) {
    Glyph g;
    FT_Face face = a.font->face;
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        Font* fallback = SystemFont();
        if (fallback && fallback != a.font && FT_Get_Char_Index(fallback->face, code) != 0) {
            face = fallback->face;
            index = FT_Get_Char_Index(face, code);
        }
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(a.size)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w == 0 || h == 0) return g;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
    int x = 0, y = 0;
    if (!Reserve(a, w, h, &x, &y)) return g;
    for (int row = 0; row < h; ++row) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        unsigned char* dst = &a.pixels[size_t(y + row) * kAtlasWidth + size_t(x)];
        for (int col = 0; col < w; ++col) {
            dst[col] = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? src[col]
                                                           : ((src[col >> 3] >> (7 - (col & 7))) & 1) ? 255 : 0;
        }
    }
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    a.dirty = true;
    return g;
}

// The glyph, made at its first use. One that cannot be drawn is kept as
// nothing to draw; one whose making ran out of memory is not kept, so the
// next text tries it again.
const Glyph& LoadGlyph(Atlas& a, uint32_t code) {
    auto found = a.glyphs.find(code);
    if (found != a.glyphs.end()) return found->second;
    Glyph made = MakeGlyph(a, code);
    return a.glyphs.emplace(code, made).first->second;
}

// Hands the atlas to the backend when glyphs were added since the last upload.
void Upload(Atlas& a) {
    if (!a.dirty) return;
    if (a.texture && a.textureHeight != a.height) {
        Backend_ReleaseTexture(a.texture);
        a.texture = 0;
    }
    if (a.texture) {
        Backend_UpdateTexture(a.texture, kAtlasWidth, a.height, 1, a.pixels.data());
    } else {
        a.texture = Backend_CreateTexture(kAtlasWidth, a.height, 1, a.pixels.data());
        a.textureHeight = a.height;
    }
    a.dirty = false;
}

// Code page 932 bytes to code points. Pure ASCII, the common case, skips the
// converter.
std::vector<uint32_t> DecodeText(const char* text) {
    std::vector<uint32_t> out;
    size_t n = std::strlen(text);
    bool ascii = std::all_of(text, text + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        out.assign(reinterpret_cast<const unsigned char*>(text), reinterpret_cast<const unsigned char*>(text) + n);
        return out;
    }
    std::string utf8 = KitConvertCp932ToUtf8(text);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* end = p + utf8.size();
    while (p < end) {
        uint32_t c = *p;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3F >> extra;
        ++p;
        for (int i = 0; i < extra && p < end; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Every face of the file, or none: the faces are opened first and joined
// to the table in one step that cannot fail.
int KitFont_Register(const char* path) {
    if (!path || !EnsureLibrary()) return 0;
    std::string data;
    auto first = KitReadWholeFile(path, data) == 0
                     ? OpenFace(path, std::make_shared<std::string>(std::move(data)), 0)
                     : nullptr;
    if (!first) {
        std::fprintf(stderr, "kit: cannot read the font %s\n", KitMakePrintablePath(path).c_str());
        return 0;
    }
    const std::shared_ptr<std::string> bytes = first->bytes;
    const long faces = first->face->num_faces;
    std::vector<std::unique_ptr<Font>> opened;
    opened.push_back(std::move(first));
    for (long i = 1; i < faces; ++i)
        if (auto more = OpenFace(path, bytes, i)) opened.push_back(std::move(more));
    g_fonts.registered.reserve(g_fonts.registered.size() + opened.size());
    for (auto& font : opened) g_fonts.registered.push_back(std::move(font));
    return int(opened.size());
}

int KitFont_Select(const char* family) {
    std::string name = family ? family : "";
    // The newest registration of a family wins, as a later file replaces it.
    for (auto it = g_fonts.registered.rbegin(); it != g_fonts.registered.rend(); ++it) {
        if (strcasecmp((*it)->family.c_str(), name.c_str()) == 0) {
            g_fonts.current = it->get();
            return 0;
        }
    }
    if (!g_fonts.registered.empty()) {
        g_fonts.current = g_fonts.registered.back().get();
        return -1;
    }
    g_fonts.current = nullptr;
    Font* system = SystemFont();
    return system && strcasecmp(system->family.c_str(), name.c_str()) == 0 ? 0 : -1;
}

std::string KitFont_CurrentFamily() {
    Font* font = CurrentFont();
    return font ? font->family : std::string();
}

int KitFont_Layout(const char* text, int size, int x, int y, std::vector<KitQuad>* quads, unsigned* texture) {
    if (texture) *texture = 0;
    if (!text || size <= 0) return 0;
    Font* font = CurrentFont();
    if (!font) return 0;
    Atlas* atlas = GetAtlas(font, size);
    if (!atlas) return 0;
    int penX = x, baseline = y + atlas->ascender, widest = 0;
    for (uint32_t c : DecodeText(text)) {
        if (c == '\n') {
            widest = std::max(widest, penX - x);
            penX = x;
            baseline += atlas->lineHeight;
            continue;
        }
        if (c == '\r') continue;
        const Glyph& g = LoadGlyph(*atlas, c);
        if (quads && g.w > 0) {
            float gx = float(penX + g.left), gy = float(baseline - g.top);
            quads->push_back({gx, gy, gx + float(g.w), gy + float(g.h), float(g.x), float(g.y), float(g.x + g.w),
                              float(g.y + g.h)});
        }
        penX += g.advance;
    }
    widest = std::max(widest, penX - x);
    if (texture) {
        Upload(*atlas);
        *texture = atlas->texture;
    }
    return widest;
}

void KitFont_ReleaseAtlases() {
    g_fonts.atlases.clear();   // each atlas releases its texture
    g_fonts.current = nullptr;
}

void KitFont_UnregisterAll() {
    KitFont_ReleaseAtlases();
    g_fonts.registered.clear();
}
