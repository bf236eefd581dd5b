// mv1dump.cpp - prints what the kit read from an MV1 file as one JSON object.
//
// Usage: mv1dump FILE. The file is loaded through LoadModelFile, as the game
// loads it; a file the reader refuses ends the tool with exit code 1 and the
// kit's line on stderr. Names are printed as UTF-8, control characters
// escaped. "world_matrix" is each frame's rest pose (rows 0-2 the axes,
// row 3 the origin) and "semi_transparent" each mesh's pass, as the
// completed base holds them.
// Animation keys are printed decoded: one time per key (uniform times
// expanded as start + k x step) and the key's floats. A key set that stores
// nothing per key (uniform times, a key type without values) is printed as
// its "key_count", "start" and "step". Likewise each texture record is
// printed once, in the order the chain first names it; a chain that comes
// back to a record adds its "texture_count" (positions) and
// "texture_cycle_start" (the record it comes back to).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit_model.h"
#include "kit_model_pose.h"   // GetModelBaseOfModel
#include "model_services.h"

namespace {

// A small JSON writer: values are written to a file as they come, with
// commas where they belong. A model may name its records again and again,
// so the output can be far larger than the model: only a small piece of it
// is held at a time.
class Json {
public:
    explicit Json(FILE* out) : out_(out) {}
    ~Json() { Flush(); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;

    void Open(char bracket) {
        Separate();
        text_ += bracket;
        first_ = true;
    }
    void Close(char bracket) {
        text_ += bracket;
        first_ = false;
    }
    void Key(const char* key) {
        Separate();
        String(key);
        text_ += ':';
        first_ = true;   // the value follows without a comma
    }
    void Number(double v) {
        Separate();
        if (!std::isfinite(v)) {
            text_ += "null";
            return;
        }
        char buffer[32];
        // Whole numbers below 10^9 print as %.9g prints them, only faster:
        // a large file is mostly counts, types and indices.
        if (v == std::trunc(v) && std::fabs(v) < 1e9 && !(v == 0 && std::signbit(v))) {
            text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, int64_t(v)).ptr);
            return;
        }
        std::snprintf(buffer, sizeof buffer, "%.9g", v);
        text_ += buffer;
    }
    void Count(uint64_t v) {   // whole, however large: %.9g would round it
        Separate();
        text_ += std::to_string(v);
    }
    void Bool(bool v) {
        Separate();
        text_ += v ? "true" : "false";
    }
    void Null() {
        Separate();
        text_ += "null";
    }
    void Text(const std::string& s) {
        Separate();
        String(s.c_str());
    }
    void Vector(KitVector v) {
        Open('[');
        Number(v.x);
        Number(v.y);
        Number(v.z);
        Close(']');
    }
    void Pair(double a, double b) {
        Open('[');
        Number(a);
        Number(b);
        Close(']');
    }
    template <typename T> void Numbers(const T* values, size_t count) {
        Open('[');
        for (size_t i = 0; i < count; ++i) Number(double(values[i]));
        Close(']');
    }

private:
    static constexpr size_t kPiece = 1 << 16;

    void Flush() {
        std::fwrite(text_.data(), 1, text_.size(), out_);
        text_.clear();
    }
    void Separate() {
        if (text_.size() >= kPiece) Flush();
        if (!first_) text_ += ',';
        first_ = false;
    }
    // Names come from the file: a control character (C0, DEL, C1) is
    // written as \\u00XX, so the output, read on a terminal, drives nothing,
    // and a byte that begins no UTF-8 character (names are converted, so
    // there is none) as U+FFFD.
    void String(const char* s) {
        text_ += '"';
        const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
        while (*p) {
            char32_t c = 0;
            const int length = ReadUtf8Character(p, 4, c);   // stops at the terminator
            if (length == 0) {
                text_ += "\\ufffd";
            } else if (IsControlCharacter(c)) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
                text_ += buffer;
            } else {
                if (c == '"' || c == '\\') text_ += '\\';
                text_.append(reinterpret_cast<const char*>(p), size_t(length));
            }
            p += length > 0 ? length : 1;
            if (text_.size() >= kPiece) Flush();   // a name may be very long
        }
        text_ += '"';
    }

    FILE* out_;
    std::string text_;   // what is not yet written
    bool first_ = true;
};

std::string Name(const ModelBase& base, ModelString s) { return ConvertWideToUtf8(base.Wide(s)); }

void DumpFrames(Json& j, const ModelBase& base) {
    j.Key("frames");
    j.Open('[');
    for (size_t k = 0; k < base.frames.size(); ++k) {
        const ModelFrame& f = base.frames[k];
        j.Open('{');
        j.Key("name"), j.Text(Name(base, f.name));
        j.Key("parent"), j.Number(f.parent);
        j.Key("translation"), j.Vector(f.translation);
        j.Key("scale"), j.Vector(f.scale);
        j.Key("rotation"), j.Vector(f.rotation);
        j.Key("rotation_order"), j.Number(f.rotationOrder);
        j.Key("flags"), j.Number(f.flags);
        j.Key("world_matrix"), j.Numbers(&f.worldMatrix.m[0][0], 16);
        j.Key("positions");
        j.Open('[');
        for (int32_t i = 0; i < f.positionCount; ++i) j.Vector(base.positions[size_t(f.firstPosition + i)]);
        j.Close(']');
        j.Key("weights");
        j.Open('[');
        const bool weighted = !(f.vertexFlags & FRAME_VERTEX_NO_WEIGHTS) && f.maxBonesPerVertex > 0;
        for (int32_t i = 0; i < f.positionCount; ++i) {
            j.Open('[');
            for (int32_t b = 0; weighted && b < f.maxBonesPerVertex; ++b) {
                const BoneWeight& w = base.weights[size_t(f.firstWeight) + size_t(i) * size_t(f.maxBonesPerVertex) + size_t(b)];
                if (w.bone < 0) break;
                j.Pair(w.bone, w.weight);
            }
            j.Close(']');
        }
        j.Close(']');
        j.Key("normals");
        j.Open('[');
        for (int32_t i = 0; i < f.normalCount; ++i) j.Vector(base.normals[size_t(f.firstNormal + i)].normal);
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
}

void DumpMaterials(Json& j, const ModelBase& base) {
    j.Key("materials");
    j.Open('[');
    for (const ModelMaterial& m : base.materials) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, m.name));
        j.Key("diffuse"), j.Numbers(&m.diffuse.r, 4);
        j.Key("blend_mode"), j.Number(m.blendMode);
        j.Key("blend_param"), j.Number(m.blendParam);
        j.Key("diffuse_textures");
        j.Open('[');
        for (int32_t i = 0; i < std::min(m.diffuseLayerCount, kMaterialLayerSlots); ++i)
            j.Number(m.diffuseLayers[size_t(i)].texture);
        j.Close(']');
        j.Key("normal_map_count"), j.Number(m.normalLayerCount);
        j.Key("toon_type"), j.Number(m.toonType);
        j.Close('}');
    }
    j.Close(']');
    j.Key("textures");
    j.Open('[');
    for (const ModelTexture& t : base.textures) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, t.name));
        j.Key("color_path");
        if (t.colorPath.Present()) j.Text(Name(base, t.colorPath));
        else j.Null();
        j.Key("width"), j.Number(t.width);
        j.Key("height"), j.Number(t.height);
        j.Key("builtin"), j.Bool(t.builtin);
        j.Close('}');
    }
    j.Close(']');
    if (size_t(base.textureCount) != base.textures.size()) {
        j.Key("texture_count"), j.Count(uint64_t(base.textureCount));
        j.Key("texture_cycle_start"), j.Number(base.textureCycleStart);
    }
    j.Key("lights");
    j.Open('[');
    for (const ModelLight& l : base.lights) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, l.name));
        j.Close('}');
    }
    j.Close(']');
}

void DumpMeshes(Json& j, const ModelBase& base) {
    j.Key("meshes");
    j.Open('[');
    for (size_t k = 0; k < base.meshes.size(); ++k) {
        const ModelMesh& m = base.meshes[k];
        j.Open('{');
        j.Key("frame"), j.Number(m.frame);
        j.Key("material"), j.Number(m.material);
        j.Key("vertex_count"), j.Number(m.vertexCount);
        j.Key("face_count"), j.Number(m.faceCount);
        j.Key("semi_transparent"), j.Bool(m.semiTransparent);
        j.Key("vertices");
        j.Open('[');
        for (int32_t i = 0; i < m.vertexCount; ++i) {
            const MeshVertex& v = base.meshVertices[size_t(m.firstVertex + i)];
            const ModelFrame& f = base.frames[size_t(m.frame)];
            j.Open('{');
            j.Key("position"), j.Vector(base.positions[size_t(f.firstPosition) + v.positionIndex]);
            j.Key("normal"), j.Vector(base.normals[size_t(f.firstNormal) + v.normalIndex].normal);
            j.Key("diffuse"), j.Numbers(v.diffuse.data(), 4);
            j.Key("specular"), j.Numbers(v.specular.data(), 4);
            j.Key("toon_edge"), j.Number(v.toonEdge);
            j.Key("uv");
            j.Open('[');
            for (int32_t s = 0; s < m.uvSetCount; ++s) {
                const UvPair& uv = base.uvs[size_t(m.firstUv) + size_t(i) * size_t(m.uvSetCount) + size_t(s)];
                j.Pair(uv.u, uv.v);
            }
            j.Close(']');
            j.Close('}');
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
}

void DumpTriangleLists(Json& j, const ModelBase& base) {
    j.Key("triangle_lists");
    j.Open('[');
    for (size_t k = 0; k < base.triangleLists.size(); ++k) {
        const ModelTriangleList& l = base.triangleLists[k];
        j.Open('{');
        j.Key("mesh"), j.Number(l.mesh);
        j.Key("kind"), j.Number(l.kind);
        j.Key("vertex_kind"), j.Number(GetTriangleListVertexKindOf(base, int(k)));
        j.Key("vertex_count"), j.Number(l.vertexCount);
        j.Key("index_count"), j.Number(l.indexCount);
        j.Key("bones"), j.Numbers(base.listBones.data() + l.bones.start, size_t(l.bones.count));
        j.Key("vertex_numbers"), j.Numbers(base.vertexNumbers.data() + l.firstVertexNumber, size_t(l.vertexCount));
        j.Key("indices"), j.Numbers(base.indices.data() + l.firstIndex, size_t(l.indexCount));
        j.Key("outline_count"), j.Number(l.outlineCount);
        j.Close('}');
    }
    j.Close(']');
    j.Key("skin_bones");
    j.Open('[');
    for (const ModelSkinBone& b : base.skinBones) {
        j.Open('{');
        j.Key("frame"), j.Number(b.frame);
        j.Key("users");
        j.Open('[');
        for (int32_t i = 0; i < b.users.count; ++i) {
            const SkinBoneUser& u = base.skinBoneUsers[size_t(b.users.start + i)];
            j.Pair(u.frame, u.position);
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
}

void DumpAnimations(Json& j, const ModelBase& base) {
    j.Key("anim_sets");
    j.Open('[');
    for (const ModelAnimSet& set : base.animSets) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, set.name));
        j.Key("total_time"), j.Number(set.totalTime);
        j.Key("additive"), j.Bool(set.additive);
        j.Key("anims");
        j.Open('[');
        for (int32_t a = 0; a < set.animCount; ++a) {
            const ModelAnim& anim = base.anims[size_t(set.firstAnim + a)];
            j.Open('{');
            j.Key("frame"), j.Number(anim.frame);
            j.Key("key_sets");
            j.Open('[');
            for (int32_t n = 0; n < anim.keySetCount; ++n) {
                const ModelKeySet& k = base.keySets[size_t(anim.firstKeySet + n)];
                j.Open('{');
                j.Key("key_type"), j.Number(k.keyType);
                j.Key("data_type"), j.Number(k.dataType);
                if (!k.StoresKeys()) {
                    // Nothing is stored per key: the count may be in the
                    // billions, so the times stay a rule.
                    j.Key("key_count"), j.Count(k.keyCount);
                    j.Key("start"), j.Number(k.startTime);
                    j.Key("step"), j.Number(k.timeStep);
                    j.Close('}');
                    continue;
                }
                j.Key("times");
                j.Open('[');
                for (uint32_t i = 0; i < k.keyCount; ++i)
                    j.Number(k.uniformTimes ? k.startTime + float(i) * k.timeStep : base.keyData[size_t(k.firstTime) + i]);
                j.Close(']');
                j.Key("values");
                j.Open('[');
                for (uint32_t i = 0; k.valuesPerKey > 0 && i < k.keyCount; ++i)
                    j.Numbers(base.keyData.data() + k.firstValue + size_t(i) * size_t(k.valuesPerKey),
                              size_t(k.valuesPerKey));
                j.Close(']');
                j.Close('}');
            }
            j.Close(']');
            j.Close('}');
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
}

void DumpShapesAndPhysics(Json& j, const ModelBase& base) {
    j.Key("shapes");
    j.Open('[');
    for (const ModelShape& shape : base.shapes) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, shape.name));
        j.Key("frame"), j.Number(shape.frame);
        j.Key("meshes");
        j.Open('[');
        for (int32_t i = 0; i < shape.meshCount; ++i) {
            const ModelShapeMesh& m = base.shapeMeshes[size_t(shape.firstMesh + i)];
            j.Open('{');
            j.Key("mesh"), j.Number(m.mesh);
            j.Key("vertex_count"), j.Count(m.vertexCount);
            j.Close('}');
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
    j.Key("physics");
    j.Open('{');
    j.Key("rigid_bodies");
    j.Open('[');
    for (const ModelRigidBody& body : base.rigidBodies) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, body.name));
        j.Key("frame"), j.Number(body.frame);
        j.Close('}');
    }
    j.Close(']');
    j.Key("joints");
    j.Open('[');
    for (const ModelJoint& joint : base.joints) {
        j.Open('{');
        j.Key("name"), j.Text(Name(base, joint.name));
        j.Key("bodies"), j.Pair(joint.body1, joint.body2);
        j.Close('}');
    }
    j.Close(']');
    j.Close('}');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mv1dump FILE\n");
        return 2;
    }
    ModelHandle model = LoadModelFile(argv[1]);
    if (model < 0) return 1;   // the kit has said why, once
    const ModelBase& base = *GetModelBase(GetModelBaseOfModel(model));
    {
        Json j(stdout);
        j.Open('{');
        DumpFrames(j, base);
        DumpMaterials(j, base);
        DumpMeshes(j, base);
        DumpTriangleLists(j, base);
        DumpAnimations(j, base);
        DumpShapesAndPhysics(j, base);
        j.Close('}');
    }
    std::fputc('\n', stdout);
    ReleaseModel(model);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "mv1dump: the output cannot be written\n");
        return 1;
    }
    return 0;
}
