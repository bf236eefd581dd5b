// gl_model.cpp - model triangle lists on the GPU.
//
// A model base gets its GPU copy at its first drawing and loses it when the
// base is released: one vertex buffer per list kind holding the base's list
// vertices as they stand (model_base.h lays them out for this), one index
// buffer, a vertex array per list pointing into them, and a texture per
// model texture. Kinds 1 and 2 are skinned on the GPU from a palette of
// bone matrices in a uniform block; kind 3 lists are skinned here on the
// processor and streamed.
//
// Semi-transparent meshes must come after the opaque ones of their model,
// but the game draws list by list itself: their lists wait, ready to draw,
// until another model's list or anything else is drawn (Gl2D_Flush), then
// go in the order they came.
//
// Opaque lists that test and write depth wait as well, for as long as only
// such lists come, and then go last first. The game draws the stage before
// the fighters that stand on it; the other way round, the depth test turns
// away the floor hidden behind them before a software rasteriser shades it.
// Drawn last first with a strict depth test, the picture is the one drawn in
// order: at a pixel, the last drawn of the nearest surfaces wins either way.
// (Only a tie with what was drawn before the run now goes to the earlier.)
//
// A list that comes again into the same run, the same in everything, is its
// own twin: the run keeps it once, at its last place (TakeTwin).
//
// Both waits are bounded (kMaxQueuedDraws, kMaxRunLists and the bytes
// below): a model may name its lists from many meshes, a million draws a
// frame from a small file, and each waiting draw holds its list's bone
// palette. A run that reaches its bound goes at once, last first as always,
// and the next one starts; the picture changes only where two surfaces tie
// in depth across the chunks' edge (the earlier chunk's wins, as with what
// came before a run). Waiting semi-transparent lists that reach theirs go in
// their order, after the run; opaque lists of their model that come later
// are then drawn after them.
#include "gl_model_internal.h"
#include "kit_gl_test.h"
#include "kit_math.h"
#include "model_services.h"   // the model data and its vertex kinds

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

struct GlBase {
    const ModelBase* base = nullptr;    // the data it was made from; null until it is whole
    GLuint buffers[3] = {};             // list vertices of kinds 0-2
    GLuint indices = 0;
    std::vector<GLuint> lists;          // a vertex array per list, 0 for a list without vertices
    std::vector<GLuint> textures;       // per texture of the base (not per texture-list position), 0 where it has no image
};

// The most draws the semi-transparent wait holds, the most lists a run
// holds (its twins take no room), and the most bytes of bone palettes and
// of processor-skinned vertices both waits hold together. The game's own
// passes draw under twenty lists and never reach them. A run of 4,096 lists
// lets a model that names up to as many lists from each of its meshes draw
// each list once a run, for 1.2 MB of items, and still spans many whole
// models for the software rasteriser; the palettes stay within what 1,024
// whole ones take (3.5 MB). A kind 3 list streams at most 65,535 vertices
// (4.7 MB), so the vertices stay below 21 MB.
constexpr size_t kMaxQueuedDraws = 1024;
constexpr size_t kMaxRunLists = 4096;
constexpr size_t kMaxQueuedPaletteBytes = kMaxQueuedDraws * kMaxListBones * sizeof(Matrix4);
constexpr size_t kMaxQueuedStreamBytes = size_t(16) << 20;

// Two values the same to the bit (for types without padding).
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A list's material as its uniforms get it; two lists' compare by their bytes
// (every member four bytes wide, so there is no padding between them).
struct ListMaterial {
    FloatColor diffuse{1, 1, 1, 1}, ambient{0, 0, 0, 0}, specular{0, 0, 0, 0}, emissive{0, 0, 0, 0};
    float power = 0.0f;
    float uvScale[2] = {1.0f, 1.0f};
    int normalMap = 0, specularMap = 0;
    int alphaTest = 8;                  // always passes
    float alphaReference = 0.0f;
    float opacity = 1.0f;
};

// Everything one list's drawing needs, taken when the game asks for it. Its
// bone palette and its processor-skinned vertices lie in its queue. Whatever
// a member adds to the drawing, SameDrawing compares.
struct DrawItem {
    int model = -1;
    size_t state = 0;                   // in the queue's states
    const GlModelProgram* program = nullptr;
    GLuint vertexArray = 0;
    GLsizei indexCount = 0;
    size_t indexOffset = 0;
    bool vertexColors = true;
    bool oneSided = false;              // the mesh's back faces are not drawn
    Matrix4 world{};
    size_t firstBone = 0, boneCount = 0;        // in the queue's bones
    size_t firstVertex = 0, vertexCount = 0;    // in the queue's vertices (kind 3: skinned here, in the world)
    GLuint textures[3] = {};            // diffuse, normal map, specular map
    GLuint shadow = 0;                  // the bound shadow map's texture; 0 in a shadow pass or without one
    ListMaterial material;
    GlBlend blend = GlBlend::Opaque;
    // Its place in the queue's order, by slot (-1 at either end), and its
    // key among the run's lists (TakeTwin).
    int32_t before = -1, after = -1;
    uint64_t key = 0;
};

// Draws waiting to be made, with their palettes and vertices. Its room stays
// from one batch to the next, so that a draw allocates nothing once the
// queue has held as many; only vertices past kKeptStreamBytes are given back.
struct DrawQueue {
    std::vector<DrawItem> items;   // by slot; they go in the order of their links
    int32_t first = -1, last = -1;
    std::vector<Kit3DState> states;   // one for each change of state from list to list
    std::vector<Matrix4> bones;
    std::vector<ListVertex> vertices;
    // The run's slots by key (TakeTwin), made before its first list: open
    // addressing, an entry of an earlier batch (another generation)
    // standing for an empty one.
    struct KeyEntry {
        int32_t slot = -1;
        uint32_t generation = 0;
    };
    std::vector<KeyEntry> keys;
    uint32_t generation = 1;

    bool Empty() const { return items.empty(); }
    size_t PaletteBytes() const { return bones.size() * sizeof(Matrix4); }
    size_t StreamBytes() const { return vertices.size() * sizeof(ListVertex); }
    void Link(int32_t slot);       // at the end of the order
    void Unlink(int32_t slot);
    void DropLast();               // the item last made, with its palette and vertices
    void Clear();
};

struct ModelRenderer {
    std::unordered_map<int, GlBase> bases;   // by model-base handle
    GLuint bones = 0;                        // the palette's uniform buffer
    GLuint stream = 0;                       // kind 3 vertices
    GLuint white = 0, flatNormal = 0;
    DrawQueue waiting;                       // semi-transparent lists of one model
    int waitingModel = -1;
    DrawQueue run;                           // opaque lists with depth, in the order they came
    DrawQueue single;                        // a list drawn at once, made here like the others
    int lastModel = -1;                      // the model of the last list submitted
    // For tests (kit_gl_test.h).
    size_t mostQueued = 0, mostPaletteBytes = 0, mostStreamBytes = 0;
    long long listsDrawn = 0, twinsLeftOut = 0;
    bool keepState = true, leaveOutTwins = true;
};
ModelRenderer g_m;

// The processor-skinned vertices a queue keeps room for between batches:
// a figure or two skinned on the processor each frame, while the most a
// bounded run may hold (kMaxQueuedStreamBytes and one list) goes back.
constexpr size_t kKeptStreamBytes = size_t(4) << 20;

void DrawQueue::Link(int32_t slot) {
    DrawItem& d = items[size_t(slot)];
    d.before = last;
    d.after = -1;
    (last >= 0 ? items[size_t(last)].after : first) = slot;
    last = slot;
}

void DrawQueue::Unlink(int32_t slot) {
    DrawItem& d = items[size_t(slot)];
    (d.before >= 0 ? items[size_t(d.before)].after : first) = d.after;
    (d.after >= 0 ? items[size_t(d.after)].before : last) = d.before;
    d.before = d.after = -1;
}

void DrawQueue::DropLast() {
    const DrawItem& d = items.back();
    Unlink(int32_t(items.size() - 1));
    bones.resize(bones.size() - d.boneCount);
    vertices.resize(vertices.size() - d.vertexCount);
    items.pop_back();
}

void DrawQueue::Clear() {
    items.clear();
    first = last = -1;
    ++generation;
    states.clear();
    bones.clear();
    if (vertices.capacity() * sizeof(ListVertex) > kKeptStreamBytes) std::vector<ListVertex>().swap(vertices);
    vertices.clear();
}

GLuint MakeTexture(int width, int height, const unsigned char* rgba, GLint wrapS, GLint wrapT, bool smooth) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    if (smooth) {
        // Nearest mip level, linear within it: far less work for a software
        // rasteriser than trilinear, and no shimmer on a distant floor.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// The model texture address modes: 1 wrap, 2 mirror, 3 clamp, 4 border,
// 5 mirror once (mirrored repeat here: OpenGL 3.3 has no mirror-once).
GLint WrapFor(int mode) {
    switch (mode) {
    case 2: case 5: return GL_MIRRORED_REPEAT;
    case 3: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

bool EnsureShared() {
    if (g_m.bones) return true;
    glGenBuffers(1, &g_m.bones);
    glGenBuffers(1, &g_m.stream);
    const unsigned char white[4] = {255, 255, 255, 255}, flat[4] = {128, 128, 255, 255};
    g_m.white = MakeTexture(1, 1, white, GL_REPEAT, GL_REPEAT, false);
    g_m.flatNormal = MakeTexture(1, 1, flat, GL_REPEAT, GL_REPEAT, false);
    return glGetError() == GL_NO_ERROR;
}

void SetVertexLayout(int kind, GLsizei stride, size_t start, bool vertexColors) {
    auto at = [start](size_t offset) { return reinterpret_cast<void*>(start + offset); };
    auto attribute = [&](GLuint location, GLint size, GLenum type, GLboolean normalized, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalized, stride, at(offset));
    };
    attribute(0, 3, GL_FLOAT, GL_FALSE, offsetof(ListVertex, position));
    attribute(1, 3, GL_FLOAT, GL_FALSE, offsetof(ListVertex, normal));
    // Without vertex colours the attribute stays off and reads as the
    // constant white set before each draw.
    if (vertexColors) attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(ListVertex, diffuse));
    attribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(ListVertex, specular));
    attribute(4, 2, GL_FLOAT, GL_FALSE, offsetof(ListVertex, uv));
    attribute(5, 2, GL_FLOAT, GL_FALSE, offsetof(ListVertex, uv) + sizeof(UvPair));
    attribute(6, 3, GL_FLOAT, GL_FALSE, offsetof(ListVertex, tangent));
    attribute(7, 3, GL_FLOAT, GL_FALSE, offsetof(ListVertex, binormal));
    if (kind == LIST_SKIN_4) {
        attribute(8, 4, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(ListVertexSkin4, bones));
        attribute(9, 4, GL_FLOAT, GL_FALSE, offsetof(ListVertexSkin4, weights));
    } else if (kind == LIST_SKIN_8) {
        attribute(8, 4, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(ListVertexSkin8, bones));
        attribute(9, 4, GL_FLOAT, GL_FALSE, offsetof(ListVertexSkin8, weights));
        attribute(10, 4, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(ListVertexSkin8, bones) + 4);
        attribute(11, 4, GL_FLOAT, GL_FALSE, offsetof(ListVertexSkin8, weights) + 4 * sizeof(float));
    }
}

void DestroyBase(GlBase& b) {
    glDeleteBuffers(3, b.buffers);
    if (b.indices) glDeleteBuffers(1, &b.indices);
    for (GLuint vao : b.lists)
        if (vao) glDeleteVertexArrays(1, &vao);
    for (GLuint texture : b.textures)
        if (texture) glDeleteTextures(1, &texture);
    b = GlBase{};
}

void BuildBase(GlBase& b, const ModelBase& base) {
    // Host memory first: when it runs out, no GL object is left behind and
    // the base stays unbuilt.
    b.lists.assign(base.triangleLists.size(), 0);
    b.textures.assign(base.textures.size(), 0);
    glGenBuffers(3, b.buffers);
    for (int kind = 0; kind < 3; ++kind) {
        glBindBuffer(GL_ARRAY_BUFFER, b.buffers[kind]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(base.listVertices[size_t(kind)].size()),
                     base.listVertices[size_t(kind)].data(), GL_STATIC_DRAW);
    }
    glGenBuffers(1, &b.indices);
    for (size_t i = 0; i < base.triangleLists.size(); ++i) {
        const ModelTriangleList& list = base.triangleLists[i];
        if (list.bufferStart < 0 || list.vertexCount <= 0 || list.indexCount <= 0 || list.kind > LIST_SKIN_FREE)
            continue;
        const bool vertexColors = base.meshes[size_t(list.mesh)].hasVertexColors != 0;
        glGenVertexArrays(1, &b.lists[i]);
        glBindVertexArray(b.lists[i]);
        if (list.kind == LIST_SKIN_FREE) {
            glBindBuffer(GL_ARRAY_BUFFER, g_m.stream);
            SetVertexLayout(LIST_RIGID, sizeof(ListVertex), 0, vertexColors);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, b.buffers[list.kind]);
            SetVertexLayout(list.kind, list.vertexUnit, size_t(list.bufferStart), vertexColors);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);   // the vertex array keeps it
    }
    glBindVertexArray(b.lists.empty() ? 0 : b.lists[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(base.indices.size() * sizeof(uint16_t)), base.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    for (size_t t = 0; t < base.textures.size(); ++t) {
        const ModelTexture& texture = base.textures[t];
        const DecodedImage& image = texture.image;
        if (!texture.hasImage || image.width <= 0 || image.height <= 0 ||
            image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
            continue;
        b.textures[t] = MakeTexture(image.width, image.height, image.rgba.data(), WrapFor(texture.addressU),
                                    WrapFor(texture.addressV), texture.filter != 0);
    }
    b.base = &base;
}

GlBase* BaseFor(int handle, const ModelBase& base) {
    GlBase& b = g_m.bases[handle];
    if (b.base == &base) return &b;
    if (b.base) DestroyBase(b);   // the handle now names another base
    BuildBase(b, base);
    return &b;
}

// A texture of a material layer group (layer 0), or the stand-in.
GLuint LayerTexture(const GlBase& b, const ModelBase& base, int count, const MaterialLayer& layer, GLuint standIn,
                    const ModelTexture** texture) {
    const int32_t index = base.TextureIndexAt(layer.texture);
    if (count <= 0 || index < 0) return standIn;
    const size_t t = size_t(index);
    if (texture) *texture = &base.textures[t];
    return b.textures[t] ? b.textures[t] : standIn;
}

void SetMaterial(DrawItem& item, const GlBase& b, const ModelBase& base, const ModelMesh& mesh,
                 const KitModelDraw& draw) {
    item.textures[0] = g_m.white;
    item.textures[1] = g_m.flatNormal;
    item.textures[2] = g_m.white;
    if (mesh.material < 0 || size_t(mesh.material) >= base.materials.size()) return;
    const ModelMaterial& m = base.materials[size_t(mesh.material)];
    ListMaterial& out = item.material;
    out.diffuse = mesh.material < draw.materialCount ? draw.materialDiffuse[mesh.material] : m.diffuse;
    out.ambient = m.ambient;
    out.specular = m.specular;
    out.emissive = m.emissive;
    out.power = m.power;
    const ModelTexture* diffuseTexture = nullptr;
    item.textures[0] = LayerTexture(b, base, m.diffuseLayerCount, m.diffuseLayers[0], g_m.white, &diffuseTexture);
    item.textures[1] = LayerTexture(b, base, m.normalLayerCount, m.normalLayers[0], g_m.flatNormal, nullptr);
    item.textures[2] = LayerTexture(b, base, m.specularLayerCount, m.specularLayers[0], g_m.white, nullptr);
    if (diffuseTexture) {
        out.uvScale[0] = diffuseTexture->uvScaleU;
        out.uvScale[1] = diffuseTexture->uvScaleV;
    }
    out.normalMap = m.normalLayerCount > 0 ? 1 : 0;
    out.specularMap = m.specularLayerCount > 0 ? 1 : 0;
    if (m.alphaTestMode != 0) {
        out.alphaTest = m.alphaTestFunction;
        out.alphaReference = float(m.alphaTestReference) / 255.0f;
    } else if (diffuseTexture && diffuseTexture->semiTransparent) {
        out.alphaTest = 5;   // clear texels leave the depth buffer alone
    }
    if (mesh.semiTransparent) {
        item.blend = m.blendMode == 0 ? GlBlend::Opaque : m.blendMode == 2 ? GlBlend::Add : GlBlend::Alpha;
        if (m.blendMode != 0) out.opacity = float(std::clamp(m.blendParam, 0, 255)) / 255.0f;
    }
}

// The skin bone behind position `used` among a frame's used skin bones, or
// null when the pose lacks it.
const Matrix4* UsedBoneMatrix(const ModelBase& base, const ModelFrame& frame, int used, const KitModelDraw& draw) {
    if (used < 0 || used >= frame.usedSkinBones.count) return nullptr;
    int bone = base.frameSkinBones[size_t(frame.usedSkinBones.start + used)];
    return bone >= 0 && bone < draw.skinCount ? &draw.skinning[bone] : nullptr;
}

// Kind 3: every vertex through the weighted sum of its bones' matrices, into
// `out`.
void SkinOnProcessor(ListVertex* out, const ModelBase& base, const ModelTriangleList& list, const ModelFrame& frame,
                     const Matrix4& frameWorld, const KitModelDraw& draw) {
    const uint8_t* record = base.listVertices[LIST_SKIN_FREE].data() + list.bufferStart;
    for (int32_t i = 0; i < list.vertexCount; ++i, record += list.vertexUnit) {
        ListVertex v;
        std::memcpy(&v, record, sizeof v);
        Matrix4 sum{};
        float total = 0.0f;
        for (int32_t j = 0; j < list.maxBonesPerVertex; ++j) {
            ListVertexBoneWeight pair;
            std::memcpy(&pair, record + sizeof v + sizeof pair * size_t(j), sizeof pair);
            if (pair.bone < 0) break;
            const Matrix4* bone = UsedBoneMatrix(base, frame, pair.bone, draw);
            if (!bone) continue;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) sum.m[r][c] += bone->m[r][c] * pair.weight;
            total += pair.weight;
        }
        const Matrix4& m = total > 0.0f ? sum : frameWorld;   // unweighted vertices follow their frame
        v.position = VectorTransform(v.position, m);
        v.normal = VectorTransformDirection(v.normal, m);
        v.tangent = VectorTransformDirection(v.tangent, m);
        v.binormal = VectorTransformDirection(v.binormal, m);
        out[i] = v;
    }
}

// The list of `draw` as a new item at the end of `queue`, its palette and
// vertices in the queue's pools; false, with the queue as it was, when it
// has nothing to draw.
bool AddItem(DrawQueue& queue, const Kit3DState& state, const KitModelDraw& draw, const GlBase& b) {
    const ModelBase& base = *draw.base;
    const ModelTriangleList& list = base.triangleLists[size_t(draw.list)];
    const ModelMesh& mesh = base.meshes[size_t(list.mesh)];
    GLuint vertexArray = b.lists[size_t(draw.list)];
    if (!vertexArray || mesh.frame < 0 || mesh.frame >= draw.frameCount) return false;
    const ModelFrame& frame = base.frames[size_t(mesh.frame)];
    const Matrix4& frameWorld = draw.frameWorld[mesh.frame];
    const int kind = GetTriangleListVertexKindOf(base, draw.list);
    const bool pass = state.shadowPassMap != 0;
    const GLuint shadow = pass ? 0 : GlShadow_Texture(state.shadowMap);   // a map is never read while drawn

    // Nothing is left behind when memory runs out on the way (the kit's
    // call then fails): the queue is cut back to what it held.
    const size_t items = queue.items.size(), states = queue.states.size(), firstBone = queue.bones.size(),
                 firstVertex = queue.vertices.size();
    auto cutBack = [&] {
        queue.items.resize(items);
        queue.states.resize(states);
        queue.bones.resize(firstBone);
        queue.vertices.resize(firstVertex);
    };
    try {
        // The kit hands over the one state it keeps until it changes: a
        // queue keeps one copy for the lists that come under it.
        if (queue.states.empty() || !SameBytes(queue.states.back(), state)) queue.states.push_back(state);
        DrawItem& item = queue.items.emplace_back();
        item.model = draw.model;
        item.state = queue.states.size() - 1;
        item.vertexArray = vertexArray;
        item.indexCount = list.indexCount;
        item.indexOffset = size_t(list.firstIndex) * sizeof(uint16_t);
        item.vertexColors = mesh.hasVertexColors != 0;
        item.oneSided = mesh.backCulling != 0;
        item.world = IdentityMatrix();
        item.shadow = shadow;
        if (list.kind == LIST_RIGID) {
            item.world = frameWorld;
        } else if (list.kind == LIST_SKIN_FREE) {
            item.firstVertex = firstVertex;
            item.vertexCount = size_t(list.vertexCount);
            queue.vertices.resize(firstVertex + item.vertexCount);
            SkinOnProcessor(queue.vertices.data() + firstVertex, base, list, frame, frameWorld, draw);
        } else {
            item.firstBone = firstBone;
            item.boneCount = size_t(list.bones.count);
            queue.bones.resize(firstBone + item.boneCount);
            for (int p = 0; p < list.bones.count; ++p) {
                const Matrix4* bone = UsedBoneMatrix(base, frame, base.listBones[size_t(list.bones.start + p)], draw);
                queue.bones[firstBone + size_t(p)] = bone ? *bone : frameWorld;
            }
        }
        SetMaterial(item, b, base, mesh, draw);
        const GlMaterialSwitches switches{item.material.normalMap, item.material.specularMap,
                                          std::clamp(item.material.alphaTest, 0, 8), shadow ? 1 : 0};
        item.program = GlModelProgramFor(kind, draw.vertexShader, draw.pixelShader, pass, switches);
        if (item.program) {
            queue.Link(int32_t(items));
            return true;
        }
    } catch (...) {
        cutBack();
        throw;
    }
    cutBack();
    return false;
}

// What the lists submitted so far in one batch have left in GL. A batch is
// a run or the waiting lists going out one after another (FlushRun,
// GlModels_FlushDeferred): between two of its lists nothing but Submit
// touches GL, so each list sets only what differs from the list before it,
// and the bone block still holds the palette last sent. A list outside a
// batch finds GL as any other drawing left it: Submit it with a batch of
// its own.
struct Batch {
    const DrawQueue* queue = nullptr;    // where the lists lie
    const DrawItem* last = nullptr;      // the list submitted last; null before the first
    const DrawItem* palette = nullptr;   // the list whose palette the bone block holds
};

// (An empty pool's data may be null, which memcmp must not be given.)
bool SamePalette(const DrawQueue& queue, const DrawItem& a, const DrawItem& b) {
    return a.boneCount == b.boneCount &&
           (a.boneCount == 0 || std::memcmp(&queue.bones[a.firstBone], &queue.bones[b.firstBone],
                                            sizeof(Matrix4) * a.boneCount) == 0);
}

bool SameVertices(const DrawQueue& queue, const DrawItem& a, const DrawItem& b) {
    return a.vertexCount == b.vertexCount &&
           (a.vertexCount == 0 || std::memcmp(&queue.vertices[a.firstVertex], &queue.vertices[b.firstVertex],
                                              sizeof(ListVertex) * a.vertexCount) == 0);
}

// Two lists of one queue that draw the same fragments with the same colours.
bool SameDrawing(const DrawQueue& queue, const DrawItem& a, const DrawItem& b) {
    return a.model == b.model && a.program == b.program && a.vertexArray == b.vertexArray &&
           a.indexCount == b.indexCount && a.indexOffset == b.indexOffset && a.vertexColors == b.vertexColors &&
           a.oneSided == b.oneSided && a.shadow == b.shadow && a.blend == b.blend && a.state == b.state &&
           SameBytes(a.world, b.world) && SameBytes(a.material, b.material) && SameBytes(a.textures, b.textures) &&
           SamePalette(queue, a, b) && SameVertices(queue, a, b);
}

// Which list and where: lists that differ in it cannot be twins. Twins have
// the same key; a few others share one and are told apart by SameDrawing.
uint64_t KeyOf(const DrawItem& d) {
    uint64_t key = 0;
    auto mix = [&key](uint64_t value) {
        key = (key ^ value) * 0x9E3779B97F4A7C15ull;
        key ^= key >> 29;
    };
    uint32_t origin[3];
    std::memcpy(origin, d.world.m[3], sizeof origin);
    mix(uint64_t(d.vertexArray) << 32 | uint32_t(d.model));
    mix(uint64_t(d.indexOffset));
    mix(uint64_t(reinterpret_cast<uintptr_t>(d.program)));
    mix(uint64_t(origin[0]) << 32 | origin[1]);
    mix(origin[2]);
    return key;
}

// Entries in the run's table of keys: twice the most lists a run holds, so
// that a search meets an empty entry soon.
constexpr size_t kKeyEntries = 2 * kMaxRunLists;

// The list just made at the end of the run (not yet counted by Queued)
// when it is the twin of one already waiting there: that one moves to the
// end in its place, and this one goes. Every list of a run tests and writes
// depth with a strict test, drawn last first, so the later twin is drawn
// first and the earlier one after it with the very same fragments (same
// program, inputs, state and target): each fragment meets a depth no
// greater than its own, which its twin wrote or lost to, and the lists
// drawn between only make depths smaller. It changes no pixel, in the
// shadow pass as on the screen, and the run is the same without it. A
// model that names its lists from many meshes draws each list once a run.
// A list skinned here is not looked for: skinning it for this draw has cost
// more than drawing it will, and its vertices would be compared whole.
bool TakeTwin(DrawQueue& run) {
    const int32_t slot = int32_t(run.items.size() - 1);
    DrawItem& d = run.items.back();
    if (d.vertexCount > 0 || !g_m.leaveOutTwins) return false;
    d.key = KeyOf(d);
    for (size_t step = 0; step < kKeyEntries; ++step) {
        DrawQueue::KeyEntry& entry = run.keys[(size_t(d.key) + step) % kKeyEntries];
        // A live entry names a slot below the new list's.
        if (entry.generation != run.generation || entry.slot >= slot) {
            entry = {slot, run.generation};
            return false;
        }
        const DrawItem& twin = run.items[size_t(entry.slot)];
        if (twin.key == d.key && SameDrawing(run, twin, d)) {
            const int32_t twinSlot = entry.slot;
            run.DropLast();
            run.Unlink(twinSlot);
            run.Link(twinSlot);
            ++g_m.twinsLeftOut;
            return true;
        }
    }
    return false;   // (only entries of an earlier batch whose generation has come round again fill a table)
}

// The state's uniforms: camera, light and the shadow map read.
void SetViewUniforms(const GlModelProgram& p, const Kit3DState& s, GLuint shadow) {
    // Row-vector matrices read as column-major are their transposes, which
    // is what column-vector GLSL wants.
    const Matrix4 clip = GlClipProjection(s.projection);
    glUniformMatrix4fv(p.uView, 1, GL_FALSE, &s.view.m[0][0]);
    glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, &clip.m[0][0]);
    glUniform3f(p.uLightDirection, s.lightDirection.x, s.lightDirection.y, s.lightDirection.z);
    glUniform3f(p.uCameraPosition, s.cameraPosition.x, s.cameraPosition.y, s.cameraPosition.z);
    glUniform1i(p.uShadowOn, shadow ? 1 : 0);
    // Without a map nothing reads the matrix: the state's (zeros) will do.
    glUniformMatrix4fv(p.uShadowMatrix, 1, GL_FALSE, &s.shadowMatrix.m[0][0]);
    if (shadow) glUniform2f(p.uShadowTexel, 1.0f / float(s.shadowWidth), 1.0f / float(s.shadowHeight));
}

void SetMaterialUniforms(const GlModelProgram& p, const ListMaterial& m) {
    glUniform2f(p.uUvScale, m.uvScale[0], m.uvScale[1]);
    glUniform4f(p.uDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    glUniform4f(p.uAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    glUniform4f(p.uSpecular, m.specular.r, m.specular.g, m.specular.b, m.specular.a);
    glUniform4f(p.uEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    glUniform1f(p.uPower, m.power);
    glUniform1i(p.uNormalMapOn, m.normalMap);
    glUniform1i(p.uSpecularMapOn, m.specularMap);
    glUniform1i(p.uAlphaTest, m.alphaTest);
    glUniform1f(p.uAlphaReference, m.alphaReference);
    glUniform1f(p.uOpacity, m.opacity);
}

// strictDepth: the list goes in a run drawn last first (see the top).
void Submit(const DrawItem& d, bool strictDepth, Batch& batch) {
    const DrawQueue& queue = *batch.queue;
    const Kit3DState& s = queue.states[d.state];
    if (g_m.lastModel != d.model && g_m.lastModel != -1 && !s.shadowPassMap) {
        // The next model begins: a software rasteriser starts on the last
        // one while this one's vertices are worked out. Not within a shadow
        // pass: its depth-only pixels are quickly done, and each flush wakes
        // every rasteriser thread (the pass goes whole, at the first flush
        // of the screen's lists).
        glFlush();
    }
    g_m.lastModel = d.model;
    const DrawItem* last = g_m.keepState ? batch.last : nullptr;
    const GlModelProgram& p = *d.program;
    const bool pass = s.shadowPassMap != 0;
    const bool sameState = last && last->state == d.state;   // (a state that comes back is set again)
    if (!sameState) {
        GlUseTarget3D(s);
        if (strictDepth) glDepthFunc(GL_LESS);
    }
    // Front faces turn clockwise on the screen, as the model files make
    // them. A one-sided mesh shows its front faces only; in the shadow pass
    // it keeps only the faces turned from the light instead: a closed shape
    // casts the same shadow from them, lit surfaces cannot shadow
    // themselves, and a floor facing the light costs nothing there.
    if (!last) glFrontFace(GL_CW);
    if (!sameState || last->oneSided != d.oneSided) {
        if (d.oneSided) {
            glEnable(GL_CULL_FACE);
            glCullFace(pass ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (!sameState || last->blend != d.blend) GlSetBlend(pass ? GlBlend::Opaque : d.blend);
    const bool sameProgram = last && last->program == d.program;
    if (!sameProgram) glUseProgram(p.id);
    if (!sameProgram || !sameState) SetViewUniforms(p, s, d.shadow);
    if (!sameProgram || !SameBytes(last->world, d.world)) glUniformMatrix4fv(p.uWorld, 1, GL_FALSE, &d.world.m[0][0]);
    if (!sameProgram || !SameBytes(last->material, d.material)) SetMaterialUniforms(p, d.material);
    if (!sameState || !SameBytes(last->textures, d.textures)) {
        const GLint units[3] = {kGlDiffuseUnit, kGlNormalUnit, kGlSpecularUnit};
        for (int t = 0; t < 3; ++t) {
            glActiveTexture(GLenum(GL_TEXTURE0 + units[t]));
            glBindTexture(GL_TEXTURE_2D, d.textures[t]);
        }
        glActiveTexture(GLenum(GL_TEXTURE0 + kGlShadowUnit));
        glBindTexture(GL_TEXTURE_2D, d.shadow);
        glActiveTexture(GL_TEXTURE0);
    }
    if (d.boneCount > 0 && !(last && batch.palette && SamePalette(queue, *batch.palette, d))) {
        // The block is read whole, so the store holds every palette entry.
        glBindBuffer(GL_UNIFORM_BUFFER, g_m.bones);
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(sizeof(Matrix4) * kMaxListBones), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(sizeof(Matrix4) * d.boneCount), &queue.bones[d.firstBone]);
        glBindBufferBase(GL_UNIFORM_BUFFER, kGlBonesBinding, g_m.bones);
        batch.palette = &d;
    }
    if (d.vertexCount > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, g_m.stream);
        GlStreamBuffer(GL_ARRAY_BUFFER, GLsizeiptr(d.vertexCount * sizeof(ListVertex)), &queue.vertices[d.firstVertex]);
    }
    glBindVertexArray(d.vertexArray);
    if (!d.vertexColors) glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    glDrawElements(GL_TRIANGLES, d.indexCount, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(d.indexOffset));
    batch.last = &d;
    ++g_m.listsDrawn;
}

// Submits every list of `queue` as one batch, last first for a run, and
// empties it.
void SubmitAll(DrawQueue& queue, bool lastFirst) {
    Batch batch;
    batch.queue = &queue;
    for (int32_t slot = lastFirst ? queue.last : queue.first; slot >= 0;) {
        const DrawItem& d = queue.items[size_t(slot)];
        Submit(d, lastFirst, batch);
        slot = lastFirst ? d.before : d.after;
    }
    glBindVertexArray(0);
    queue.Clear();
}

void FlushRun() {
    if (g_m.run.Empty()) return;
    // Submitting draws nothing through the kit, so the run cannot grow while
    // it is worked through; it keeps its room for the next frame.
    SubmitAll(g_m.run, true);
    glDepthFunc(GL_LEQUAL);
}

// Keeps the high-water marks, then lets the waits go where they reached a bound.
void Queued(const DrawQueue& queue) {
    const size_t paletteBytes = g_m.run.PaletteBytes() + g_m.waiting.PaletteBytes();
    const size_t streamBytes = g_m.run.StreamBytes() + g_m.waiting.StreamBytes();
    g_m.mostQueued = std::max({g_m.mostQueued, g_m.run.items.size(), g_m.waiting.items.size()});
    g_m.mostPaletteBytes = std::max(g_m.mostPaletteBytes, paletteBytes);
    g_m.mostStreamBytes = std::max(g_m.mostStreamBytes, streamBytes);
    if (paletteBytes >= kMaxQueuedPaletteBytes || streamBytes >= kMaxQueuedStreamBytes ||
        (&queue == &g_m.waiting && queue.items.size() >= kMaxQueuedDraws))
        GlModels_FlushDeferred();
    else if (&queue == &g_m.run && queue.items.size() >= kMaxRunLists)
        FlushRun();
}

}  // namespace

void GlModels_FlushDeferred() {
    FlushRun();
    if (g_m.waiting.Empty()) return;
    g_m.waitingModel = -1;
    SubmitAll(g_m.waiting, false);
}

void GlModels_Shutdown() {
    for (auto& [handle, b] : g_m.bases) DestroyBase(b);
    if (g_m.bones) glDeleteBuffers(1, &g_m.bones);
    if (g_m.stream) glDeleteBuffers(1, &g_m.stream);
    if (g_m.white) glDeleteTextures(1, &g_m.white);
    if (g_m.flatNormal) glDeleteTextures(1, &g_m.flatNormal);
    g_m = ModelRenderer{};
    GlModelShaders_Shutdown();
}

void Backend_DrawModelTriangleList(const Kit3DState& state, const KitModelDraw& draw) {
    if (!draw.base || draw.list < 0 || size_t(draw.list) >= draw.base->triangleLists.size()) return;
    // A model with semi-transparent lists ends the run: they come after
    // every opaque list drawn before them, and before the next model.
    if (!g_m.waiting.Empty() && g_m.waitingModel != draw.model) GlModels_FlushDeferred();
    if (!EnsureShared()) return;
    GlBase* b = BaseFor(draw.baseHandle, *draw.base);
    const ModelMesh& mesh = draw.base->meshes[size_t(draw.base->triangleLists[size_t(draw.list)].mesh)];
    // The list is made straight into the queue it waits in; one that cannot
    // wait (no depth to keep the run's order) is drawn at once, after the run.
    const bool pass = state.shadowPassMap != 0;
    const bool semiTransparent = !pass && mesh.semiTransparent;
    const bool inRun = pass || (!semiTransparent && state.depthTest && state.depthWrite);
    DrawQueue& queue = semiTransparent ? g_m.waiting : inRun ? g_m.run : g_m.single;
    // The run's table of keys comes before its first list: memory that runs
    // out for it leaves no list half taken.
    if (inRun && g_m.run.keys.empty()) g_m.run.keys.resize(kKeyEntries);
    if (!AddItem(queue, state, draw, *b)) return;
    Gl2D_FlushBatch();   // what the kit drew before lies under the model
    if (semiTransparent) {
        g_m.waitingModel = draw.model;
        Queued(g_m.waiting);
    } else if (inRun) {
        if (!TakeTwin(g_m.run)) Queued(g_m.run);
    } else {
        FlushRun();
        SubmitAll(g_m.single, false);
    }
}

void KitGlTest_ResetModelCounts() {
    g_m.mostQueued = g_m.mostPaletteBytes = g_m.mostStreamBytes = 0;
    g_m.listsDrawn = g_m.twinsLeftOut = 0;
}

void KitGlTest_SetModelShortcuts(bool keepState, bool leaveOutTwins) {
    g_m.keepState = keepState;
    g_m.leaveOutTwins = leaveOutTwins;
}

KitGlTestModelCounts KitGlTest_ModelCounts() {
    KitGlTestModelCounts counts;
    counts.mostQueued = g_m.mostQueued;
    counts.mostPaletteBytes = g_m.mostPaletteBytes;
    counts.mostStreamBytes = g_m.mostStreamBytes;
    counts.listsDrawn = g_m.listsDrawn + g_m.twinsLeftOut;
    counts.twinsLeftOut = g_m.twinsLeftOut;
    counts.queueLimit = kMaxQueuedDraws;
    counts.runLimit = kMaxRunLists;
    counts.paletteByteLimit = kMaxQueuedPaletteBytes;
    counts.streamByteLimit = kMaxQueuedStreamBytes;
    for (const auto& [handle, b] : g_m.bases)
        for (GLuint texture : b.textures) counts.textures += texture ? 1 : 0;
    return counts;
}

void Backend_ReleaseModelBase(int baseHandle) {
    auto it = g_m.bases.find(baseHandle);
    if (it == g_m.bases.end()) return;
    GlModels_FlushDeferred();   // waiting lists draw from its buffers
    DestroyBase(it->second);
    g_m.bases.erase(it);
}
