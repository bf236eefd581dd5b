// mesh_builder.h - procedural geometry for the game's models, and its layout
// as MV1 frames, meshes, triangle lists and skin bones.
//
// Geometry is gathered per material in model space. Each primitive may be
// skinned: its vertices get weights from the bones it names, by closeness to
// each bone's segment (its joint to its child's joint), so a limb bends
// smoothly where two bones meet. Skinned geometry hangs from one mesh frame
// at the model's origin with no transform, so its positions are model space
// and each skin bone's offset matrix is the inverse of the bone's rest
// placement; a vertex in any pose is then sum of weight x (p * offset * bone).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "content_math.h"
#include "mv1_writer.h"
#include "skeleton.h"

namespace content {

struct GeoVertex {
    V3 pos, normal;
    float u = 0, v = 0;
    std::vector<std::pair<int, float>> weights;   // skeleton bone index, weight
};

struct GeoPart {
    std::vector<GeoVertex> vertices;
    std::vector<uint32_t> indices;   // three per triangle, clockwise seen from outside
};

// Which bones move a primitive: one bone rigidly, or the closest of several
// (up to four per vertex) with weights falling off with distance.
struct Skin {
    std::vector<int> bones;
    float falloff = 1.0f;   // larger: wider blends near joints
};

class Geometry {
public:
    explicit Geometry(int materials) : parts_(size_t(materials)) {}
    GeoPart& Part(int material) { return parts_.at(size_t(material)); }
    const std::vector<GeoPart>& Parts() const { return parts_; }

    // A surface of revolution around a -> b. profile: (distance along the
    // axis from a, radius), the first and last radius 0 to close the ends;
    // cross scales the radius along side (x) and along the other
    // perpendicular (y), making oval sections. uvTile repeats v along it.
    void Lathe(int material, V3 a, V3 b, const std::vector<std::pair<float, float>>& profile, int sides,
               V3 side = {1, 0, 0}, std::pair<float, float> cross = {1, 1}, float uvTile = 1);
    // A capsule of radius ra at a to rb at b (rounded ends).
    void Capsule(int material, V3 a, V3 b, float ra, float rb, int sides = 12, V3 side = {1, 0, 0},
                 std::pair<float, float> cross = {1, 1});
    // An ellipsoid around centre with radii along the placement's axes.
    void Ellipsoid(int material, const Xform& at, V3 radii, int sides = 14, int rings = 9);
    // A box along at's axes; its top face (+Y) may be scaled (taper) to shape
    // armour plates and feet. Flat faces. uvScale: texture repeats per unit.
    void Box(int material, const Xform& at, V3 half, std::pair<float, float> topScale = {1, 1}, float uvScale = 0);
    // A cone from base centre (radius r) to the tip.
    void Cone(int material, V3 base, V3 tip, float r, int sides = 10, V3 side = {1, 0, 0});

    // Where each part ends now; SkinSince weights what was added after it.
    std::vector<size_t> Mark() const;
    void SkinSince(const std::vector<size_t>& mark, const Skeleton& s, const Skin& skin);
    // Texture coordinates from x and z (seen from above) for what was added
    // after mark, repeating every 1 / scale units: floors tile this way.
    void ProjectUvs(const std::vector<size_t>& mark, float scale);

private:
    std::vector<GeoPart> parts_;
    // Adds the triangle wound clockwise as seen from the side its vertex
    // normals face (the front face of a left-handed world).
    void AddTriangle(GeoPart& p, uint32_t a, uint32_t b, uint32_t c);
};

struct MaterialDesc {
    std::string name;
    std::array<float, 4> diffuse{1, 1, 1, 1};
    std::array<float, 4> specular{0.2f, 0.2f, 0.2f, 1};
    std::array<float, 4> emissive{0, 0, 0, 1};
    float ambient = 0.35f;    // ambient colour: the diffuse scaled by this
    float power = 10;
    int texture = -1;         // position in the model's textures, -1 for none
    MaterialDesc() = default;
    MaterialDesc(std::string n, std::array<float, 4> d, std::array<float, 4> s, std::array<float, 4> e, float a,
                 float p, int t = -1)
        : name(std::move(n)), diffuse(d), specular(s), emissive(e), ambient(a), power(p), texture(t) {}
};

// How a frame's data is spelled in the file.
struct Encoding {
    bool packedPositions = false;
    int normalKind = 3;
    bool wideWeights = false;
    bool packedUvs = false;         // UVs must lie in [0, 1]
};

// The bones as frames: each frame's rest translation and rotation (Euler
// angles, rotation order XYZ, and the same rotation as its quaternion).
void AddSkeletonFrames(Mv1Builder& b, const Skeleton& s);
// A mesh frame named frameName at the origin holding the geometry, skinned
// to the skeleton's frames (which must be b's first frames); one mesh and one
// 4-bone triangle list per material with geometry.
void AddSkinnedGeometry(Mv1Builder& b, const Skeleton& s, const Geometry& g, const std::vector<MaterialDesc>& materials,
                        const std::string& frameName, const Encoding& enc);
// A rigid mesh frame at the origin (no skin).
void AddRigidGeometry(Mv1Builder& b, const Geometry& g, const std::vector<MaterialDesc>& materials,
                      const std::string& frameName, const Encoding& enc);
// The materials as records (after any already in b).
void AddMaterials(Mv1Builder& b, const std::vector<MaterialDesc>& materials);
// A texture record for an image file beside the model.
void AddTexture(Mv1Builder& b, const std::string& name, const std::string& file);

// The total of triangles of a geometry.
size_t TriangleCount(const Geometry& g);

}  // namespace content
