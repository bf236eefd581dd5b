// model_base.cpp - the model-base handle table and the services the model
// reader calls on a base: paths, normals, tangents, rest matrices.
#include "model_services.h"
#include "handle_table.h"
#include "kit_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Every model base lives in this table, and the public handle calls below create, release and look
// bases up through it.
HandleTable<ModelBase> g_modelBases;

// The three axis rotations of angles (x, y, z) in a rotation order, first
// to last; inverse applies the negated angles in the reverse order.
Matrix4 MakeOrderedRotation(KitVector angles, int order, bool inverse) {
    // Each row lists the axes of one rotation order, in the numbering ModelFrame::rotationOrder
    // uses: 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX.
    static const char kAxes[6][3] = {
        {'x', 'y', 'z'}, {'x', 'z', 'y'}, {'y', 'z', 'x'}, {'y', 'x', 'z'}, {'z', 'x', 'y'}, {'z', 'y', 'x'}};
    // An order outside 0-5 falls back to XYZ, so the row lookup below never leaves the table.
    if (order < 0 || order > 5) order = 0;
    Matrix4 result = IdentityMatrix();
    for (int i = 0; i < 3; ++i) {
        // The inverse walks the row backwards. For order 2 (YZX) with inverse, the matrices built
        // are X, then Z, then Y, each with its angle negated.
        char axis = kAxes[order][inverse ? 2 - i : i];
        float sign = inverse ? -1.0f : 1.0f;
        Matrix4 r = axis == 'x'   ? MakeXRotation(sign * angles.x)
                    : axis == 'y' ? MakeYRotation(sign * angles.y)
                                  : MakeZRotation(sign * angles.z);
        // The matrices are in row-vector form, so appending r on the right applies it after the
        // axes already in result.
        result = MultiplyMatrix(result, r);
    }
    return result;
}

// This is the fallback for VectorNormalizeOr. A zero-length vector stays zero, so callers can spot
// it with a dot product of 0.
constexpr KitVector kNoDirection{0, 0, 0};

// The range admits only values within about 1.2e-7 of 1, so float rounding in a stored scale of 1
// does not mark a frame as scaled.
bool IsUnitScale(float s) { return s >= 0.99999988f && s <= 1.00000012f; }

}  // namespace

// Handles ---------------------------------------------------------------------

int CreateHandle(KitHandleKind kind, int /*async*/) {
    // Only model-base handles are kept here; any other kind gets -1, and the async argument is
    // ignored.
    if (kind != HANDLE_KIND_MODEL_BASE) return -1;
    return g_modelBases.Create(std::make_unique<ModelBase>());
}

int ReleaseHandle(KitHandleKind kind, int handle) {
    if (kind != HANDLE_KIND_MODEL_BASE) return -1;
    return g_modelBases.Release(handle);
}

ModelBase* GetModelBase(ModelBaseHandle base) { return g_modelBases.Get(base); }

void KitModelBases_ReleaseAll() { g_modelBases.Clear(); }
int KitModelBases_Count() { return g_modelBases.Count(); }

// TextureIndexAt folds a list position onto the distinct textures through the chain's cycle. For
// example, with 3 textures, textureCycleStart 1 and textureCount 10, position 7 gives cycle 2 and
// texture 1 + (6 % 2) = 1. When textureCycleStart equals the size, the cycle is 0, so positions
// past the distinct textures give -1.
int32_t ModelBase::TextureIndexAt(int32_t position) const {
    const int32_t distinct = int32_t(textures.size());
    if (position < 0 || position >= textureCount || distinct == 0) return -1;
    if (position < distinct) return position;
    const int32_t cycle = distinct - textureCycleStart;
    return cycle > 0 ? textureCycleStart + (position - textureCycleStart) % cycle : -1;
}

const ModelTexture* ModelBase::TextureAt(int32_t position) const {
    const int32_t texture = TextureIndexAt(position);
    return texture >= 0 ? &textures[size_t(texture)] : nullptr;
}

// An absent or out-of-range offset yields an empty string rather than a null pointer, so callers
// can print the result directly.
const char* ModelBase::Multibyte(ModelString s) const {
    if (s.multibyte < 0 || size_t(s.multibyte) >= multibyteArea.size()) return "";
    return multibyteArea.data() + s.multibyte;
}

const char16_t* ModelBase::Wide(ModelString s) const {
    if (s.wide < 0 || size_t(s.wide) >= wideArea.size()) return u"";
    return wideArea.data() + s.wide;
}

// Paths ------------------------------------------------------------------------

std::string MakeAbsolutePath(const char16_t* path, const char* folder) {
    // The path is turned into UTF-8 and later back into code page 932, so slash handling and
    // segment splitting work on UTF-8 bytes.
    std::string text = ConvertWideToUtf8(path);
    // In UTF-8 a "\" byte is always the separator; in code page 932 it may be
    // the second byte of a character, so the folder is converted first.
    std::string base = folder ? KitConvertCp932ToUtf8(folder) : std::string();
    // Both separators become "/", so every later search looks for one character only.
    for (char& c : text) if (c == '\\') c = '/';
    for (char& c : base) if (c == '\\') c = '/';

    // The path's anchor: a drive letter, the root, or none (relative). Kept
    // as plain values: GCC 12 at -O3 warns (-Wrestrict, a false alarm) about
    // a prefix string assigned in these branches.
    char drive = 0;
    bool rooted = false;
    // A leading "/" keeps the path rooted. A drive letter is stripped here and written back at the
    // end. A relative path gets the folder put in front; the header gives the folder a trailing
    // separator, and the path is rooted only if the folder is.
    if (!text.empty() && text[0] == '/') {
        rooted = true;
    } else if (text.size() >= 2 && text[1] == ':' &&
               ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        drive = text[0];
        text.erase(0, 2);
    } else {
        text.insert(0, base);
        rooted = !text.empty() && text[0] == '/';
    }

    std::vector<std::string> segments;
    size_t start = 0;
    // The condition uses <= so that the text after the last slash is still taken as a segment.
    // Empty and "." segments are dropped, which collapses "//" and "/./".
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        std::string segment = text.substr(start, slash - start);
        // ".." removes the segment before it. At the top of a rooted or drive path it is dropped.
        // Above a relative start it is kept, so "a/../../b" becomes "../b".
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..") segments.pop_back();
            else if (!rooted && !drive) segments.push_back(segment);   // above a relative start: kept
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string joined;
    if (drive) {
        joined += drive;
        joined += ':';
    }
    if (drive || rooted) joined += '/';
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) joined += '/';
        joined += segments[i];
    }
    // For example, the path "..\\tex\\a.png" with folder "model\\" becomes "model/../tex/a.png"
    // and then "tex/a.png".
    return KitConvertUtf8ToCp932(joined.c_str());
}

// Geometry ---------------------------------------------------------------------

void BuildMeshTangents(ModelBase& base, int meshIndex) {
    // BuildMeshTangents takes each face's tangent and binormal from its UV set 0 gradients. It
    // sums them per normal slot, so vertices that share a normal are averaged, and then makes them
    // orthogonal to that normal.
    if (meshIndex < 0 || size_t(meshIndex) >= base.meshes.size()) return;
    const ModelMesh& mesh = base.meshes[meshIndex];
    if (mesh.frame < 0 || mesh.uvSetCount <= 0) return;
    const ModelFrame& frame = base.frames[mesh.frame];
    // These arrays are sized by the frame's normals, which is enough because every mesh vertex's
    // normal index is below its frame's normalCount.
    std::vector<KitVector> tangents(size_t(frame.normalCount), KitVector{0, 0, 0});
    std::vector<KitVector> binormals(tangents.size(), KitVector{0, 0, 0});
    std::vector<bool> touched(tangents.size(), false);

    for (int f = 0; f < mesh.faceCount; ++f) {
        const MeshFace& face = base.faces[size_t(mesh.firstFace + f)];
        KitVector p[3];
        UvPair uv[3];
        uint32_t normal[3];
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = base.meshVertices[size_t(mesh.firstVertex) + face.vertices[k]];
            p[k] = base.positions[size_t(frame.firstPosition) + v.positionIndex];
            // UVs are stored vertex by vertex, uvSetCount pairs each, so this picks set 0 of the
            // vertex.
            uv[k] = base.uvs[size_t(mesh.firstUv) + size_t(face.vertices[k]) * size_t(mesh.uvSetCount)];
            normal[k] = v.normalIndex;
        }
        KitVector e1 = VectorSub(p[1], p[0]), e2 = VectorSub(p[2], p[0]);
        float du1 = uv[1].u - uv[0].u, dv1 = uv[1].v - uv[0].v;
        float du2 = uv[2].u - uv[0].u, dv2 = uv[2].v - uv[0].v;
        float det = du1 * dv2 - du2 * dv1;
        // When the UVs of a face are collinear or coincide, the determinant is about 0 and the
        // face has no defined tangent, so it adds nothing.
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        KitVector t = VectorScale(VectorSub(VectorScale(e1, dv2), VectorScale(e2, dv1)), r);
        KitVector b = VectorScale(VectorSub(VectorScale(e2, du1), VectorScale(e1, du2)), r);
        for (uint32_t n : normal) {
            tangents[n] = VectorAdd(tangents[n], t);
            binormals[n] = VectorAdd(binormals[n], b);
            touched[n] = true;
        }
    }
    for (size_t n = 0; n < tangents.size(); ++n) {
        // A normal that no usable face touched keeps the tangent and binormal it already had.
        if (!touched[n]) continue;
        FrameNormal& fn = base.normals[size_t(frame.firstNormal) + n];
        KitVector nn = fn.normal;
        // This is a Gram-Schmidt step: it removes the normal's component from the sum. The
        // binormal is then also made orthogonal to the new tangent.
        KitVector t = VectorSub(tangents[n], VectorScale(nn, VectorDot(nn, tangents[n])));
        KitVector b = VectorSub(binormals[n], VectorScale(nn, VectorDot(nn, binormals[n])));
        fn.tangent = NormalizeVector(t);
        fn.binormal = NormalizeVector(VectorSub(b, VectorScale(fn.tangent, VectorDot(fn.tangent, b))));
    }
}

bool IsFrameScaled(const ModelFrame& frame) {
    return !IsUnitScale(frame.scale.x) || !IsUnitScale(frame.scale.y) || !IsUnitScale(frame.scale.z);
}

// The rest matrix applies, in row-vector order, scale, then pre-rotation, then rotation, then the
// inverse post-rotation, then translation. kind reports 2 for this full form, 1 for a translation
// only, and 0 for identity.
Matrix4 MakeFrameRestMatrix(const ModelFrame& frame, int* kind) {
    bool scaled = IsFrameScaled(frame);
    bool rotated = frame.rotation.x != 0.0f || frame.rotation.y != 0.0f || frame.rotation.z != 0.0f;
    bool pre = (frame.flags & FRAME_HAS_PRE_ROTATION) != 0;
    bool post = (frame.flags & FRAME_HAS_POST_ROTATION) != 0;
    bool moved = frame.translation.x != 0.0f || frame.translation.y != 0.0f || frame.translation.z != 0.0f;
    if (pre || post || rotated || scaled) {
        if (kind) *kind = 2;
        Matrix4 m = MakeScaleMatrix(frame.scale);
        if (pre) m = MultiplyMatrix(m, MakeOrderedRotation(frame.preRotation, frame.rotationOrder, false));
        m = MultiplyMatrix(m, MakeOrderedRotation(frame.rotation, frame.rotationOrder, false));
        // The post-rotation is applied inverted, with negated angles in reverse axis order, unlike
        // the pre-rotation.
        if (post) m = MultiplyMatrix(m, MakeOrderedRotation(frame.postRotation, frame.rotationOrder, true));
        return MultiplyMatrix(m, MakeTranslationMatrix(frame.translation));
    }
    if (moved) {
        if (kind) *kind = 1;
        return MakeTranslationMatrix(frame.translation);
    }
    if (kind) *kind = 0;
    return IdentityMatrix();
}

// A mesh counts as opaque only when it has a material with blend mode 1 and parameter 255, fully
// opaque colour, and a first diffuse texture that is not semi-transparent. Every other case is
// drawn in the semi-transparent pass.
bool IsMeshSemiTransparent(const ModelBase& base, int meshIndex) {
    if (meshIndex < 0 || size_t(meshIndex) >= base.meshes.size()) return false;
    const ModelMesh& mesh = base.meshes[meshIndex];
    if (mesh.material < 0) return true;
    const ModelMaterial& material = base.materials[mesh.material];
    if (material.blendMode != 1 || material.blendParam != 255) return true;
    // With vertex colours, only a zero nonOpaqueVertexColors counts as opaque; without them, the
    // material's diffuse alpha must be exactly 1.
    bool colorOpaque = mesh.hasVertexColors ? mesh.nonOpaqueVertexColors == 0 : material.diffuse.a == 1.0f;
    if (!colorOpaque) return true;
    if (material.diffuseLayerCount > 0) {
        const ModelTexture* texture = base.TextureAt(material.diffuseLayers[0].texture);
        if (texture && texture->semiTransparent) return true;
    }
    return false;
}

// The result is the list's skinning kind, 0-3, plus 4 when its material has normal layers, giving
// 0-7. For example, LIST_SKIN_8 with a normal map gives 6. A negative normalLayerCount also adds
// 4.
int GetTriangleListVertexKindOf(const ModelBase& base, int listIndex) {
    if (listIndex < 0 || size_t(listIndex) >= base.triangleLists.size()) return -1;
    const ModelTriangleList& list = base.triangleLists[listIndex];
    if (list.kind > LIST_SKIN_FREE) return -1;
    int kind = list.kind;
    const ModelMesh& mesh = base.meshes[list.mesh];
    if (mesh.material >= 0 && base.materials[mesh.material].normalLayerCount != 0) kind += 4;
    return kind;
}

// Model-base set-up ------------------------------------------------------------

void SetupModelBaseMatrices(ModelBase& base) {
    // One pass is enough because parents come before their children, so a parent's worldMatrix is
    // final before any child reads it.
    for (ModelFrame& f : base.frames) {
        f.scaled = IsFrameScaled(f);
        int kind = 0;
        f.localMatrix = MakeFrameRestMatrix(f, &kind);
        f.matrixKind = kind;
        const bool fromParent = f.parent >= 0 && !(f.flags & FRAME_IGNORES_PARENT);
        // Parents come before their children, so theirs is complete.
        f.worldMatrix = fromParent ? MultiplyMatrix(f.localMatrix, base.frames[size_t(f.parent)].worldMatrix)
                                   : f.localMatrix;
        f.inverseWorldMatrix = InvertMatrix(f.worldMatrix);
    }
}

void SetupMeshTransparency(ModelBase& base) {
    for (size_t m = 0; m < base.meshes.size(); ++m) base.meshes[m].semiTransparent = IsMeshSemiTransparent(base, int(m));
}

// Copies can be packed only when every list is rigid and there are no shapes. The 54-matrix
// palette is then shared among the frames that have meshes, so 3 such frames give 18 copies, and 0
// frames give 54.
void SetupPackedDrawInfo(ModelBase& base) {
    int framesWithMeshes = 0;
    for (const ModelFrame& f : base.frames) framesWithMeshes += f.meshCount > 0 ? 1 : 0;
    bool rigid = true;
    for (const ModelTriangleList& l : base.triangleLists) rigid = rigid && l.kind == LIST_RIGID;
    base.packedDrawMax = rigid && base.shapes.empty() ? kMaxListBones / (framesWithMeshes > 0 ? framesWithMeshes : 1) : 0;
    // packedDraw is switched off when no copies can be packed.
    if (base.packedDrawMax == 0) base.packedDraw = 0;
}

// OptimizeModelPositions merges positions of a frame whose coordinate bytes and weight bytes match
// exactly. It compacts them in place, with their weights, and renumbers the vertices of the
// frame's meshes. For example, positions A, B, A, C give the remap 0, 1, 0, 2 and a count of 3.
// Normals are not touched.
int OptimizeModelPositions(ModelBaseHandle handle) {
    ModelBase* base = GetModelBase(handle);
    if (!base) return -1;
    for (size_t k = 0; k < base->frames.size(); ++k) {
        ModelFrame& f = base->frames[k];
        if (f.positionCount <= 1) continue;
        const size_t m = size_t(f.maxBonesPerVertex);
        const bool weighted = !(f.vertexFlags & FRAME_VERTEX_NO_WEIGHTS) && m != 0;
        // A position's key: its coordinates' and its weights' bytes.
        auto keyOf = [&](int32_t i) {
            // The comparison is by bytes, so 0.0 and -0.0 give different keys.
            std::string key(reinterpret_cast<const char*>(&base->positions[size_t(f.firstPosition + i)]), sizeof(KitVector));
            if (weighted)
                key.append(reinterpret_cast<const char*>(&base->weights[size_t(f.firstWeight) + size_t(i) * m]),
                           m * sizeof(BoneWeight));
            return key;
        };
        std::unordered_map<std::string, int32_t> kept;
        std::vector<int32_t> remap(size_t(f.positionCount));
        int32_t count = 0;
        for (int32_t i = 0; i < f.positionCount; ++i) {
            auto [it, added] = kept.emplace(keyOf(i), count);
            remap[size_t(i)] = it->second;
            if (!added) continue;
            // The write position count never passes i, so each copy only overwrites entries that
            // have already been read.
            base->positions[size_t(f.firstPosition + count)] = base->positions[size_t(f.firstPosition + i)];
            if (weighted)
                std::copy_n(base->weights.begin() + ptrdiff_t(size_t(f.firstWeight) + size_t(i) * m), m,
                            base->weights.begin() + ptrdiff_t(size_t(f.firstWeight) + size_t(count) * m));
            ++count;
        }
        // Without any duplicates the frame is left as it is, and its meshes need no renumbering.
        if (count == f.positionCount) continue;
        f.positionCount = count;
        for (ModelMesh& mesh : base->meshes) {
            if (mesh.frame != int32_t(k)) continue;
            for (int32_t v = 0; v < mesh.vertexCount; ++v) {
                MeshVertex& vertex = base->meshVertices[size_t(mesh.firstVertex + v)];
                vertex.positionIndex = uint32_t(remap[vertex.positionIndex]);
            }
        }
    }
    return 0;
}

// smoothingAngle is in radians; only its cosine is used, as the least dot product a face may have
// with a normal's mean to be smoothed in.
int RebuildModelNormals(ModelBaseHandle handle, float smoothingAngle, int /*async*/) {
    ModelBase* base = GetModelBase(handle);
    if (!base) return -1;
    const float minCos = std::cos(smoothingAngle);
    for (size_t k = 0; k < base->frames.size(); ++k) {
        ModelFrame& f = base->frames[k];
        if (f.normalCount == 0) continue;
        std::vector<KitVector> mean(size_t(f.normalCount), KitVector{0, 0, 0});
        std::vector<KitVector> smooth(mean.size(), KitVector{0, 0, 0});
        // Two rounds over the faces: the mean at each normal, then the faces near it.
        for (int round = 0; round < 2; ++round) {
            for (const ModelMesh& mesh : base->meshes) {
                if (mesh.frame != int32_t(k)) continue;
                for (int32_t i = 0; i < mesh.faceCount; ++i) {
                    const MeshFace& face = base->faces[size_t(mesh.firstFace + i)];
                    const MeshVertex* v[3];
                    KitVector p[3];
                    for (int c = 0; c < 3; ++c) {
                        v[c] = &base->meshVertices[size_t(mesh.firstVertex) + face.vertices[size_t(c)]];
                        p[c] = base->positions[size_t(f.firstPosition) + v[c]->positionIndex];
                    }
                    // A degenerate face has no direction and adds nothing.
                    const KitVector n = VectorNormalizeOr(VectorCross(VectorSub(p[1], p[0]), VectorSub(p[2], p[0])), kNoDirection);
                    if (VectorDot(n, n) == 0) continue;
                    for (int c = 0; c < 3; ++c) {
                        const size_t slot = v[c]->normalIndex;
                        if (round == 0) mean[slot] = VectorAdd(mean[slot], n);
                        else if (VectorDot(n, mean[slot]) >= minCos) smooth[slot] = VectorAdd(smooth[slot], n);
                    }
                }
            }
            if (round == 0)
                for (KitVector& m : mean) m = VectorNormalizeOr(m, kNoDirection);
        }
        for (size_t n = 0; n < mean.size(); ++n) {
            if (VectorDot(mean[n], mean[n]) == 0) continue;   // no face touches it
            // When no face lies within the angle of the mean, the mean itself becomes the normal.
            base->normals[size_t(f.firstNormal) + n].normal =
                NormalizeVector(VectorDot(smooth[n], smooth[n]) > 0 ? smooth[n] : mean[n]);
        }
    }
    // Tangents depend on the normals, so every mesh's tangents are built again after the normals
    // change.
    for (size_t m = 0; m < base->meshes.size(); ++m) BuildMeshTangents(*base, int(m));
    return 0;
}

namespace {

// Mesh vertices store colours as blue, green, red, alpha, while ListVertex wants red, green, blue,
// alpha.
std::array<uint8_t, 4> Rgba(const std::array<uint8_t, 4>& bgra) { return {bgra[2], bgra[1], bgra[0], bgra[3]}; }

// The weights of a kind-1 or kind-2 vertex in the list's palette slots.
template <size_t Slots>
void PlaceWeights(const ModelBase& base, const ModelTriangleList& l, const BoneWeight* pairs, int32_t count,
                  std::array<uint8_t, Slots>& bones, std::array<float, Slots>& weights) {
    // Each pair's bone, a position among the frame's used skin bones, is found in the list's
    // palette, and its palette index is stored. Pairs whose bone is not in the palette are
    // dropped. The loop ends at the first -1, at count, or when all slots are filled. For example,
    // palette [5, 9, 2] and pairs (9, 0.7), (2, 0.3), (-1) give bones [1, 2, 0, 0] and weights
    // [0.7, 0.3, 0, 0].
    bones.fill(0);
    weights.fill(0.0f);
    size_t used = 0;
    for (int32_t j = 0; j < count && pairs[j].bone >= 0 && used < Slots; ++j) {
        for (int32_t p = 0; p < l.bones.count; ++p) {
            if (base.listBones[size_t(l.bones.start + p)] != pairs[j].bone) continue;
            bones[used] = uint8_t(p);
            weights[used++] = pairs[j].weight;
            break;
        }
    }
}

}  // namespace

// Each of the list's vertices is built from its mesh vertex and written at bufferStart, vertexUnit
// bytes apart, in vertex-number order, so the list's indices address them directly. memcpy writes
// into the raw byte buffer whatever its alignment.
void SetupTriangleListVertices(ModelBase& base, int list) {
    if (list < 0 || size_t(list) >= base.triangleLists.size()) return;
    const ModelTriangleList& l = base.triangleLists[size_t(list)];
    if (l.bufferStart < 0 || l.vertexCount == 0) return;
    const ModelMesh& mesh = base.meshes[size_t(l.mesh)];
    const ModelFrame& frame = base.frames[size_t(mesh.frame)];   // a mesh with vertices has a frame
    // A frame without weights gives m 0, and pairs stays null. PlaceWeights and the kind 3 loop
    // then read none of them.
    const int32_t m = (frame.vertexFlags & FRAME_VERTEX_NO_WEIGHTS) ? 0 : frame.maxBonesPerVertex;
    const bool tangents = frame.flags & FRAME_HAS_TANGENTS;
    uint8_t* out = base.listVertices[l.kind].data() + l.bufferStart;
    for (int32_t i = 0; i < l.vertexCount; ++i, out += l.vertexUnit) {
        const uint32_t number = base.vertexNumbers[size_t(l.firstVertexNumber + i)];
        const MeshVertex& mv = base.meshVertices[size_t(mesh.firstVertex) + number];
        const FrameNormal& normal = base.normals[size_t(frame.firstNormal) + mv.normalIndex];
        ListVertex v{};
        v.position = base.positions[size_t(frame.firstPosition) + mv.positionIndex];
        v.normal = normal.normal;
        v.diffuse = Rgba(mv.diffuse);
        v.specular = Rgba(mv.specular);
        if (mesh.uvSetCount > 0) {
            const UvPair* uv = &base.uvs[size_t(mesh.firstUv) + size_t(number) * size_t(mesh.uvSetCount)];
            // For a mesh with a single UV set, set 1 repeats set 0.
            v.uv = {uv[0], mesh.uvSetCount > 1 ? uv[1] : uv[0]};
        }
        v.tangent = tangents ? normal.tangent : KitVector{0, 0, 0};
        v.binormal = tangents ? normal.binormal : KitVector{0, 0, 0};
        const BoneWeight* pairs = m ? &base.weights[size_t(frame.firstWeight) + size_t(mv.positionIndex) * size_t(m)] : nullptr;
        if (l.kind == LIST_SKIN_4) {
            ListVertexSkin4 s{v, {}, {}};
            PlaceWeights(base, l, pairs, m, s.bones, s.weights);
            std::memcpy(out, &s, sizeof s);
        } else if (l.kind == LIST_SKIN_8) {
            ListVertexSkin8 s{v, {}, {}};
            PlaceWeights(base, l, pairs, m, s.bones, s.weights);
            std::memcpy(out, &s, sizeof s);
        } else {
            std::memcpy(out, &v, sizeof v);
            // A rigid vertex is complete once the ListVertex is written.
            if (l.kind != LIST_SKIN_FREE) continue;
            bool ended = false;
            // Kind 3 always writes maxBonesPerVertex pairs. After the first -1, or once the
            // frame's m is passed, every remaining slot is (-1, 0). For example, a list maximum of
            // 4 and a frame with pairs (3, 0.6), (7, 0.4) write those two pairs and then two (-1,
            // 0).
            for (int32_t j = 0; j < l.maxBonesPerVertex; ++j) {
                ListVertexBoneWeight pair{-1, 0.0f};
                if (!ended && j < m && pairs[j].bone >= 0) pair = ListVertexBoneWeight{pairs[j].bone, pairs[j].weight};
                else ended = true;
                std::memcpy(out + sizeof v + sizeof pair * size_t(j), &pair, sizeof pair);
            }
        }
    }
}

// Outline triangles are the list's triangles whose three vertices all have toonEdge of at least
// 0.0001. They are written to outlineIndices from the list's own firstIndex, and outlineCount
// counts the indices. For example, with 9 indices and a middle triangle that has one vertex at 0,
// outlineCount becomes 6.
void SetupToonOutlineList(ModelBase& base, int list) {
    if (list < 0 || size_t(list) >= base.triangleLists.size()) return;
    ModelTriangleList& l = base.triangleLists[size_t(list)];
    const ModelMesh& mesh = base.meshes[size_t(l.mesh)];
    const uint16_t* indices = base.indices.data() + l.firstIndex;
    uint16_t* outline = base.outlineIndices.data() + l.firstIndex;
    int32_t count = 0;
    // The condition t + 2 < indexCount ignores trailing indices that do not make up a whole
    // triangle.
    for (int32_t t = 0; t + 2 < l.indexCount; t += 3) {
        bool edged = true;
        for (int c = 0; c < 3 && edged; ++c) {
            const uint32_t number = base.vertexNumbers[size_t(l.firstVertexNumber + indices[t + c])];
            edged = base.meshVertices[size_t(mesh.firstVertex) + number].toonEdge >= 0.0001f;
        }
        if (!edged) continue;
        for (int c = 0; c < 3; ++c) outline[count++] = indices[t + c];
    }
    l.outlineCount = count;
}
