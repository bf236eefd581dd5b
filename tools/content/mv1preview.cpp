// mv1preview.cpp - a picture of a model as the MV1 reader read it.
//
// Usage: mv1preview MODEL.mv1 OUT.png [ANIMATION.mv1 TIME]
// Loads the file through the kit (LoadModelFile) and rasterises its triangle
// lists in software, flat-shaded in the materials' diffuse colours: the front
// view (looking at the model's front, -Z), the view from its left side and
// the view from above, each fitted to its third of a 1536 x 512 picture.
// Skinned vertices go through their skin bones' offset matrices and the
// bones' placements, so a wrong offset shows. Without an animation the
// frames stand in their rest pose; with one, the kit attaches the file's
// first animation set to the model and poses it at TIME, as the game does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "images.h"
#include "kit_math.h"
#include "kit_model.h"
#include "kit_model_pose.h"   // GetModelBaseOfModel
#include "model_services.h"

namespace {

struct Tri {
    KitVector p[3];
    FloatColor color;
};

// Each frame's model-space matrix in the rest pose.
std::vector<Matrix4> RestWorld(const ModelBase& base) {
    std::vector<Matrix4> world(base.frames.size());
    for (size_t i = 0; i < base.frames.size(); ++i) {
        Matrix4 local = MakeFrameRestMatrix(base.frames[i], nullptr);
        int p = base.frames[i].parent;
        world[i] = p < 0 ? local : MultiplyMatrix(local, world[size_t(p)]);
    }
    return world;
}

std::vector<Tri> Triangles(const ModelBase& base, const std::vector<Matrix4>& world) {
    std::vector<Tri> tris;
    for (const ModelTriangleList& list : base.triangleLists) {
        const ModelMesh& mesh = base.meshes[size_t(list.mesh)];
        const ModelFrame& frame = base.frames[size_t(mesh.frame)];
        FloatColor color = mesh.material >= 0 ? base.materials[size_t(mesh.material)].diffuse : FloatColor{1, 1, 1, 1};
        auto vertex = [&](uint32_t number) {
            const MeshVertex& mv = base.meshVertices[size_t(mesh.firstVertex) + number];
            KitVector p = base.positions[size_t(frame.firstPosition) + mv.positionIndex];
            if (list.kind == LIST_RIGID) return VectorTransform(p, world[size_t(mesh.frame)]);
            KitVector sum{0, 0, 0};
            for (int k = 0; k < frame.maxBonesPerVertex; ++k) {
                const BoneWeight& w =
                    base.weights[size_t(frame.firstWeight) + size_t(mv.positionIndex) * size_t(frame.maxBonesPerVertex) + size_t(k)];
                if (w.bone < 0) break;
                const ModelSkinBone& bone = base.skinBones[size_t(base.frameSkinBones[size_t(frame.usedSkinBones.start + w.bone)])];
                const Matrix4 offset = ExpandMatrix4x3(bone.offsetMatrix.data());
                KitVector q = VectorTransform(VectorTransform(p, offset), world[size_t(bone.frame)]);
                sum = VectorAdd(sum, VectorScale(q, w.weight));
            }
            return sum;
        };
        for (int i = 0; i + 2 < list.indexCount; i += 3) {
            Tri t;
            for (int k = 0; k < 3; ++k) {
                uint16_t index = base.indices[size_t(list.firstIndex + i + k)];
                t.p[k] = vertex(base.vertexNumbers[size_t(list.firstVertexNumber) + index]);
            }
            t.color = color;
            tris.push_back(t);
        }
    }
    return tris;
}

// Draws the triangles seen along view (right and up given) into the image
// area [x0, x0 + size) x [0, size).
void Render(content::Image& img, const std::vector<Tri>& tris, KitVector right, KitVector up, KitVector view, int x0,
            int size) {
    float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
    for (const Tri& t : tris)
        for (const KitVector& p : t.p) {
            minU = std::min(minU, VectorDot(p, right));
            maxU = std::max(maxU, VectorDot(p, right));
            minV = std::min(minV, VectorDot(p, up));
            maxV = std::max(maxV, VectorDot(p, up));
        }
    float extent = std::max(maxU - minU, maxV - minV) * 1.08f;
    float cu = (minU + maxU) / 2, cv = (minV + maxV) / 2;
    std::vector<float> depth(size_t(size) * size_t(size), 1e30f);
    const KitVector light = {0.4f, 0.8f, -0.45f};
    for (const Tri& t : tris) {
        KitVector n = VectorCross(VectorSub(t.p[1], t.p[0]), VectorSub(t.p[2], t.p[0]));
        float len = VectorLength(n);
        if (len <= 0) continue;
        n = VectorScale(n, 1 / len);
        // Both faces are lit alike, so a wrongly wound triangle still shows.
        float shade = 0.3f + 0.7f * std::fabs(VectorDot(n, VectorScale(light, 1 / VectorLength(light))));
        float sx[3], sy[3], sz[3];
        for (int k = 0; k < 3; ++k) {
            sx[k] = (VectorDot(t.p[k], right) - cu) / extent * float(size) + float(size) / 2;
            sy[k] = float(size) / 2 - (VectorDot(t.p[k], up) - cv) / extent * float(size);
            sz[k] = VectorDot(t.p[k], view);
        }
        int xa = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        int xb = std::min(size - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        int ya = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
        int yb = std::min(size - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (std::fabs(area) < 1e-9f) continue;
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                float px = float(x) + 0.5f, py = float(y) + 0.5f;
                float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
                float& d = depth[size_t(y) * size_t(size) + size_t(x)];
                if (z >= d) continue;
                d = z;
                img.Set(x0 + x, y, t.color.r * shade, t.color.g * shade, t.color.b * shade, 1);
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: mv1preview MODEL.mv1 OUT.png [MOVE TIME]\n");
        return 2;
    }
    ModelHandle model = LoadModelFile(argv[1]);
    if (model < 0) return 1;   // the kit has said why
    const ModelBase& base = *GetModelBase(GetModelBaseOfModel(model));
    std::vector<Matrix4> world = RestWorld(base);
    ModelHandle animation = -1;
    if (argc == 5) {
        animation = LoadModelFile(argv[3]);
        int attach = animation >= 0 ? AttachModelAnimation(model, 0, animation, TRUE) : -1;
        if (attach < 0) {
            std::fprintf(stderr, "mv1preview: %s: no animation to attach\n", KitMakePrintablePath(argv[3]).c_str());
            return 1;
        }
        SetAnimationTime(model, attach, std::strtof(argv[4], nullptr));
        for (size_t i = 0; i < world.size(); ++i) world[i] = GetFrameWorldMatrix(model, int(i));
    }
    std::vector<Tri> tris = Triangles(base, world);
    content::Image img(1536, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1536; ++x) img.Set(x, y, 0.13f, 0.13f, 0.25f, 1);
    // Front: the viewer stands at -Z looking along +Z, so the model's left
    // (+X) is on the picture's right.
    Render(img, tris, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 512);
    // Side: from the model's left (+X) looking along -X; its front (-Z) is on
    // the picture's left.
    Render(img, tris, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 512, 512);
    // Top: looking down, the model's front (-Z) at the bottom of the picture.
    Render(img, tris, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 1024, 512);
    int result = content::WritePng(argv[2], img);
    ReleaseModel(model);
    ReleaseModel(animation);
    if (result != 0) std::fprintf(stderr, "mv1preview: cannot write %s\n", KitMakePrintablePath(argv[2]).c_str());
    return result == 0 ? 0 : 1;
}
