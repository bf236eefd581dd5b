// scene_3d.h - the duel as the player sees it, for the 3D screen tests and
// the 3D benchmark: the arena, the boss and the player with an animation
// attached, drawn list by list through the game's shaders after a shadow
// pass, as the game's battle frame draws them.
//
// The models are the game's content (build/data/model) when it has been
// generated; otherwise small stand-ins made here with the MV1 writer: a
// stone arena with a normal-mapped wall, and two jointed figures skinned to
// the mixamo skeleton's names (the boss on the GPU with 4 and 8 bones a
// vertex, the player on the processor), each with an animation file.
#pragma once

#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit.h"
#include "mv1_writer.h"

namespace scene3d {

// ---- Stand-in content ---------------------------------------------------------------------

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Geometry of one mesh as the writer wants it: positions with their skin
// weights, normals, and mesh vertices naming one of each plus a UV pair.
struct MeshGeometry {
    std::vector<Vec3f> positions;
    std::vector<std::vector<std::pair<int, float>>> weights;   // per position: (used skin bone, weight)
    std::vector<Vec3f> normals;
    std::vector<Vec3f> tangents, binormals;   // per normal, for normal maps
    std::vector<StreamVertex> vertices;
    std::vector<uint32_t> indices;

    // A quad of four corners (in order round it) facing `normal`; tangent
    // and binormal point along its u and v.
    void Quad(const Vec3f (&corner)[4], Vec3f normal, const std::vector<std::pair<int, float>> (&weight)[4],
              const std::array<float, 2> (&uv)[4], Vec3f tangent = {}, Vec3f binormal = {}) {
        uint32_t n = uint32_t(normals.size());
        normals.push_back(normal);
        tangents.push_back(tangent);
        binormals.push_back(binormal);
        uint32_t first = uint32_t(vertices.size());
        for (int i = 0; i < 4; ++i) {
            StreamVertex v;
            v.position = uint32_t(positions.size());
            v.normal = n;
            v.uvs = {uv[i]};
            positions.push_back(corner[i]);
            weights.push_back(weight[i]);
            vertices.push_back(v);
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }

    // A box from lo to hi, its lower four corners weighted `below`, its upper
    // four `above`.
    void Box(Vec3f lo, Vec3f hi, const std::vector<std::pair<int, float>>& below,
             const std::vector<std::pair<int, float>>& above) {
        auto corner = [&](int i) { return Vec3f{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
        auto weight = [&](int i) { return i & 2 ? above : below; };
        static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        static const Vec3f kNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; ++f) {
            const int* c = kFaces[f];
            Quad({corner(c[0]), corner(c[1]), corner(c[2]), corner(c[3])}, kNormals[f],
                 {weight(c[0]), weight(c[1]), weight(c[2]), weight(c[3])}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        }
    }
};

// A frame's vertex data: float positions with their weights (when any),
// float normals, with tangents and binormals when asked.
inline std::vector<uint8_t> EncodeVertexData(const MeshGeometry& g, int maxBones, bool withTangents) {
    ByteWriter w;
    for (const Vec3f& p : g.positions) w.F32(p.x).F32(p.y).F32(p.z);
    if (maxBones > 0)
        for (const auto& pairs : g.weights) {
            for (const auto& [bone, weight] : pairs) w.U8(uint32_t(bone)).U8(uint32_t(std::lround(weight * 255.0f)));
            if (int(pairs.size()) < maxBones) w.U8(0xFF);
        }
    for (size_t i = 0; i < g.normals.size(); ++i)
        for (const Vec3f& v : {g.normals[i], g.tangents[i], g.binormals[i]}) {
            w.F32(v.x).F32(v.y).F32(v.z);
            if (!withTangents) break;
        }
    return w.bytes;
}

// Puts a mesh of geometry g on frame `frame` with one list of `kind`.
inline void AddMesh(Mv1Builder& b, int frame, int material, const MeshGeometry& g, uint16_t kind,
                    const std::vector<uint16_t>& bones = {}) {
    MeshSpec mesh;
    mesh.frame = frame;
    mesh.material = material;
    mesh.flags = 0x3 | 0xC;   // 32-bit position and normal indices: one frame holds every mesh's data
    mesh.uvSetCount = 1;
    mesh.vertexCount = int32_t(g.vertices.size());
    mesh.stream = EncodeMeshStream(mesh.flags, 1, g.vertices);
    b.meshes.push_back(mesh);
    ListSpec list;
    list.mesh = int(b.meshes.size()) - 1;
    list.kind = kind;
    list.bones = bones;
    list.maxBonesPerVertex = kind == 3 ? 2 : 0;
    for (uint32_t i = 0; i < g.vertices.size(); ++i) list.vertexNumbers.push_back(i);
    list.indices = g.indices;
    b.lists.push_back(list);
}

// Offsets every mesh vertex of g into a frame that holds several meshes.
inline MeshGeometry Rebased(MeshGeometry g, uint32_t positions, uint32_t normals) {
    for (StreamVertex& v : g.vertices) {
        v.position += positions;
        v.normal += normals;
    }
    return g;
}

// Joins the meshes' data into one frame's arrays and adds the meshes.
inline void AddFrameMeshes(Mv1Builder& b, int frame, const std::vector<MeshGeometry>& meshes,
                           const std::vector<int>& materials, const std::vector<uint16_t>& kinds,
                           const std::vector<uint16_t>& bones, int maxBones) {
    MeshGeometry all;
    for (size_t m = 0; m < meshes.size(); ++m) {
        MeshGeometry g = Rebased(meshes[m], uint32_t(all.positions.size()), uint32_t(all.normals.size()));
        AddMesh(b, frame, materials[m], g, kinds[m], kinds[m] == 1 || kinds[m] == 2 ? bones : std::vector<uint16_t>{});
        all.positions.insert(all.positions.end(), meshes[m].positions.begin(), meshes[m].positions.end());
        all.weights.insert(all.weights.end(), meshes[m].weights.begin(), meshes[m].weights.end());
        all.normals.insert(all.normals.end(), meshes[m].normals.begin(), meshes[m].normals.end());
        all.tangents.insert(all.tangents.end(), meshes[m].tangents.begin(), meshes[m].tangents.end());
        all.binormals.insert(all.binormals.end(), meshes[m].binormals.begin(), meshes[m].binormals.end());
    }
    bool withTangents = false;
    for (const Vec3f& t : all.tangents) withTangents |= t.x != 0 || t.y != 0 || t.z != 0;
    FrameSpec& f = b.frames[size_t(frame)];
    f.vertexFlags = uint16_t(0x3 | (maxBones ? 0 : 0x8) | (withTangents ? 0x40 : 0));
    f.maxBonesPerVertex = uint16_t(maxBones);
    f.positionCount = int32_t(all.positions.size());
    f.normalCount = int32_t(all.normals.size());
    f.vertexData = EncodeVertexData(all, maxBones, withTangents);
}

// One frame named name as b's only frame; skinned, it is also skin bone 0's
// frame, used by its own meshes. The weights that bind a vertex to it:
// none for a rigid list, all on bone 0 for a skinned one.
inline std::vector<std::pair<int, float>> AddOneBoneFrame(Mv1Builder& b, const char* name, bool skinned) {
    FrameSpec frame;
    frame.name = name;
    b.frames.push_back(frame);
    if (!skinned) return {};
    SkinBoneSpec bone;
    bone.frame = 0;
    bone.users = {{0, 0}};
    b.skinBones.push_back(bone);
    b.frames[0].usedSkinBones = {0};
    return {{0, 1.0f}};
}

struct Joint {
    const char* name;
    int parent;
    Vec3f at;   // in the parent's space
};

// The mixamo names the game looks bones up by, a figure about 182 units tall
// standing on y = 0 and facing -z (its left on +x).
inline const std::vector<Joint>& Skeleton() {
    static const std::vector<Joint> joints = {
        {"Root", -1, {0, 0, 0}},
        {"mixamorig:Hips", 0, {0, 95, 0}},
        {"mixamorig:Spine", 1, {0, 12, 0}},
        {"mixamorig:Head", 2, {0, 50, 0}},
        {"mixamorig:LeftArm", 2, {22, 42, 0}},
        {"mixamorig:LeftForeArm", 4, {0, -30, 0}},
        {"mixamorig:LeftHand", 5, {0, -28, 0}},
        {"mixamorig:RightArm", 2, {-22, 42, 0}},
        {"mixamorig:RightForeArm", 7, {0, -30, 0}},
        {"mixamorig:RightHand", 8, {0, -28, 0}},
        {"mixamorig:LeftUpLeg", 1, {10, -5, 0}},
        {"mixamorig:LeftLeg", 10, {0, -45, 0}},
        {"mixamorig:LeftFoot", 11, {0, -42, 0}},
        {"mixamorig:RightUpLeg", 1, {-10, -5, 0}},
        {"mixamorig:RightLeg", 13, {0, -45, 0}},
        {"mixamorig:RightFoot", 14, {0, -42, 0}},
    };
    return joints;
}

inline Vec3f RestOrigin(int joint) {
    Vec3f p{0, 0, 0};
    for (int j = joint; j >= 0; j = Skeleton()[size_t(j)].parent) {
        p.x += Skeleton()[size_t(j)].at.x;
        p.y += Skeleton()[size_t(j)].at.y;
        p.z += Skeleton()[size_t(j)].at.z;
    }
    return p;
}

inline void AddSkeletonFrames(Mv1Builder& b) {
    for (const Joint& j : Skeleton()) {
        FrameSpec f;
        f.name = j.name;
        f.parent = j.parent;
        f.translation = j.at;
        b.frames.push_back(f);
    }
}

// One skin bone per joint of the skeleton, each undoing its joint's rest
// origin, all used by the root frame's meshes in joint order (bone k is
// palette entry k). Returns how many there are.
inline int AddSkinBones(Mv1Builder& b) {
    const int bones = int(Skeleton().size()) - 1;
    for (int k = 0; k < bones; ++k) {
        SkinBoneSpec bone;
        bone.frame = k + 1;
        Vec3f o = RestOrigin(k + 1);
        bone.offsetMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, -o.x, -o.y, -o.z};
        bone.identity = 0;
        bone.users = {{0, k}};
        b.skinBones.push_back(bone);
        b.frames[0].usedSkinBones.push_back(k);
    }
    return bones;
}

// The figure: every body part a box on its bone (skin bone k is joint k + 1);
// the torso bends between hips and spine. bodyKind and headKind are the
// list kinds of the body and head meshes.
inline std::vector<uint8_t> MakeFigure(const std::array<float, 4>& bodyColor, uint16_t bodyKind, uint16_t headKind) {
    Mv1Builder b;
    AddSkeletonFrames(b);
    const int bones = AddSkinBones(b);
    auto on = [](int joint) { return std::vector<std::pair<int, float>>{{joint - 1, 1.0f}}; };
    auto box = [](MeshGeometry& g, Vec3f centre, Vec3f size, const std::vector<std::pair<int, float>>& below,
                  const std::vector<std::pair<int, float>>& above) {
        g.Box({centre.x - size.x / 2, centre.y - size.y / 2, centre.z - size.z / 2},
              {centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2}, below, above);
    };
    MeshGeometry body, head;
    box(body, {0, 95, 0}, {34, 18, 20}, on(1), on(1));
    box(body, {0, 128, 0}, {42, 46, 24}, {{0, 0.5f}, {1, 0.5f}}, on(2));
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const int arm = side == 0 ? 4 : 7, leg = side == 0 ? 10 : 13;
        box(body, {22 * s, 134, 0}, {11, 30, 11}, on(arm), on(arm));
        box(body, {22 * s, 106, 0}, {10, 28, 10}, on(arm + 1), on(arm + 1));
        box(body, {22 * s, 86, 0}, {9, 10, 9}, on(arm + 2), on(arm + 2));
        box(body, {10 * s, 67, 0}, {15, 45, 15}, on(leg), on(leg));
        box(body, {10 * s, 25, 0}, {13, 42, 13}, on(leg + 1), on(leg + 1));
        box(body, {10 * s, 3, -5}, {13, 6, 22}, on(leg + 2), on(leg + 2));
    }
    box(head, {0, 170, 0}, {22, 26, 24}, on(3), on(3));
    std::vector<uint16_t> palette;
    for (int k = 0; k < bones; ++k) palette.push_back(uint16_t(k));
    AddFrameMeshes(b, 0, {body, head}, {0, 1}, {bodyKind, headKind}, palette, 2);

    MaterialSpec cloth;
    cloth.name = "Body";
    cloth.diffuse = bodyColor;
    cloth.specular = {0.4f, 0.4f, 0.4f, 1};
    cloth.power = 16;
    MaterialSpec skin;
    skin.name = "Skin";
    skin.diffuse = {0.86f, 0.70f, 0.56f, 1};
    skin.specular = {0.2f, 0.2f, 0.2f, 1};
    skin.power = 8;
    b.materials = {cloth, skin};
    return b.File();
}

// An idle sway: the arms swing and the spine leans, over 60 time units.
inline std::vector<uint8_t> MakeIdleAnimation() {
    Mv1Builder b;
    AddSkeletonFrames(b);
    AnimSetSpec set;
    set.name = "Idle";
    set.totalTime = 60;
    auto rotate = [&](int frame, Vec3f a, Vec3f c) {
        AnimSpec anim;
        anim.frame = frame;
        KeySetSpec rotation;
        rotation.keyType = 1;
        rotation.dataType = 0;
        rotation.times = {0, 30, 60};
        rotation.values = {a.x, a.y, a.z, c.x, c.y, c.z, a.x, a.y, a.z};
        KeySetSpec translation;
        translation.keyType = 1;
        translation.dataType = 10;
        translation.times = {0};
        translation.values = {Skeleton()[size_t(frame)].at.x, Skeleton()[size_t(frame)].at.y,
                              Skeleton()[size_t(frame)].at.z};
        anim.keySets = {rotation, translation};
        set.anims.push_back(anim);
    };
    rotate(2, {0.05f, 0, 0}, {0.12f, 0, 0.05f});     // spine
    rotate(4, {0.5f, 0, 0.35f}, {-0.3f, 0, 0.3f});   // left arm forward, then back
    rotate(7, {-0.3f, 0, -0.35f}, {0.5f, 0, -0.3f});
    rotate(5, {-0.6f, 0, 0}, {-0.3f, 0, 0});         // forearms bent
    rotate(8, {-0.3f, 0, 0}, {-0.6f, 0, 0});
    rotate(10, {-0.15f, 0, 0}, {0.1f, 0, 0});
    rotate(13, {0.1f, 0, 0}, {-0.15f, 0, 0});
    b.animSets = {set};
    return b.File();
}

// The arena: a stone floor (its top at y = 20, so at world y 0 once placed
// at y -10 with scale 0.5) of radius 460 inside a normal-mapped wall.
inline std::vector<uint8_t> MakeArena() {
    Mv1Builder b;
    FrameSpec frame;
    frame.name = "Stage";
    b.frames.push_back(frame);
    const int segments = 48;
    const float floorY = 20, inner = 460, outer = 480, top = 70, pi = 3.14159265f;
    MeshGeometry floor, wall;
    auto point = [&](float radius, int i, float y) {
        float a = 2 * pi * float(i) / float(segments);
        return Vec3f{radius * std::cos(a), y, radius * std::sin(a)};
    };
    auto planar = [](Vec3f p) { return std::array<float, 2>{p.x / 80.0f, p.z / 80.0f}; };
    const std::vector<std::pair<int, float>> none;
    for (int i = 0; i < segments; ++i) {
        // The floor in rings, so its texture coordinates stay small.
        for (int r = 0; r < 4; ++r) {
            float r0 = inner * float(r) / 4, r1 = inner * float(r + 1) / 4;
            Vec3f c[4] = {point(r0, i, floorY), point(r0, i + 1, floorY), point(r1, i + 1, floorY), point(r1, i, floorY)};
            floor.Quad(c, {0, 1, 0}, {none, none, none, none}, {planar(c[0]), planar(c[1]), planar(c[2]), planar(c[3])},
                       {1, 0, 0}, {0, 0, 1});
        }
        float u0 = float(i) * 2, u1 = float(i + 1) * 2;
        Vec3f in[4] = {point(inner, i, floorY), point(inner, i + 1, floorY), point(inner, i + 1, top), point(inner, i, top)};
        float a = 2 * pi * (float(i) + 0.5f) / float(segments);
        Vec3f along{-std::sin(a), 0, std::cos(a)}, outward{std::cos(a), 0, std::sin(a)};
        wall.Quad(in, {-outward.x, 0, -outward.z}, {none, none, none, none}, {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}},
                  along, {0, -1, 0});
        Vec3f rim[4] = {point(inner, i, top), point(inner, i + 1, top), point(outer, i + 1, top), point(outer, i, top)};
        wall.Quad(rim, {0, 1, 0}, {none, none, none, none}, {{u0, 0}, {u1, 0}, {u1, 0.2f}, {u0, 0.2f}}, along,
                  outward);
    }
    AddFrameMeshes(b, 0, {floor, wall}, {0, 1}, {0, 0}, {}, 0);

    TextureSpec stone;
    stone.name = "Stone";
    stone.colorPath = "Stone.png";
    TextureSpec wallColor;
    wallColor.name = "Wall";
    wallColor.colorPath = "Wall.png";
    TextureSpec wallBumps;
    wallBumps.name = "WallNormal";
    wallBumps.colorPath = "WallNormal.png";
    b.textures = {stone, wallColor, wallBumps};
    MaterialSpec floorMaterial;
    floorMaterial.name = "Floor";
    floorMaterial.layerCounts[0] = 1;
    floorMaterial.layers[0][0].texture = 0;
    floorMaterial.specular = {0.15f, 0.15f, 0.15f, 1};
    floorMaterial.power = 12;
    MaterialSpec wallMaterial;
    wallMaterial.name = "Wall";
    wallMaterial.layerCounts[0] = 1;
    wallMaterial.layers[0][0].texture = 1;
    wallMaterial.layerCounts[2] = 1;   // normal map
    wallMaterial.layers[2][0].texture = 2;
    wallMaterial.specular = {0.3f, 0.3f, 0.3f, 1};
    wallMaterial.power = 20;
    b.materials = {floorMaterial, wallMaterial};
    return b.File();
}

// Sandstone tiles with dark joints; plastered blocks; their bumps.
inline bool WriteArenaTextures(const std::string& folder) {
    const int n = 64;
    std::vector<unsigned char> stone(size_t(n) * n * 4), wall(stone.size()), bumps(stone.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            size_t i = size_t(y * n + x) * 4;
            bool joint = x % 32 < 2 || y % 32 < 2;
            int grain = ((x * 7 + y * 13) % 11) * 2 + ((x / 32 + y / 32) % 2) * 12;
            unsigned char s[4] = {(unsigned char)(joint ? 70 : 176 + grain), (unsigned char)(joint ? 60 : 156 + grain),
                                  (unsigned char)(joint ? 52 : 122 + grain), 255};
            std::copy(s, s + 4, &stone[i]);
            bool seam = y % 16 < 2 || (x + (y / 16) * 16) % 32 < 2;
            unsigned char w[4] = {(unsigned char)(seam ? 90 : 150 + grain), (unsigned char)(seam ? 84 : 140 + grain),
                                  (unsigned char)(seam ? 80 : 132 + grain), 255};
            std::copy(w, w + 4, &wall[i]);
            // Seams slope inwards: along u at the vertical seams, along v at the rows.
            float du = (x + (y / 16) * 16) % 32 == 0 ? -0.7f : (x + (y / 16) * 16) % 32 == 1 ? 0.7f : 0.0f;
            float dv = y % 16 == 0 ? -0.7f : y % 16 == 1 ? 0.7f : 0.0f;
            float len = std::sqrt(du * du + dv * dv + 1.0f);
            unsigned char nb[4] = {(unsigned char)(128 + 127 * du / len), (unsigned char)(128 + 127 * dv / len),
                                   (unsigned char)(128 + 127 / len), 255};
            std::copy(nb, nb + 4, &bumps[i]);
        }
    return WritePng(folder + "/Stone.png", n, n, stone) && WritePng(folder + "/Wall.png", n, n, wall) &&
           WritePng(folder + "/WallNormal.png", n, n, bumps);
}

// A lock-on marker: a bright ring with a dot, clear elsewhere.
inline bool WriteMarker(const std::string& path) {
    const int n = 32;
    std::vector<unsigned char> rgba(size_t(n) * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = float(x) + 0.5f - n / 2.0f, dy = float(y) + 0.5f - n / 2.0f, r = std::sqrt(dx * dx + dy * dy);
            if ((r > 11 && r < 15) || r < 4) {
                unsigned char* p = &rgba[size_t(y * n + x) * 4];
                p[0] = 255, p[1] = 220, p[2] = 40, p[3] = 255;
            }
        }
    return WritePng(path, n, n, rgba);
}

// ---- The scene -----------------------------------------------------------------------------

struct Paths {
    std::string arena, boss, bossIdle, player, playerIdle, marker;
};

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The stand-ins, written into `scratch`.
inline Paths MakeStandIns(const std::string& scratch) {
    std::filesystem::create_directories(scratch);
    Paths p{scratch + "/Arena.mv1",  scratch + "/Boss.mv1",         scratch + "/Boss_Idle.mv1",
            scratch + "/Player.mv1", scratch + "/Player_Idle.mv1", scratch + "/TargetMarker.png"};
    WriteArenaTextures(scratch);
    WriteFile(p.arena, MakeArena());
    WriteFile(p.boss, MakeFigure({0.62f, 0.16f, 0.12f, 1}, 1, 2));     // GPU skinning, 4 and 8 bones
    WriteFile(p.player, MakeFigure({0.24f, 0.45f, 0.86f, 1}, 3, 1));   // skinned on the processor
    WriteFile(p.bossIdle, MakeIdleAnimation());
    WriteFile(p.playerIdle, MakeIdleAnimation());
    WriteMarker(p.marker);
    return p;
}

// The game's content when it is all there, else the stand-ins.
inline Paths FindOrMakeContent(const std::string& scratch, bool* fromContent = nullptr) {
    Paths game{"data/model/Stage/Stage.mv1",
               "data/model/Boss/Boss.mv1",
               "data/model/Boss/Animation/Boss_Idle.mv1",
               "data/model/Player/Player.mv1",
               "data/model/Player/Animation/Player_Idle.mv1",
               "data/image/TargetMarker.png"};
    bool found = Exists(game.arena) && Exists(game.boss) && Exists(game.bossIdle) && Exists(game.player) &&
                 Exists(game.playerIdle) && Exists(game.marker);
    if (fromContent) *fromContent = found;
    return found ? game : MakeStandIns(scratch);
}

struct Scene {
    ModelHandle arena = -1, boss = -1, player = -1, bossIdle = -1, playerIdle = -1;
    std::array<ShaderHandle, 8> vertexShaders{};
    ShaderHandle pixelShader = -1;
    ShadowMapHandle shadowMap = -1;
    ImageHandle marker = -1;
};

// The game's shaders from `shaderFolder` ("data/Shader"), or none where the
// files are missing; placement, animations and the shadow map as the game
// sets them up.
inline Scene LoadScene(const Paths& paths, const std::string& shaderFolder) {
    Scene s;
    SetClipDistances(0.01f, 3000.0f);
    SetDirectionalLight(MakeVector(1, -1, -1));
    s.shadowMap = CreateShadowMap(1024, 1024);
    SetShadowMapArea(s.shadowMap, MakeVector(-100, -100, -100), MakeVector(100, 30, 100));
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
    for (int k = 0; k < 8; ++k)
        s.vertexShaders[size_t(k)] =
            LoadVertexShaderFile((shaderFolder + "/vs_model_" + std::to_string(k) + ".vso").c_str());
    s.pixelShader = LoadPixelShaderFile((shaderFolder + "/ps_model.pso").c_str());
    s.marker = LoadImageFile(paths.marker.c_str(), 0);

    s.arena = LoadModelFile(paths.arena.c_str());
    SetModelPosition(s.arena, MakeVector(0, -10, 0));
    SetModelScale(s.arena, MakeVector(0.5f, 0.5f, 0.5f));
    s.boss = LoadModelFile(paths.boss.c_str());
    SetModelPosition(s.boss, MakeVector(0, 0, 80));
    SetModelScale(s.boss, MakeVector(0.3f, 0.3f, 0.3f));
    s.player = LoadModelFile(paths.player.c_str());
    SetModelPosition(s.player, MakeVector(0, 0, -80));
    SetModelScale(s.player, MakeVector(0.1f, 0.1f, 0.1f));
    s.bossIdle = LoadModelFile(paths.bossIdle.c_str());
    s.playerIdle = LoadModelFile(paths.playerIdle.c_str());
    int bossSlot = AttachModelAnimation(s.boss, 0, s.bossIdle, TRUE);
    int playerSlot = AttachModelAnimation(s.player, 0, s.playerIdle, TRUE);
    SetAnimationTime(s.boss, bossSlot, 20.0f);
    SetAnimationTime(s.player, playerSlot, 40.0f);
    return s;
}

inline void ReleaseScene(Scene& s) {
    for (ModelHandle m : {s.arena, s.boss, s.player, s.bossIdle, s.playerIdle}) ReleaseModel(m);
    ReleaseShadowMap(s.shadowMap);
    ReleaseImage(s.marker);
    s = Scene{};
}

// The game's model drawing: mesh by mesh with the user shaders on, each list
// with the vertex shader of its kind.
inline void DrawShaded(const Scene& s, ModelHandle model) {
    for (int m = 0; m < GetModelMeshCount(model); ++m) {
        EnableModelUserShaders(TRUE);
        for (int j = 0; j < GetMeshTriangleListCount(model, m); ++j) {
            int list = GetMeshTriangleList(model, m, j);
            int kind = GetTriangleListVertexKind(model, list);
            BindVertexShader(kind >= 0 && kind < 8 ? s.vertexShaders[size_t(kind)] : -1);
            BindPixelShader(s.pixelShader);
            DrawModelTriangleList(model, list);
        }
        EnableModelUserShaders(FALSE);
    }
}

// The title camera.
inline const KitVector kCameraPosition{0, 20, -105};
inline const KitVector kCameraTarget{0, 15, -30};

inline void DrawShadowPass(const Scene& s) {
    BeginShadowMapPass(s.shadowMap);
    DrawShaded(s, s.arena);
    DrawShaded(s, s.player);
    DrawShaded(s, s.boss);
    EndShadowMapPass();
}

// The main pass of a battle frame, with the arena drawn while the shadow
// map is bound so that the figures' shadows fall on its floor; with
// gameOrder, as the game's scene drawing orders it instead: the arena first,
// before the map is bound, so that only the figures receive shadows. extras
// adds the lock-on marker, the arena's edge and a debug capsule.
inline void DrawMainPass(const Scene& s, bool extras, bool gameOrder = false) {
    SetCameraLookAt(kCameraPosition, kCameraTarget);
    if (gameOrder) DrawShaded(s, s.arena);
    BindShadowMap(0, s.shadowMap);
    if (!gameOrder) DrawShaded(s, s.arena);
    DrawShaded(s, s.boss);
    DrawShaded(s, s.player);
    if (extras) DrawImageBillboard(MakeVector(0, 30, 80), s.marker, TRUE);
    BindShadowMap(0, -1);
    if (extras) {
        const PackedColor edge = PackColor(128, 24, 24);
        DrawSphere(MakeVector(0, 0, 0), 210, 32, edge, edge, 0);
        const PackedColor white = PackColor(255, 255, 255);
        DrawCapsule(MakeVector(-20, 3.5f, -60), MakeVector(-20, 10.5f, -70), 7, 30, white, white, 0);
    }
}

inline void DrawFrame(const Scene& s, bool extras, bool gameOrder = false) {
    DrawShadowPass(s);
    DrawMainPass(s, extras, gameOrder);
}

}  // namespace scene3d
