// mesh_builder.cpp - primitives, skin weights and the MV1 layout of geometry.
#include "mesh_builder.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "mv1_vertex_encoding.h"

namespace content {

namespace {

Vec3f ToVec3f(V3 v) { return {v.x, v.y, v.z}; }

// Where a bone's segment ends: its first child's joint, or a short way
// along its own +Y for a bone without children.
V3 BoneTail(const Skeleton& s, int bone) {
    // Only bones listed after this one are searched, so a child is found only if it comes later in
    // the list; the first match wins, and a child with the name shown here is passed over.
    for (size_t k = size_t(bone) + 1; k < s.bones.size(); ++k)
        if (s.bones[k].parent == bone && s.bones[k].name != "mixamorig:Sword_joint") return s.bones[k].head;
    // With no child found, the tail is 12 units from the head along the bone's own +Y, turned by
    // its rest rotation.
    return s.bones[size_t(bone)].head + V3{0, 12, 0} * s.bones[size_t(bone)].restRot;
}

// Projects p onto a -> b, clamps the parameter to [0, 1] and measures to that point; a zero-length
// segment measures to a. Example: a = (0,0,0), b = (10,0,0), p = (15,3,0) gives t = 1.5, clamped
// to 1, so the distance is sqrt(25 + 9), about 5.83.
float SegmentDistance(V3 p, V3 a, V3 b) {
    V3 ab = b - a;
    float len2 = Dot(ab, ab);
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (a + ab * t));
}

}  // namespace

void Geometry::AddTriangle(GeoPart& p, uint32_t a, uint32_t b, uint32_t c) {
    const GeoVertex &va = p.vertices[a], &vb = p.vertices[b], &vc = p.vertices[c];
    V3 face = Cross(vb.pos - va.pos, vc.pos - va.pos);
    // A squared face area below 1e-12 means the cross product is shorter than 1e-6; such
    // triangles, like those touching a ring of radius 0, are dropped without adding indices.
    if (Dot(face, face) < 1e-12f) return;   // degenerate (a pole of a lathe)
    // Keeps the winding whose face normal points the same way as the summed vertex normals;
    // otherwise swapping b and c reverses it, so callers may pass corners in either order.
    if (Dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    p.indices.insert(p.indices.end(), {a, b, c});
}

void Geometry::Lathe(int material, V3 a, V3 b, const std::vector<std::pair<float, float>>& profile, int sides,
                     V3 side, std::pair<float, float> cross, float uvTile) {
    GeoPart& part = Part(material);
    V3 d = Normalized(b - a);
    // Removes side's component along the axis. If side is nearly parallel to the axis, a
    // perpendicular comes from X, or from Z when the axis is close to X. e2 then completes a frame
    // with d and e1.
    V3 e1 = side - d * Dot(side, d);
    if (Length(e1) < 1e-4f) e1 = Cross(d, std::fabs(d.x) < 0.9f ? V3{1, 0, 0} : V3{0, 0, 1});
    e1 = Normalized(e1);
    V3 e2 = Cross(d, e1);
    const size_t n = profile.size();
    // Per profile point: (axial, radial) normal, smoothed across points where
    // the two segments meet at a gentle angle, else kept per segment.
    std::vector<std::pair<float, float>> segNormal(n > 1 ? n - 1 : 0);
    std::vector<float> segLength(segNormal.size());
    float totalLength = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
        float ds = profile[k + 1].first - profile[k].first, dr = profile[k + 1].second - profile[k].second;
        float l = std::sqrt(ds * ds + dr * dr);
        // The segment's normal in (axial, radial) terms is its direction turned a quarter.
        // Example: a straight side (ds = 1, dr = 0) gives (0, 1), purely outward; a flat end
        // rising from radius 0 (ds = 0, dr = 1) gives (-1, 0), facing back along the axis. A
        // zero-length segment gets (0, 1).
        segNormal[k] = l > 0 ? std::pair<float, float>{-dr / l, ds / l} : std::pair<float, float>{0, 1};
        segLength[k] = l;
        totalLength += l;
    }
    float along = 0;
    // Where a segment meets the last at a gentle angle, both use the same
    // ring of vertices (their normals, places and v agree there): a software
    // rasteriser shades every vertex it is given, once per pass.
    uint32_t lastEndRow = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
        // The normals at the segment's two ends.
        std::pair<float, float> ends[2];
        bool shareStart = false;   // the start's normal is blended with the last segment's
        for (int e = 0; e < 2; ++e) {
            size_t other = e == 0 ? k - 1 : k + 1;
            // The first segment has no previous neighbour and the last has no next one, so the
            // index in other is only read when hasOther holds.
            bool hasOther = e == 0 ? k > 0 : k + 1 < segNormal.size();
            std::pair<float, float> nn = segNormal[k];
            if (hasOther) {
                const auto& o = segNormal[other];
                // A dot product above 0.64 means the two segments differ by less than about 50
                // degrees. Their normals are then averaged; larger turns keep a hard edge.
                if (nn.first * o.first + nn.second * o.second > 0.64f) {
                    shareStart = shareStart || e == 0;
                    nn = {nn.first + o.first, nn.second + o.second};
                    float l = std::sqrt(nn.first * nn.first + nn.second * nn.second);
                    nn = {nn.first / l, nn.second / l};
                }
            }
            ends[e] = nn;
        }
        const uint32_t row = uint32_t(sides + 1);
        // The blend test is symmetric, so when this start is blended the previous segment's end
        // was blended with the same pair and has the same normal. That lets this segment reuse the
        // previous segment's end ring as its start ring instead of pushing a new one.
        const uint32_t base = shareStart ? lastEndRow : uint32_t(part.vertices.size());
        for (int e = shareStart ? 1 : 0; e < 2; ++e) {
            const auto& pt = profile[k + size_t(e)];
            // v is the fraction of the profile's arc length covered so far, times uvTile. Example:
            // segment lengths 1 and 3 with uvTile 1 give rings at v = 0, 0.25 and 1.
            float v = (along + (e ? segLength[k] : 0)) / (totalLength > 0 ? totalLength : 1) * uvTile;
            for (int j = 0; j <= sides; ++j) {
                // Each ring has sides + 1 vertices: j % sides puts the last at the same place as
                // the first, but it gets u = 1, so the texture does not wrap backwards across the
                // seam.
                float th = 2 * kPi * float(j % sides) / float(sides);
                float c = std::cos(th), sn = std::sin(th);
                V3 radial = e1 * (c * cross.first) + e2 * (sn * cross.second);
                // The normal of a stretched circle is the circle's normal scaled by the inverse of
                // the stretch. For cross = (2, 1), the point 2 units along e1 keeps the normal e1,
                // as it should.
                V3 radialNormal = Normalized(e1 * (c / cross.first) + e2 * (sn / cross.second));
                GeoVertex gv;
                gv.pos = a + d * pt.first + radial * pt.second;
                gv.normal = Normalized(d * ends[e].first + radialNormal * ends[e].second);
                gv.u = float(j) / float(sides);
                gv.v = v;
                part.vertices.push_back(gv);
            }
        }
        along += segLength[k];
        // Set to the start of the ring just pushed (this segment's end), which is both this
        // segment's far edge and the ring the next segment may share.
        lastEndRow = uint32_t(part.vertices.size()) - row;
        // Each quad between the two rings is split into two triangles. At a pole, one ring has
        // radius 0, and AddTriangle drops the resulting degenerate triangle.
        for (int j = 0; j < sides; ++j) {
            uint32_t p00 = base + uint32_t(j), p01 = p00 + 1, p10 = lastEndRow + uint32_t(j), p11 = p10 + 1;
            AddTriangle(part, p00, p01, p11);
            AddTriangle(part, p00, p11, p10);
        }
    }
}

void Geometry::Capsule(int material, V3 a, V3 b, float ra, float rb, int sides, V3 side,
                       std::pair<float, float> cross) {
    float len = Length(b - a);
    std::vector<std::pair<float, float>> profile;
    const int capSteps = 4;
    // The first quarter circle runs from (-ra, 0) to (0, ra), and the second from (len, rb) to
    // (len + rb, 0). So the rounded ends reach a radius beyond a and b, and the straight part
    // between them tapers from ra to rb.
    for (int i = 0; i <= capSteps; ++i) {
        float ang = kPi / 2 * float(capSteps - i) / float(capSteps);
        profile.push_back({-ra * std::sin(ang), ra * std::cos(ang)});
    }
    for (int i = 0; i <= capSteps; ++i) {
        float ang = kPi / 2 * float(i) / float(capSteps);
        profile.push_back({len + rb * std::sin(ang), rb * std::cos(ang)});
    }
    Lathe(material, a, b, profile, sides, side, cross);
}

void Geometry::Ellipsoid(int material, const Xform& at, V3 radii, int sides, int rings) {
    std::vector<std::pair<float, float>> profile;
    for (int i = 0; i <= rings; ++i) {
        // The axial place runs from -radii.y to +radii.y and the radius follows sin from 0 up to 1
        // and back. cross then scales that radius by radii.x along the placement's X and by
        // radii.z along the other perpendicular.
        float ang = kPi * float(i) / float(rings);
        profile.push_back({-radii.y * std::cos(ang), std::sin(ang)});
    }
    V3 up = at.ApplyDir({0, 1, 0});
    // The axis end at.pos + up only sets a direction; Lathe normalises it, so the length of up
    // does not matter.
    Lathe(material, at.pos, at.pos + up, profile, sides, at.ApplyDir({1, 0, 0}), {radii.x, radii.z});
}

void Geometry::Box(int material, const Xform& at, V3 h, std::pair<float, float> top, float uvScale) {
    GeoPart& part = Part(material);
    // Corners: bottom (y = -h) and top (y = +h, scaled in x and z).
    auto corner = [&](int sx, int sy, int sz) {
        // Only corners with sy > 0, the top, are scaled by the taper.
        float fx = sy > 0 ? top.first : 1, fz = sy > 0 ? top.second : 1;
        return at.Apply({float(sx) * h.x * fx, float(sy) * h.y, float(sz) * h.z * fz});
    };
    V3 centre = at.pos;
    const int faces[6][4][3] = {
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},   // front (-Z)
        {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},       // back
        {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}},   // right (-X)
        {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},       // left
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},       // top
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},   // bottom
    };
    for (const auto& f : faces) {
        V3 p[4];
        for (int i = 0; i < 4; ++i) p[i] = corner(f[i][0], f[i][1], f[i][2]);
        V3 n = Normalized(Cross(p[1] - p[0], p[2] - p[0]));
        V3 mid = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
        // The normal comes from the first three corners and is turned to point from the
        // placement's centre towards the face's middle, so the corner order in the table does not
        // decide the facing.
        if (Dot(n, mid - centre) < 0) n = -n;
        V3 uAxis = Normalized(p[1] - p[0]), vAxis = Normalized(p[3] - p[0]);
        uint32_t base = uint32_t(part.vertices.size());
        // Without uvScale, each face maps the whole texture, with v = 1 at the first corner and v
        // = 0 on the opposite edge.
        const float cu[4] = {0, 1, 1, 0}, cv[4] = {1, 1, 0, 0};
        for (int i = 0; i < 4; ++i) {
            GeoVertex gv;
            gv.pos = p[i];
            gv.normal = n;
            if (uvScale > 0) {
                // With uvScale, u and v are distances from the first corner along the face's two
                // edges. Example: a 2-unit edge with uvScale 0.5 gives u from 0 to 1. v is negated
                // so it falls towards the fourth corner.
                gv.u = Dot(p[i] - p[0], uAxis) * uvScale;
                gv.v = -Dot(p[i] - p[0], vAxis) * uvScale;
            } else {
                gv.u = cu[i];
                gv.v = cv[i];
            }
            part.vertices.push_back(gv);
        }
        AddTriangle(part, base, base + 1, base + 2);
        AddTriangle(part, base, base + 2, base + 3);
    }
}

void Geometry::Cone(int material, V3 base, V3 tip, float r, int sides, V3 side) {
    float len = Length(tip - base);
    // The profile gives a flat base disc and a sloped side. The base normal (-1, 0) and the side
    // normal (r, len)/l have a negative dot product, so the rim stays a hard edge.
    Lathe(material, base, tip, {{0, 0}, {0, r}, {len, 0}}, sides, side);
}

std::vector<size_t> Geometry::Mark() const {
    std::vector<size_t> mark;
    // Vertex counts per part, in part order. SkinSince and ProjectUvs index the mark by part, so
    // it must come from this same geometry.
    for (const GeoPart& p : parts_) mark.push_back(p.vertices.size());
    return mark;
}

void Geometry::SkinSince(const std::vector<size_t>& mark, const Skeleton& s, const Skin& skin) {
    if (skin.bones.empty()) throw std::logic_error("a skin names no bone");
    std::vector<std::pair<V3, V3>> segments;
    // Throws on a bone index outside the skeleton.
    for (int b : skin.bones) segments.push_back({s.bones.at(size_t(b)).head, BoneTail(s, b)});
    for (size_t p = 0; p < parts_.size(); ++p)
        for (size_t i = mark[p]; i < parts_[p].vertices.size(); ++i) {
            GeoVertex& v = parts_[p].vertices[i];
            v.weights.clear();
            if (skin.bones.size() == 1) {
                v.weights.push_back({skin.bones[0], 1.0f});
                continue;
            }
            std::vector<float> dist;
            float nearest = 1e30f;
            for (const auto& seg : segments) {
                dist.push_back(SegmentDistance(v.pos, seg.first, seg.second));
                nearest = std::min(nearest, dist.back());
            }
            std::vector<std::pair<int, float>> w;
            float sum = 0;
            // Each bone weighs ((nearest + 2) / (dist + 2))^(8 / falloff), so the nearest bone
            // gets 1. Example: nearest 0, another bone at 1 with falloff 1 gives (2/3)^8, about
            // 0.039, below the 0.04 cut and dropped. With falloff 2 it gives (2/3)^4, about 0.20,
            // which is kept.
            const float c = 2.0f, power = 8.0f / skin.falloff;
            for (size_t k = 0; k < dist.size(); ++k) {
                float x = std::pow((nearest + c) / (dist[k] + c), power);
                if (x >= 0.04f) w.push_back({skin.bones[k], x});
            }
            // Sorts heaviest first, with ties going to the lower bone index, so the four kept are
            // chosen the same way every run. The sum is at least 1, since the nearest bone is
            // always kept.
            std::sort(w.begin(), w.end(), [](const auto& l, const auto& r) {
                return l.second != r.second ? l.second > r.second : l.first < r.first;
            });
            if (w.size() > 4) w.resize(4);
            for (const auto& e : w) sum += e.second;
            for (auto& e : w) e.second /= sum;
            v.weights = w;
        }
}

void Geometry::ProjectUvs(const std::vector<size_t>& mark, float scale) {
    for (size_t p = 0; p < parts_.size(); ++p)
        for (size_t i = mark[p]; i < parts_[p].vertices.size(); ++i) {
            GeoVertex& v = parts_[p].vertices[i];
            // Planar mapping from above: only x and z count, so vertical faces get stretched
            // texture.
            v.u = v.pos.x * scale;
            v.v = v.pos.z * scale;
        }
}

size_t TriangleCount(const Geometry& g) {
    size_t n = 0;
    for (const GeoPart& p : g.Parts()) n += p.indices.size() / 3;
    return n;
}

void AddSkeletonFrames(Mv1Builder& b, const Skeleton& s) {
    // Frames pushed here have the same index as their bones, which lets AddSkinnedGeometry point a
    // skin bone straight at frame number bone.
    if (!b.frames.empty()) throw std::logic_error("the skeleton's frames come first");
    for (const Bone& bone : s.bones) {
        FrameSpec f;
        f.name = bone.name;
        f.parent = bone.parent;
        f.translation = ToVec3f(bone.restLocal.pos);
        V3 e = EulerXYZ(bone.restLocal.rot);
        f.rotation = ToVec3f(e);
        f.quaternion = QuaternionOf(bone.restLocal.rot);
        f.rotationOrder = 0;
        b.frames.push_back(f);
    }
}

void AddMaterials(Mv1Builder& b, const std::vector<MaterialDesc>& materials) {
    for (const MaterialDesc& d : materials) {
        MaterialSpec m;
        m.name = d.name;
        m.diffuse = d.diffuse;
        // Ambient is the diffuse RGB scaled by the ambient factor, with alpha fixed at 1.
        m.ambient = {d.diffuse[0] * d.ambient, d.diffuse[1] * d.ambient, d.diffuse[2] * d.ambient, 1};
        m.specular = d.specular;
        m.emissive = d.emissive;
        m.power = d.power;
        // A material gets one texture layer only when it names a texture.
        if (d.texture >= 0) {
            m.layerCounts[0] = 1;
            m.layers[0][0].texture = d.texture;
        }
        m.blendMode = 1;
        m.blendParam = 255;
        b.materials.push_back(m);
    }
}

void AddTexture(Mv1Builder& b, const std::string& name, const std::string& file) {
    TextureSpec t;
    t.name = name;
    t.colorPath = file;
    t.addressU = t.addressV = 1;   // wrap
    t.filter = 2;
    b.textures.push_back(t);
}

namespace {

// Lays out one frame's geometry: frame record, vertex data, meshes and lists.
// bonePositions maps a skeleton bone to its position in the frame's used
// skin bones (empty for rigid geometry).
void AddGeometryFrame(Mv1Builder& b, const Geometry& g, const std::string& frameName, const Encoding& enc,
                      const std::vector<int>& usedSkinBones, const std::map<int, int>& bonePositions) {
    const bool skinned = !bonePositions.empty();
    FrameSpec frame;
    frame.name = frameName;
    frame.usedSkinBones = usedSkinBones;
    VertexDataSpec vd;
    vd.packedPositions = enc.packedPositions;
    vd.normalKind = enc.normalKind;
    vd.wideWeights = enc.wideWeights;
    // The vertices of all parts go into one vertex block in part order. first later tracks where
    // each part begins in it.
    for (const GeoPart& part : g.Parts())
        for (const GeoVertex& v : part.vertices) {
            vd.positions.push_back(ToVec3f(v.pos));
            vd.normals.push_back(ToVec3f(v.normal));
            if (skinned) {
                std::vector<std::pair<int, float>> w;
                // Weights are renumbered from skeleton bone indices to positions in this frame's
                // used skin bones.
                for (const auto& e : v.weights) w.push_back({bonePositions.at(e.first), e.second});
                vd.weights.push_back(w);
            }
        }
    EncodedVertexData data = EncodeVertexData(vd);
    frame.vertexFlags = data.vertexFlags;
    frame.maxBonesPerVertex = data.maxBonesPerVertex;
    frame.positionCount = frame.normalCount = int32_t(vd.positions.size());
    frame.vertexData = std::move(data.bytes);
    frame.smoothingAngle = Radians(89.5f);

    const int frameIndex = int(b.frames.size());
    // Index width code 2 is used when every position number fits 16 bits, else 3. It is written
    // into both low fields of mesh.flags.
    const uint32_t indexWidth = vd.positions.size() <= 0xFFFF ? 2 : 3;
    uint32_t first = 0;
    for (size_t m = 0; m < g.Parts().size(); ++m) {
        const GeoPart& part = g.Parts()[m];
        // A part with no triangles makes no mesh, but its vertices still sit in the vertex block,
        // so first must still move past them.
        if (part.indices.empty()) {
            first += uint32_t(part.vertices.size());
            continue;
        }
        MeshSpec mesh;
        mesh.frame = frameIndex;
        // A part's position is its material number, so Geometry's parts must be built in the same
        // order as the materials.
        mesh.material = int(m);
        mesh.flags = indexWidth | (indexWidth << 2) | 0x20 | (enc.packedUvs ? 0x10 : 0);
        mesh.uvSetCount = 1;
        mesh.vertexCount = int32_t(part.vertices.size());
        std::vector<StreamVertex> stream;
        for (size_t i = 0; i < part.vertices.size(); ++i) {
            StreamVertex sv;
            sv.position = sv.normal = first + uint32_t(i);
            float u = part.vertices[i].u, v = part.vertices[i].v;
            if (enc.packedUvs) {
                // Packed UVs are clamped, not wrapped, so tiled coordinates outside [0, 1] stick
                // to the texture's edge.
                u = std::clamp(u, 0.0f, 1.0f);
                v = std::clamp(v, 0.0f, 1.0f);
            }
            sv.uvs = {{u, v}};
            stream.push_back(sv);
        }
        mesh.stream = EncodeMeshStream(mesh.flags, 1, stream);
        const int meshIndex = int(b.meshes.size());
        b.meshes.push_back(mesh);

        // Lists of at most 65535 indices each (their counts are 16-bit).
        const uint16_t numberWidth = part.vertices.size() <= 0x10000 ? 1 : 2;
        for (size_t start = 0; start < part.indices.size();) {
            // 65535 / 3 * 3 is 65535 indices, or 21845 triangles, so a list never splits a
            // triangle.
            size_t end = std::min(part.indices.size(), start + 65535 / 3 * 3);
            // List positions are given in order of first use. Example: mesh vertices 5, 9, 5
            // become vertexNumbers {5, 9} and indices 0, 1, 0.
            std::map<uint32_t, uint32_t> local;   // mesh vertex -> list position
            ListSpec list;
            list.mesh = meshIndex;
            list.kind = skinned ? 1 : 0;
            list.flags = uint16_t(numberWidth | (1 << 2));
            // A set keeps the list's bones sorted ascending and without duplicates.
            std::set<int> bones;
            for (size_t k = start; k < end; ++k) {
                uint32_t vtx = part.indices[k];
                auto it = local.find(vtx);
                if (it == local.end()) {
                    it = local.emplace(vtx, uint32_t(list.vertexNumbers.size())).first;
                    list.vertexNumbers.push_back(vtx);
                    if (skinned)
                        for (const auto& e : part.vertices[vtx].weights) bones.insert(bonePositions.at(e.first));
                }
                list.indices.push_back(it->second);
            }
            if (list.vertexNumbers.size() > 0xFFFF) throw std::logic_error("a triangle list names too many vertices");
            if (bones.size() > 54) throw std::logic_error("a triangle list uses more than 54 bones");
            for (int bone : bones) list.bones.push_back(uint16_t(bone));
            frame.triangleCount += int32_t(list.indices.size() / 3);
            frame.listVertexCount += int32_t(list.vertexNumbers.size());
            b.lists.push_back(list);
            start = end;
        }
        first += uint32_t(part.vertices.size());
    }
    // The frame is pushed last; frameIndex, taken before any mesh was added, is the place it
    // lands, and its meshes already refer to it.
    b.frames.push_back(frame);
}

}  // namespace

void AddSkinnedGeometry(Mv1Builder& b, const Skeleton& s, const Geometry& g, const std::vector<MaterialDesc>&,
                        const std::string& frameName, const Encoding& enc) {
    std::set<int> used;
    for (const GeoPart& part : g.Parts())
        for (const GeoVertex& v : part.vertices) {
            if (v.weights.empty()) throw std::logic_error("skinned geometry with an unweighted vertex");
            for (const auto& e : v.weights) used.insert(e.first);
        }
    std::map<int, int> positions;
    std::vector<int> skinNumbers;
    // This is the index the geometry frame will get, since nothing else is added to b.frames
    // before AddGeometryFrame pushes it.
    const int frameIndex = int(b.frames.size());
    // The set is sorted, so skin positions follow ascending bone index.
    for (int bone : used) {
        const int position = int(positions.size());
        positions[bone] = position;
        SkinBoneSpec sb;
        sb.frame = bone;
        // The offset is the inverse of the bone's rest placement in the world. It is written as
        // the three rotation rows followed by the translation.
        Xform offset = Inverse(s.bones[size_t(bone)].restWorld);
        sb.offsetMatrix = {offset.rot.r[0].x, offset.rot.r[0].y, offset.rot.r[0].z, offset.rot.r[1].x,
                           offset.rot.r[1].y, offset.rot.r[1].z, offset.rot.r[2].x, offset.rot.r[2].y,
                           offset.rot.r[2].z, offset.pos.x,      offset.pos.y,      offset.pos.z};
        sb.identity = 0;
        sb.users = {{frameIndex, position}};
        // These numbers are places in b.skinBones, so skin bones added earlier for other frames
        // shift them.
        skinNumbers.push_back(int(b.skinBones.size()));
        b.skinBones.push_back(sb);
    }
    AddGeometryFrame(b, g, frameName, enc, skinNumbers, positions);
}

void AddRigidGeometry(Mv1Builder& b, const Geometry& g, const std::vector<MaterialDesc>&, const std::string& frameName,
                      const Encoding& enc) {
    // Empty bone lists make the frame rigid: no weights and list kind 0.
    AddGeometryFrame(b, g, frameName, enc, {}, {});
}

}  // namespace content
