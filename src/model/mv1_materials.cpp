// mv1_materials.cpp - textures (with their images), materials and lights.
#include "mv1_read_context.h"

namespace {

// Reads four consecutive 32-bit floats, 16 bytes in all; the toon block's outline color uses the
// same layout at toon + 24, ending at 40, where outlineScreenWidth begins.
FloatColor ReadColor(const Mv1Image& im, uint64_t at) {
    return {im.F32(at), im.F32(at + 4), im.F32(at + 8), im.F32(at + 12)};
}

// A texture path from the string table, both forms into the base, and the
// path the file layer opens: joined to the model's folder, or as it stands
// when the model came without one.
int ReadTexturePath(Mv1ReadContext& ctx, uint32_t offset, ModelString& name, std::string& openPath) {
    if (MV1ReadFileString(ctx, offset, name) != 0) return -1;
    const ModelBase& b = *ctx.base;
    // The wide form of the stored name is what gets joined. When the string read fails, openPath
    // is left as it was, and the caller returns before using it.
    openPath = MakeAbsolutePath(b.Wide(name), ctx.request->folder ? b.folder.c_str() : nullptr);
    return 0;
}

// The count is read as its own word before the slots, and every one of the kMaterialLayerSlots
// slots is filled whatever the count says. Each slot is two 32-bit ints at at + 4 + i * LayerSize,
// so slot 1 starts at at + 4 + LayerSize.
void ReadLayers(const Mv1Image& im, uint64_t at, int32_t& count, std::array<MaterialLayer, kMaterialLayerSlots>& layers) {
    count = im.I32(at);
    for (int i = 0; i < kMaterialLayerSlots; ++i) {
        uint64_t layer = at + 4 + uint64_t(i) * MV1FileMaterial::LayerSize;
        layers[size_t(i)] = MaterialLayer{im.I32(layer), im.I32(layer + 4)};
    }
}

}  // namespace

// Each texture record once, however often the chain names it: its image
// is read and decoded once, and counts once against the images' limit.
int Mv1ReadTextures(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    const ModelLoadOptions& options = ctx.request->options;
    namespace R = MV1FileTexture;
    // A running total of decoded image bytes over all textures read so far. Since the limit is
    // checked after each texture is added, the load fails on the first texture that pushes the
    // total over.
    uint64_t imageBytes = 0;
    for (size_t k = 0; k < ctx.chains.textures.size(); ++k) {
        const uint64_t r = ctx.chains.textures[k];
        ModelTexture& t = b.textures[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), t.name) != 0) return -1;
        const uint8_t flags = im.U8(r + R::Flags);
        // Flag bit 2 (value 4) marks a record long enough to hold the UV scale. It is checked
        // before any field past the base size is read, so the scale reads at the end of the loop
        // stay inside the file.
        if ((flags & 4) && !im.Has(r, R::SizeWithUvScale))
            return Mv1Fail(ctx, "texture %zu's UV scale lies outside the file", k);
        t.reverse = flags & 1;
        t.opaqueBmp = (flags & 2) != 0;

        std::string colorPath, alphaPath;
        // A zero offset means the path is absent, and only nonzero offsets are looked up in the
        // string table.
        const bool hasColor = im.U32(r + R::ColorPath) != 0, hasAlpha = im.U32(r + R::AlphaPath) != 0;
        if ((hasColor && ReadTexturePath(ctx, im.U32(r + R::ColorPath), t.colorPath, colorPath)) ||
            (hasAlpha && ReadTexturePath(ctx, im.U32(r + R::AlphaPath), t.alphaPath, alphaPath)))
            return -1;

        // The request borrows colorPath's and alphaPath's buffers through c_str(), so both local
        // strings must stay alive and unchanged until LoadModelTexture returns.
        ModelTextureRequest request;
        request.colorPath = hasColor ? colorPath.c_str() : nullptr;
        request.alphaPath = hasAlpha ? alphaPath.c_str() : nullptr;
        request.bump = im.I32(r + R::Bump);
        request.bumpDistance = im.F32(r + R::BumpDistance);
        request.reverse = t.reverse;
        request.opaqueBmp = t.opaqueBmp;
        request.reader = ctx.request->textureReader;
        request.skipImages = options.SkipTextureImages;
        ModelTextureResult result;
        // A failed load ends the whole read. The texture's name is converted to UTF-8 only for the
        // message.
        if (LoadModelTexture(request, result) != 0)
            return Mv1Fail(ctx, "texture %zu (%s) cannot be loaded", k, ConvertWideToUtf8(b.Wide(t.name)).c_str());

        // A path is kept only when its file was read (or images are skipped).
        if (!(result.colorFileSize > 0 || options.SkipTextureImages)) t.colorPath = ModelString{};
        if (!(result.alphaFileSize > 0 || options.SkipTextureImages)) t.alphaPath = ModelString{};
        t.colorFileSize = result.colorFileSize;
        t.alphaFileSize = result.alphaFileSize;
        t.semiTransparent = result.semiTransparent;
        t.builtin = result.builtin;
        t.hasImage = result.hasImage;
        // The image is moved out of the result, so the width and height below are taken from
        // t.image and not from the texture record.
        t.image = std::move(result.image);
        imageBytes += t.image.rgba.size();
        if (imageBytes > kModelTextureMemoryLimit)
            return Mv1Fail(ctx, "the texture images would take more memory than the kit gives a model's images");
        t.width = t.image.width;
        t.height = t.image.height;

        t.addressU = im.I32(r + R::AddressU);
        t.addressV = im.I32(r + R::AddressV);
        t.filter = im.I32(r + R::Filter);
        // Without flag bit 2, both scales are 1.
        t.uvScaleU = (flags & 4) ? im.F32(r + R::UvScaleU) : 1.0f;
        t.uvScaleV = (flags & 4) ? im.F32(r + R::UvScaleV) : 1.0f;
        // The bump values are copied from the request, so the texture keeps exactly what was
        // passed to the loader.
        t.bump = request.bump;
        t.bumpDistance = request.bumpDistance;
    }
    return 0;
}

int Mv1ReadMaterials(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileMaterial;
    for (size_t k = 0; k < ctx.chains.materials.size(); ++k) {
        const uint64_t r = ctx.chains.materials[k];
        ModelMaterial& m = b.materials[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), m.name) != 0) return -1;
        m.diffuse = ReadColor(im, r + R::Diffuse);
        m.ambient = ReadColor(im, r + R::Ambient);
        m.specular = ReadColor(im, r + R::Specular);
        m.emissive = ReadColor(im, r + R::Emissive);
        m.power = im.F32(r + R::Power);
        m.alphaTestMode = im.I32(r + R::AlphaTestMode);
        m.alphaTestFunction = im.I32(r + R::AlphaTestFunction);
        m.alphaTestReference = im.I32(r + R::AlphaTestReference);
        ReadLayers(im, r + R::DiffuseLayers, m.diffuseLayerCount, m.diffuseLayers);
        ReadLayers(im, r + R::SpecularLayers, m.specularLayerCount, m.specularLayers);
        ReadLayers(im, r + R::NormalLayers, m.normalLayerCount, m.normalLayers);
        m.blendMode = im.I32(r + R::BlendMode);
        m.blendParam = im.I32(r + R::BlendParam);
        // The add color is always zero and is not read from the record.
        m.addColor = FloatColor{0, 0, 0, 0};

        const uint32_t toon = im.U32(r + R::ToonBlock);
        if (toon == 0) continue;   // the defaults of ModelMaterial
        // Its last three bytes are read only for a sphere map (byte 44 set).
        if (!im.Has(toon, R::ToonBlockLeast) || (im.U8(uint64_t(toon) + 44) != 0 && !im.Has(toon, R::ToonBlockSize)))
            return Mv1Fail(ctx, "material %zu's toon block lies outside the file", k);
        // The toon block is addressed by its absolute file offset. It holds five ints at 0 to 16,
        // a float at 20, a color at 24 to 39, a float at 40 and the sphere-map byte at 44.
        m.toonType = im.I32(toon);
        m.toonTexture3 = im.I32(toon + 4);
        m.toonTexture4 = im.I32(toon + 8);
        m.toonMode3 = im.I32(toon + 12);
        m.toonMode4 = im.I32(toon + 16);
        m.outlineWidth = im.F32(toon + 20);
        m.outlineColor = ReadColor(im, toon + 24);
        m.outlineScreenWidth = im.F32(toon + 40);
        // Bytes 45 and 46 lie past ToonBlockLeast and are read only when byte 44 is nonzero.
        // Otherwise sphereMapBlendType and sphereMapTexture keep the values they already had.
        if (im.U8(toon + 44) != 0) {
            m.sphereMapBlendType = im.U8(toon + 45);
            // The value is read unsigned and then taken as signed, so 0xFFFF becomes -1.
            m.sphereMapTexture = int16_t(im.U16(toon + 46));
        }
    }
    return 0;
}

int Mv1ReadLights(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileLight;
    for (size_t k = 0; k < ctx.chains.lights.size(); ++k) {
        const uint64_t r = ctx.chains.lights[k];
        ModelLight& l = b.lights[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), l.name) != 0) return -1;
        l.value16 = im.I32(r + R::Value16);
        l.value20 = im.I32(r + R::Value20);
        // The sizes of the colors and words arrays set how many 4-byte values are read from Colors
        // and from Words.
        for (size_t i = 0; i < l.colors.size(); ++i) l.colors[i] = im.F32(r + R::Colors + 4 * i);
        for (size_t i = 0; i < l.words.size(); ++i) l.words[i] = im.U32(r + R::Words + 4 * i);
    }
    return 0;
}
