// mv1_writer.cpp - lays out and packs MV1 files from record descriptions.
#include "mv1_writer.h"
#include "lz_encoder.h"

#include <cstring>
#include <functional>
#include <stdexcept>

ByteWriter& ByteWriter::U8(uint32_t v) {
    bytes.push_back(uint8_t(v));
    return *this;
}
// Little-endian: the low byte is written first, and U32 writes the low half first.
ByteWriter& ByteWriter::U16(uint32_t v) { return U8(v).U8(v >> 8); }
ByteWriter& ByteWriter::U32(uint32_t v) { return U16(v).U16(v >> 16); }
ByteWriter& ByteWriter::F32(float v) {
    uint32_t bits;
    // memcpy copies the float's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}
ByteWriter& ByteWriter::Append(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

std::vector<uint8_t> MakeLzBlock(uint32_t unpackedSize, uint8_t escape, const std::vector<uint8_t>& stream) {
    ByteWriter w;
    // The 9 counts the two 32-bit sizes and the escape byte, so the second field is the whole
    // block's size, for example 13 for a 4-byte stream.
    w.U32(unpackedSize).U32(uint32_t(9 + stream.size())).U8(escape).Append(stream);
    return w.bytes;
}

std::vector<uint8_t> LzStoreLiterals(const std::vector<uint8_t>& body, uint8_t escape) {
    std::vector<uint8_t> stream;
    for (uint8_t b : body) {
        stream.push_back(b);
        // Every escape byte is doubled so it reads back as a literal; for example, {1, e, 2} is
        // stored as {1, e, e, 2} with an unpacked size of 3.
        if (b == escape) stream.push_back(b);
    }
    return MakeLzBlock(uint32_t(body.size()), escape, stream);
}

std::vector<uint8_t> PackMv1(const std::vector<uint8_t>& image) {
    // The image's first 4 bytes are dropped and replaced by this tag, so the image must have at
    // least 4 bytes; Build leaves those bytes zero.
    std::vector<uint8_t> file = {'M', 'V', '1', '1'};
    std::vector<uint8_t> body(image.begin() + 4, image.end());
    std::vector<uint8_t> block = LzStoreLiterals(body);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

void Mv1Layout::Put16(uint32_t at, uint16_t v) {
    Put8(at, uint8_t(v));
    Put8(at + 1, uint8_t(v >> 8));
}
void Mv1Layout::Put32(uint32_t at, uint32_t v) {
    Put16(at, uint16_t(v));
    Put16(at + 2, uint16_t(v >> 16));
}
// vector::at throws std::out_of_range for a read past the end of the image.
uint32_t Mv1Layout::Get32(uint32_t at) const {
    return uint32_t(image.at(at)) | uint32_t(image.at(at + 1)) << 8 | uint32_t(image.at(at + 2)) << 16 |
           uint32_t(image.at(at + 3)) << 24;
}

namespace {

// 8 * m + 47 rounded down to a multiple of 16; for example, m = 4 gives 79 and then 64, and m = 0
// gives 32.
uint16_t FreeListUnit(uint16_t m) { return uint16_t(uint16_t(8 * m + 47) & 0xFFF0); }

// The image under construction: areas are appended at 4-byte boundaries.
struct Image {
    Mv1Layout& layout;
    // Padding goes in first so every area starts 4-aligned. New bytes are zero, so any field left
    // unwritten reads 0. Alloc(0) still returns the current aligned end, not 0.
    uint32_t Alloc(size_t bytes) {
        std::vector<uint8_t>& im = layout.image;
        while (im.size() % 4) im.push_back(0);
        uint32_t at = uint32_t(im.size());
        im.resize(im.size() + bytes, 0);
        return at;
    }
    uint32_t Place(const std::vector<uint8_t>& bytes) {
        // Offset 0 means none; Build's 256-byte header occupies offset 0, so no placed area can
        // start there.
        if (bytes.empty()) return 0;
        uint32_t at = Alloc(bytes.size());
        // The pointer is taken after Alloc has resized the image and is used at once, before any
        // later resize can move the buffer.
        std::memcpy(&layout.image[at], bytes.data(), bytes.size());
        return at;
    }
    void U8(uint32_t at, uint32_t v) { layout.Put8(at, uint8_t(v)); }
    void U16(uint32_t at, uint32_t v) { layout.Put16(at, uint16_t(v)); }
    void U32(uint32_t at, uint32_t v) { layout.Put32(at, v); }
    void I32(uint32_t at, int32_t v) { layout.Put32(at, uint32_t(v)); }
    void F32(uint32_t at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(at, bits);
    }
    void Vec(uint32_t at, Vec3f v) {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
    }
    void Floats(uint32_t at, const float* v, int n) {
        for (int i = 0; i < n; ++i) F32(at + 4 * uint32_t(i), v[i]);
    }
};

// Offset of record index in a section, 0 for -1.
uint32_t RecordAt(const std::vector<uint32_t>& records, int index) {
    // Any negative index becomes the null offset 0; an index past the end throws from at().
    if (index < 0) return 0;
    return records.at(size_t(index));
}

void WriteChain(Image& im, const std::vector<uint32_t>& records) {
    // The word at +4 of each record points to the next record; the last record keeps its zero.
    for (size_t k = 0; k + 1 < records.size(); ++k) im.U32(records[k] + 4, records[k + 1]);
}

std::vector<uint8_t> EncodeListData(const ListSpec& l) {
    ByteWriter w;
    // Kinds 1 and 2 begin with a bone count and 16-bit bone numbers, kind 3 begins with its bone
    // maximum, and any other kind has no prefix.
    if (l.kind == 1 || l.kind == 2) {
        w.U16(uint32_t(l.bones.size()));
        for (uint16_t b : l.bones) w.U16(b);
    } else if (l.kind == 3) {
        w.U16(l.maxBonesPerVertex);
    }
    // Flag bits 0-1 choose 8-, 16- or 32-bit vertex numbers, and bits 2-3 choose 8- or 16-bit
    // indices; any other code writes that array not at all. The writers keep only the low bytes of
    // each value.
    switch (l.flags & 3) {
    case 0: for (uint32_t v : l.vertexNumbers) w.U8(v); break;
    case 1: for (uint32_t v : l.vertexNumbers) w.U16(v); break;
    case 2: for (uint32_t v : l.vertexNumbers) w.U32(v); break;
    default: break;
    }
    switch ((l.flags >> 2) & 3) {
    case 0: for (uint32_t v : l.indices) w.U8(v); break;
    case 1: for (uint32_t v : l.indices) w.U16(v); break;
    default: break;
    }
    return w.bytes;
}

using AddString = std::function<uint32_t(const std::string&)>;

// The order of precedence is: an explicit count, then OneKey, then the time array when times are
// not uniform, then packed values (4 per key for types 0 and 7, 3 for type 1, otherwise 1), and
// finally float values. For example, type 1 with 180 floats gives 180 * 4 / 12 = 60 keys.
int64_t KeyCountOf(const KeySetSpec& k) {
    if (k.keyCount >= 0) return k.keyCount;
    if (k.flags & Mv1KeyFlags::OneKey) return 1;
    if (!(k.flags & Mv1KeyFlags::UniformTimes)) {
        if (k.flags & Mv1KeyFlags::PackedTimes) return int64_t(k.packedTimes.size());
        if (!k.times.empty()) return int64_t(k.times.size());
    }
    if (k.flags & Mv1KeyFlags::PackedValues) {
        int perKey = k.keyType == 0 || k.keyType == 7 ? 4 : k.keyType == 1 ? 3 : 1;
        return int64_t(k.packedValues.size()) / perKey;
    }
    int bytes = KeyValueBytes(k.keyType);
    return bytes ? int64_t(k.values.size()) * 4 / bytes : 0;
}

// Key sets lie at a stride of 20 and anims of 28 in the file; sets chain.
void WriteAnimations(const Mv1Builder& b, Image& im, const AddString& addString) {
    Mv1Layout& L = im.layout;
    size_t keySetTotal = 0, animTotal = 0;
    for (const AnimSetSpec& set : b.animSets) {
        animTotal += set.anims.size();
        for (const AnimSpec& a : set.anims) keySetTotal += a.keySets.size();
    }
    // Key sets and anims each sit in one contiguous array, so the header can describe them by
    // count, stride and base; set records are allocated separately and chained.
    const uint32_t keySetArray = keySetTotal ? im.Alloc(20 * keySetTotal) : 0;
    const uint32_t animArray = animTotal ? im.Alloc(28 * animTotal) : 0;
    for (size_t i = 0; i < keySetTotal; ++i) L.keySets.push_back(keySetArray + 20 * uint32_t(i));
    for (size_t i = 0; i < animTotal; ++i) L.anims.push_back(animArray + 28 * uint32_t(i));
    for (size_t i = 0; i < b.animSets.size(); ++i) L.animSets.push_back(im.Alloc(48));
    WriteChain(im, L.animSets);

    int64_t keyData = 0;
    // Running indices into the flat arrays: each set's anims, and each anim's key sets, follow
    // those of the previous one.
    size_t keySet = 0, anim = 0;
    for (size_t s = 0; s < b.animSets.size(); ++s) {
        const AnimSetSpec& set = b.animSets[s];
        const uint32_t r = L.animSets[s];
        im.U32(r + 8, addString(set.name));
        im.I32(r + 12, int32_t(s));
        im.F32(r + 16, set.totalTime);
        im.I32(r + 20, int32_t(set.anims.size()));
        im.U32(r + 24, set.anims.empty() ? 0 : L.anims[anim]);
        im.U8(r + 44, set.flags);
        for (const AnimSpec& a : set.anims) {
            const uint32_t ar = L.anims[anim];
            im.I32(ar, int32_t(anim));
            // Each anim points back to its set record, while the frame is written as a number, not
            // a record offset.
            im.U32(ar + 4, r);
            im.I32(ar + 8, a.frame);
            im.I32(ar + 12, a.value12);
            im.I32(ar + 16, a.value16);
            im.I32(ar + 20, int32_t(a.keySets.size()));
            im.U32(ar + 24, a.keySets.empty() ? 0 : L.keySets[keySet]);
            for (const KeySetSpec& k : a.keySets) {
                const uint32_t kr = L.keySets[keySet];
                im.U8(kr, k.keyType);
                im.U8(kr + 1, k.dataType);
                im.U16(kr + 2, k.flags);
                // The key data is placed after the record arrays and is recorded in keySetData; an
                // empty encoding gives offset 0.
                uint32_t data = im.Place(EncodeKeySetData(k));
                L.keySetData.push_back(data);
                im.U32(kr + 4, data);
                keyData += KeySetDecodedBytes(k);
                ++keySet;
            }
            ++anim;
        }
    }
    // A non-negative keyDataBytes overrides the sum of KeySetDecodedBytes.
    im.I32(180, b.keyDataBytes >= 0 ? b.keyDataBytes : int32_t(keyData));
    im.I32(192, int32_t(keySetTotal));
    im.I32(196, 20);
    im.U32(200, keySetArray);
    im.I32(204, int32_t(animTotal));
    im.I32(208, 28);
    im.U32(212, animArray);
    im.I32(216, int32_t(b.animSets.size()));
    im.U32(220, L.animSets.empty() ? 0 : L.animSets[0]);
}

void WriteShapes(const Mv1Builder& b, Image& im, const AddString& addString) {
    Mv1Layout& L = im.layout;
    // The section is written only when there are shapes or writeShapeSection asks for it;
    // otherwise header word 240 stays 0.
    if (b.shapes.empty() && !b.writeShapeSection) return;
    L.shapeSection = im.Alloc(64);
    for (size_t i = 0; i < b.shapes.size(); ++i) L.shapes.push_back(im.Alloc(28));
    size_t meshTotal = 0;
    for (const ShapeSpec& shape : b.shapes) meshTotal += shape.meshes.size();
    // Shape meshes from all shapes are flattened in order, and the running mesh index below walks
    // the same order.
    for (size_t i = 0; i < meshTotal; ++i) L.shapeMeshes.push_back(im.Alloc(28));
    WriteChain(im, L.shapes);
    WriteChain(im, L.shapeMeshes);

    const uint32_t stride = uint32_t(b.shapeVertexStride);
    int64_t vertexTotal = 0;
    size_t mesh = 0;
    for (size_t k = 0; k < b.shapes.size(); ++k) {
        const ShapeSpec& shape = b.shapes[k];
        const uint32_t r = L.shapes[k];
        im.U32(r + 8, addString(shape.name));
        im.I32(r + 12, int32_t(k));
        im.U32(r + 16, RecordAt(L.frames, shape.frame));
        im.I32(r + 20, int32_t(shape.meshes.size()));
        im.U32(r + 24, shape.meshes.empty() ? 0 : L.shapeMeshes[mesh]);
        for (const ShapeMeshSpec& m : shape.meshes) {
            const uint32_t mr = L.shapeMeshes[mesh];
            im.I32(mr + 8, int32_t(mesh));
            im.U32(mr + 12, RecordAt(L.meshes, m.mesh));
            // A non-negative vertexCount overrides the stored count without changing how many
            // vertices are written.
            im.U32(mr + 20, uint32_t(m.vertexCount >= 0 ? m.vertexCount : int64_t(m.vertices.size())));
            uint32_t first = 0;
            if (!m.noVertexData && !m.vertices.empty()) {
                // Each vertex puts its number at +0, its position at +4 and its normal at +16,
                // spanning 28 bytes, so a stride below 28 lets each vertex overwrite the tail of
                // the one before.
                first = im.Alloc(stride * m.vertices.size());
                for (size_t v = 0; v < m.vertices.size(); ++v) {
                    const uint32_t vr = first + stride * uint32_t(v);
                    im.U32(vr, m.vertices[v].vertex);
                    im.Vec(vr + 4, m.vertices[v].position);
                    im.Vec(vr + 16, m.vertices[v].normal);
                }
                vertexTotal += int64_t(m.vertices.size());
            }
            // With noVertexData or no vertices, the offset stays 0 and the vertices are not added
            // to the header total.
            L.shapeVertices.push_back(first);
            im.U32(mr + 24, first);
            ++mesh;
        }
    }
    // Each frame with shapes links to its count and first shape.
    L.frameShapeLinks.assign(b.frames.size(), 0);
    // This needs Build to have filled L.frames already. For each frame, the lowest-numbered shape
    // on it and the count of shapes on it go into an 8-byte link, whose offset is stored in the
    // frame record at +216.
    for (size_t f = 0; f < b.frames.size(); ++f) {
        int first = -1, count = 0;
        for (size_t k = 0; k < b.shapes.size(); ++k)
            if (b.shapes[k].frame == int(f)) {
                if (first < 0) first = int(k);
                ++count;
            }
        if (count == 0) continue;
        const uint32_t link = im.Alloc(8);
        im.I32(link, count);
        im.U32(link + 4, L.shapes[size_t(first)]);
        im.U32(L.frames[f] + 216, link);
        L.frameShapeLinks[f] = link;
    }
    const uint32_t h = L.shapeSection;
    im.I32(h + 8, int32_t(b.shapes.size()));
    im.U32(h + 12, L.shapes.empty() ? 0 : L.shapes[0]);
    im.I32(h + 16, int32_t(meshTotal));
    im.U32(h + 20, L.shapeMeshes.empty() ? 0 : L.shapeMeshes[0]);
    im.I32(h + 24, int32_t(vertexTotal));
    im.I32(h + 40, b.shapeBufferSizes[0]);
    im.I32(h + 44, b.shapeVertexStride);
    im.I32(h + 48, b.shapeBufferSizes[1]);
    im.I32(h + 52, b.shapeBufferSizes[2]);
    im.I32(h + 56, b.shapeBufferSizes[3]);
    im.I32(h + 60, b.shapeBufferSizes[4]);
    im.U32(240, h);
}

void WritePhysics(const Mv1Builder& b, Image& im, const AddString& addString) {
    Mv1Layout& L = im.layout;
    // Skipped unless there are bodies or joints or writePhysicsSection is set, in which case
    // header word 244 stays 0.
    if (b.rigidBodies.empty() && b.joints.empty() && !b.writePhysicsSection) return;
    L.physicsSection = im.Alloc(20);
    for (size_t i = 0; i < b.rigidBodies.size(); ++i) L.rigidBodies.push_back(im.Alloc(96));
    for (size_t i = 0; i < b.joints.size(); ++i) L.joints.push_back(im.Alloc(120));
    WriteChain(im, L.rigidBodies);
    WriteChain(im, L.joints);
    for (size_t k = 0; k < b.rigidBodies.size(); ++k) {
        const RigidBodySpec& body = b.rigidBodies[k];
        const uint32_t r = L.rigidBodies[k];
        im.U32(r + 8, addString(body.name));
        im.I32(r + 12, int32_t(k));
        im.U32(r + 16, RecordAt(L.frames, body.frame));
        for (size_t i = 0; i < 6; ++i) im.U32(r + 20 + 4 * uint32_t(i), body.values20[i]);
        im.Vec(r + 44, body.vector44);
        im.Vec(r + 56, body.vector56);
        for (size_t i = 0; i < 7; ++i) im.U32(r + 68 + 4 * uint32_t(i), body.values68[i]);
    }
    for (size_t k = 0; k < b.joints.size(); ++k) {
        const JointSpec& joint = b.joints[k];
        const uint32_t r = L.joints[k];
        im.U32(r + 8, addString(joint.name));
        im.I32(r + 12, int32_t(k));
        // Joints name their bodies by index into rigidBodies; -1 gives the null offset.
        im.U32(r + 16, RecordAt(L.rigidBodies, joint.body1));
        im.U32(r + 20, RecordAt(L.rigidBodies, joint.body2));
        // Eight 12-byte vectors from +24 fill the record up to its 120th byte.
        for (size_t i = 0; i < 8; ++i) im.Vec(r + 24 + 12 * uint32_t(i), joint.vectors[i]);
    }
    const uint32_t h = L.physicsSection;
    im.I32(h, b.physicsValue0);
    im.I32(h + 4, int32_t(b.rigidBodies.size()));
    im.U32(h + 8, L.rigidBodies.empty() ? 0 : L.rigidBodies[0]);
    im.I32(h + 12, int32_t(b.joints.size()));
    im.U32(h + 16, L.joints.empty() ? 0 : L.joints[0]);
    im.U32(244, h);
}

}  // namespace

// The number of value bytes per key: four floats for types 0 and 7, three for type 1, twelve for
// type 2, one for type 5. Any other type gets 0, and no values are written for it.
int KeyValueBytes(uint8_t keyType) {
    switch (keyType) {
    case 0: case 7: return 16;
    case 1: return 12;
    case 2: return 48;
    case 5: return 4;
    default: return 0;
    }
}

std::vector<uint8_t> EncodeKeySetData(const KeySetSpec& k) {
    namespace F = Mv1KeyFlags;
    ByteWriter w;
    // The count written below comes from KeyCountOf, while the arrays are written as they stand,
    // so a keyCount override can make the two disagree.
    const int64_t count = KeyCountOf(k);
    if (k.dataType == 18) w.U16(k.shape);
    if (!(k.flags & F::OneKey)) {
        // CountU8 is checked before CountU16; with neither flag the count takes 32 bits.
        if (k.flags & F::CountU8) w.U8(uint32_t(count));
        else if (k.flags & F::CountU16) w.U16(uint32_t(count));
        else w.U32(uint32_t(count));
        if (k.flags & F::UniformTimes) {
            // A start flagged as 16-bit or zero replaces the float start, and StartZero writes no
            // start at all.
            if (k.flags & F::StartU16) w.U16(uint32_t(k.start));
            else if (!(k.flags & F::StartZero)) w.F32(k.start);
            if (k.flags & F::StepU16) w.U16(uint32_t(k.step));
            else w.F32(k.step);
        } else if (k.flags & F::PackedTimes) {
            w.U8(k.timeOffsetByte).U8(k.timeScaleByte);
            for (uint16_t u : k.packedTimes) w.U16(u);
        } else {
            for (float t : k.times) w.F32(t);
        }
    }
    if (KeyValueBytes(k.keyType) == 0) return w.bytes;
    if (!(k.flags & F::PackedValues)) {
        for (float v : k.values) w.F32(v);
        return w.bytes;
    }
    // The angle flags drop the offset and scale bytes, which is how the packed rotations from
    // PackKeyAngle are stored.
    if (!(k.flags & (F::AngleMinusPi | F::Angle))) w.U8(k.valueOffsetByte).U8(k.valueScaleByte);
    // Packed type 2 stops after those bytes; KeySetDecodedBytes likewise counts no values for it.
    if (k.keyType != 2)
        for (uint16_t u : k.packedValues) w.U16(u);
    return w.bytes;
}

int64_t KeySetDecodedBytes(const KeySetSpec& k) {
    namespace F = Mv1KeyFlags;
    const int64_t count = KeyCountOf(k);
    // Times add 4 bytes per key unless OneKey or UniformTimes is set. For example, 60 uniform
    // scale keys of type 1 give 0 + 60 * 12 = 720, and 60 float rotation keys of type 0 give 240 +
    // 960 = 1200.
    int64_t bytes = (k.flags & (F::OneKey | F::UniformTimes)) ? 0 : count * 4;
    if (!(k.keyType == 2 && (k.flags & F::PackedValues))) bytes += count * KeyValueBytes(k.keyType);
    return bytes;
}

uint16_t PackKeyAngle(float radians, bool minusPi) {
    const double turn = 6.283185307179586;
    // One full turn maps onto 0..65535, and minusPi shifts -π..π into that range. For example, π/2
    // without the shift gives 16383.75, which rounds to 16384; without the shift, negative angles
    // clamp to 0.
    double u = (double(radians) + (minusPi ? turn / 2 : 0.0)) * 65535.0 / turn;
    if (u < 0) u = 0;
    if (u > 65535) u = 65535;
    // After the clamp, only u above 65534.5 could round past the top, so it is pinned to 65535.
    return uint16_t(u + 0.5 > 65535 ? 65535 : u + 0.5);
}

Mv1Layout Mv1Builder::Build() const {
    Mv1Layout L;
    // A zeroed 256-byte header goes first, so every area lies above offset 0 and 0 can stand for
    // none.
    L.image.assign(256, 0);
    Image im{L};

    // String table: a leading NUL keeps offset 0 free, since a path offset
    // of 0 means none.
    std::vector<uint8_t> table = {0};
    auto addString = [&](const std::string& s) -> uint32_t {
        if (shareStrings) {
            // With sharing on, a repeated string returns its first offset. Without sharing, each
            // call appends a new copy, and emplace leaves the map pointing at the first copy.
            auto it = L.strings.find(s);
            if (it != L.strings.end()) return it->second;
        }
        uint32_t at = uint32_t(table.size());
        table.insert(table.end(), s.begin(), s.end());
        table.push_back(0);
        L.strings.emplace(s, at);
        return at;
    };

    // All records are allocated before any data, in this section order, so RecordAt can resolve
    // cross-references such as a parent, a mesh's material or a list's mesh while each record is
    // written.
    for (size_t i = 0; i < frames.size(); ++i) L.frames.push_back(im.Alloc(244));
    for (size_t i = 0; i < textures.size(); ++i) L.textures.push_back(im.Alloc(64));
    for (size_t i = 0; i < materials.size(); ++i) L.materials.push_back(im.Alloc(716));
    for (size_t i = 0; i < lights.size(); ++i) L.lights.push_back(im.Alloc(100));
    for (size_t i = 0; i < meshes.size(); ++i) L.meshes.push_back(im.Alloc(76));
    for (size_t i = 0; i < lists.size(); ++i) L.lists.push_back(im.Alloc(28));
    for (size_t i = 0; i < skinBones.size(); ++i) L.skinBones.push_back(im.Alloc(84));
    for (auto* section : {&L.frames, &L.textures, &L.materials, &L.lights, &L.meshes, &L.lists, &L.skinBones})
        WriteChain(im, *section);

    // Frame skin-bone array and skin-bone user array.
    std::vector<uint32_t> frameSlices, userSlices;
    std::vector<int> boneEntries;
    for (const FrameSpec& f : frames) {
        // frameSlices[k] is where frame k's used bones begin in the shared array, and userSlices
        // does the same for each skin bone's users.
        frameSlices.push_back(uint32_t(boneEntries.size()));
        boneEntries.insert(boneEntries.end(), f.usedSkinBones.begin(), f.usedSkinBones.end());
    }
    std::vector<std::array<int32_t, 2>> userEntries;
    for (const SkinBoneSpec& b : skinBones) {
        userSlices.push_back(uint32_t(userEntries.size()));
        if (b.usersGiven) userEntries.insert(userEntries.end(), b.users.begin(), b.users.end());
        else userEntries.resize(userEntries.size() + size_t(b.userCount < 0 ? 0 : b.userCount));
    }
    // Alloc on an empty array still returns a non-zero offset, which then goes into the header
    // together with a count of 0.
    L.frameSkinBoneArray = im.Alloc(4 * boneEntries.size());
    for (size_t i = 0; i < boneEntries.size(); ++i)
        im.U32(L.frameSkinBoneArray + 4 * uint32_t(i), RecordAt(L.skinBones, boneEntries[i]));
    L.userArray = im.Alloc(8 * userEntries.size());
    for (size_t i = 0; i < userEntries.size(); ++i) {
        im.I32(L.userArray + 8 * uint32_t(i), userEntries[i][0]);
        im.I32(L.userArray + 8 * uint32_t(i) + 4, userEntries[i][1]);
    }
    uint32_t drawTable = im.Place(drawMaterialChangeTable);
    uint32_t matrixTable = im.Place(matrixChangeTable);

    // Frames
    int topLevel = 0;
    // Frames with a negative parent are the top level; they count as siblings of each other,
    // because their parents compare equal in the scan below.
    int firstTop = -1, lastTop = -1;
    for (size_t k = 0; k < frames.size(); ++k) {
        const FrameSpec& f = frames[k];
        const uint32_t r = L.frames[k];
        im.U32(r + 8, addString(f.name));
        im.I32(r + 12, int32_t(k));
        auto change = [&](uint32_t at, const ChangeEntrySpec& c, uint32_t tableAt) {
            im.U32(at, c.wordIndex);
            // Change positions are relative to their table, so the table's offset is added here.
            im.U32(at + 4, tableAt + c.position);
            im.U32(at + 8, c.mask);
            im.U32(at + 12, c.words);
        };
        change(r + 16, f.drawMaterialChange, drawTable);
        change(r + 32, f.matrixChange, matrixTable);
        im.I32(r + 48, f.changeBits48);
        im.I32(r + 52, f.changeBits52);
        im.U32(r + 56, RecordAt(L.frames, f.parent));
        int firstChild = -1, lastChild = -1, prev = -1, next = -1;
        // Scans every frame, so n frames cost n squared. prev is the last earlier frame with the
        // same parent and next is the first later one; in the humanoid, Body (parent 0) comes out
        // as the next sibling of the Hips frame.
        for (size_t j = 0; j < frames.size(); ++j) {
            if (frames[j].parent == int(k)) {
                if (firstChild < 0) firstChild = int(j);
                lastChild = int(j);
            }
            if (frames[j].parent == f.parent && j < k) prev = int(j);
            if (frames[j].parent == f.parent && j > k && next < 0) next = int(j);
        }
        if (f.parent < 0) {
            ++topLevel;
            if (firstTop < 0) firstTop = int(k);
            lastTop = int(k);
        }
        im.U32(r + 60, RecordAt(L.frames, firstChild));
        im.U32(r + 64, RecordAt(L.frames, lastChild));
        im.U32(r + 68, RecordAt(L.frames, prev));
        im.U32(r + 72, RecordAt(L.frames, next));
        im.Vec(r + 76, f.translation);
        im.Vec(r + 88, f.scale);
        im.Vec(r + 100, f.rotation);
        im.I32(r + 112, f.rotationOrder);
        im.Floats(r + 116, f.quaternion.data(), 4);
        im.U32(r + 132, f.flags);
        im.U32(r + 136, f.value136);
        im.I32(r + 140, f.triangleCount);
        im.I32(r + 144, f.listVertexCount);
        int firstMesh = -1, meshCount = 0;
        // The frame stores its mesh count and the lowest-numbered mesh that names it.
        for (size_t m = 0; m < meshes.size(); ++m)
            if (meshes[m].frame == int(k)) {
                if (firstMesh < 0) firstMesh = int(m);
                ++meshCount;
            }
        im.I32(r + 148, meshCount);
        im.U32(r + 152, RecordAt(L.meshes, firstMesh));
        im.I32(r + 156, f.skinBoneRecordCount);
        im.U32(r + 160, RecordAt(L.skinBones, f.skinBoneRecord));
        im.I32(r + 164, int32_t(f.usedSkinBones.size()));
        // Points into the shared skin-bone array at this frame's slice.
        im.U32(r + 168, f.usedSkinBones.empty() ? 0 : L.frameSkinBoneArray + 4 * frameSlices[k]);
        im.U32(r + 172, RecordAt(L.lights, f.light));
        im.U16(r + 176, f.vertexFlags);
        im.U16(r + 178, f.maxBonesPerVertex);
        im.F32(r + 180, f.smoothingAngle);
        im.U32(r + 184, f.normalPassValue);
        im.I32(r + 188, f.positionCount);
        im.I32(r + 192, f.normalCount);
        // The vertex data goes right after the records placed so far; empty data gives offset 0.
        uint32_t data = im.Place(f.vertexData);
        L.frameData.push_back(data);
        im.U32(r + 196, data);
        im.Vec(r + 220, f.preRotation);
        im.Vec(r + 232, f.postRotation);
    }

    for (size_t k = 0; k < textures.size(); ++k) {
        const TextureSpec& t = textures[k];
        const uint32_t r = L.textures[k];
        im.U32(r + 8, addString(t.name));
        im.I32(r + 12, int32_t(k));
        // An empty path becomes offset 0, not the offset of an empty string.
        im.U32(r + 16, t.colorPath.empty() ? 0 : addString(t.colorPath));
        im.U32(r + 20, t.alphaPath.empty() ? 0 : addString(t.alphaPath));
        im.I32(r + 24, t.bump);
        im.F32(r + 28, t.bumpDistance);
        im.I32(r + 32, t.addressU);
        im.I32(r + 36, t.addressV);
        im.I32(r + 40, t.filter);
        im.U8(r + 52, t.flags);
        im.F32(r + 56, t.uvScaleU);
        im.F32(r + 60, t.uvScaleV);
    }

    for (size_t k = 0; k < materials.size(); ++k) {
        const MaterialSpec& m = materials[k];
        const uint32_t r = L.materials[k];
        im.U32(r + 8, addString(m.name));
        im.I32(r + 12, int32_t(k));
        im.Floats(r + 16, m.diffuse.data(), 4);
        im.Floats(r + 32, m.ambient.data(), 4);
        im.Floats(r + 48, m.specular.data(), 4);
        im.Floats(r + 64, m.emissive.data(), 4);
        im.F32(r + 80, m.power);
        for (int g = 0; g < 3; ++g) {
            // Three groups of 196 bytes start at +88: a layer count, then eight 24-byte layers of
            // which only the texture and blend type are written. They end at 88 + 3 * 196 = 676,
            // where the alpha-test fields begin.
            uint32_t group = r + 88 + uint32_t(g) * 196;
            im.I32(group, m.layerCounts[g]);
            for (int i = 0; i < 8; ++i) {
                im.I32(group + 4 + uint32_t(i) * 24, m.layers[g][i].texture);
                im.I32(group + 8 + uint32_t(i) * 24, m.layers[g][i].blendType);
            }
        }
        im.I32(r + 676, m.alphaTestMode);
        im.I32(r + 680, m.alphaTestFunction);
        im.I32(r + 684, m.alphaTestReference);
        im.I32(r + 688, m.blendMode);
        im.I32(r + 692, m.blendParam);
        uint32_t toon = 0;
        if (m.hasToon) {
            const ToonSpec& t = m.toon;
            // The toon block is allocated only when hasToon is set; otherwise the record's word at
            // +712 is 0.
            toon = im.Alloc(48);
            im.I32(toon, t.type);
            im.I32(toon + 4, t.texture3);
            im.I32(toon + 8, t.texture4);
            im.I32(toon + 12, t.mode3);
            im.I32(toon + 16, t.mode4);
            im.F32(toon + 20, t.outlineWidth);
            im.Floats(toon + 24, t.outlineColor.data(), 4);
            im.F32(toon + 40, t.outlineScreenWidth);
            im.U8(toon + 44, t.sphereFlag);
            im.U8(toon + 45, t.sphereBlend);
            im.U16(toon + 46, uint16_t(t.sphereTexture));
        }
        L.toonBlocks.push_back(toon);
        im.U32(r + 712, toon);
    }

    for (size_t k = 0; k < lights.size(); ++k) {
        const LightSpec& l = lights[k];
        const uint32_t r = L.lights[k];
        im.U32(r + 8, addString(l.name));
        im.I32(r + 12, int32_t(k));
        im.I32(r + 16, l.value16);
        im.I32(r + 20, l.value20);
        im.Floats(r + 24, l.colors.data(), 12);
        for (size_t i = 0; i < 7; ++i) im.U32(r + 72 + 4 * uint32_t(i), l.words[i]);
    }

    int64_t faceTotal = 0;
    for (size_t k = 0; k < meshes.size(); ++k) {
        const MeshSpec& m = meshes[k];
        const uint32_t r = L.meshes[k];
        int firstList = -1, listCount = 0, triangles = 0;
        for (size_t j = 0; j < lists.size(); ++j)
            if (lists[j].mesh == int(k)) {
                if (firstList < 0) firstList = int(j);
                ++listCount;
                triangles += int(lists[j].indices.size() / 3);
            }
        // Faces are the lists' index counts divided by 3 unless faceCount is non-negative; for
        // example, 17700 indices give 5900.
        const int faces = m.faceCount < 0 ? triangles : m.faceCount;
        faceTotal += faces;
        im.I32(r + 8, int32_t(k));
        im.U32(r + 12, RecordAt(L.frames, m.frame));
        im.U32(r + 16, RecordAt(L.materials, m.material));
        im.U32(r + 20, m.change.wordIndex);
        im.U32(r + 24, drawTable + m.change.position);
        im.U32(r + 28, m.change.mask);
        im.U32(r + 32, m.change.words);
        im.U32(r + 36, m.hasVertexColors);
        im.U32(r + 40, m.value40);
        im.U8(r + 44, m.nonOpaqueVertexColors);
        im.U8(r + 45, m.shapeChanged);
        im.I32(r + 48, listCount);
        im.U32(r + 52, RecordAt(L.lists, firstList));
        im.U8(r + 56, m.backCulling);
        im.U8(r + 57, m.value57);
        im.U8(r + 58, m.uvSetCount);
        im.U8(r + 59, m.uvValuesPerSet);
        im.U32(r + 60, m.flags);
        im.I32(r + 64, m.vertexCount);
        im.I32(r + 68, faces);
        uint32_t stream = im.Place(m.stream);
        L.meshStreams.push_back(stream);
        im.U32(r + 72, stream);
    }

    int64_t kindVertices[3] = {}, freeBytes = 0, numbers = 0, indexTotal = 0;
    for (size_t k = 0; k < lists.size(); ++k) {
        const ListSpec& l = lists[k];
        const uint32_t r = L.lists[k];
        im.I32(r + 8, int32_t(k));
        im.U32(r + 12, RecordAt(L.meshes, l.mesh));
        im.U16(r + 16, l.kind);
        im.U16(r + 18, l.flags);
        // The counts are 16-bit fields, so lists with more than 65535 vertex numbers or indices
        // are stored truncated.
        im.U16(r + 20, uint16_t(l.vertexNumbers.size()));
        im.U16(r + 22, uint16_t(l.indices.size()));
        uint32_t data = im.Place(EncodeListData(l));
        L.listData.push_back(data);
        im.U32(r + 24, data);
        // Kinds 0 to 2 add to per-kind vertex totals, while kind 3 adds FreeListUnit(max bones)
        // bytes per vertex to the total in header word 136.
        if (l.kind < 3) kindVertices[l.kind] += int64_t(l.vertexNumbers.size());
        if (l.kind == 3) freeBytes += int64_t(FreeListUnit(l.maxBonesPerVertex)) * int64_t(l.vertexNumbers.size());
        numbers += int64_t(l.vertexNumbers.size());
        indexTotal += int64_t(l.indices.size());
    }

    for (size_t k = 0; k < skinBones.size(); ++k) {
        const SkinBoneSpec& b = skinBones[k];
        const uint32_t r = L.skinBones[k];
        im.I32(r + 8, int32_t(k));
        im.I32(r + 12, b.frame);
        im.Floats(r + 16, b.offsetMatrix.data(), 12);
        im.I32(r + 64, b.identity);
        im.I32(r + 68, b.userCount >= 0 ? b.userCount : int32_t(b.users.size()));
        // A user pointer is written only for users given as a non-empty list; reserved entries get
        // none.
        im.U32(r + 72, b.usersGiven && !b.users.empty() ? L.userArray + 8 * userSlices[k] : 0);
    }

    // These run after frames and meshes have their records, because they resolve frame and mesh
    // offsets and write shape links into frame records. They also add strings, so they must come
    // before the table is placed.
    WriteAnimations(*this, im, addString);
    WriteShapes(*this, im, addString);
    WritePhysics(*this, im, addString);

    // The table is placed last, once every name has been added; strings added after this would not
    // be in the file.
    L.stringTable = im.Place(table);

    // Header
    int64_t positionBytes = 0, normals = 0;
    for (const FrameSpec& f : frames)
        if (f.positionCount != 0) {
            // Each position counts 12 bytes plus 8 per bone slot; for example, the humanoid body's
            // 3000 positions with 4 slots give 132000.
            positionBytes += int64_t(f.positionCount) * (12 + 8 * int64_t(f.maxBonesPerVertex));
            normals += f.normalCount;
        }
    im.U32(8, modelValue8);
    im.I32(16, int32_t(drawMaterialChangeTable.size()));
    im.I32(20, int32_t(matrixChangeTable.size()));
    im.U32(24, drawTable);
    im.U32(28, matrixTable);
    im.I32(32, int32_t(frames.size()));
    // Empty sections pass -1, which RecordAt writes as a null first-record offset.
    im.U32(36, RecordAt(L.frames, frames.empty() ? -1 : 0));
    im.I32(40, topLevel);
    im.U32(44, RecordAt(L.frames, firstTop));
    im.U32(48, RecordAt(L.frames, lastTop));
    im.I32(52, int32_t(boneEntries.size()));
    im.U32(56, L.frameSkinBoneArray);
    im.I32(60, int32_t(materials.size()));
    im.U32(64, RecordAt(L.materials, materials.empty() ? -1 : 0));
    im.I32(68, int32_t(textures.size()));
    im.U32(72, RecordAt(L.textures, textures.empty() ? -1 : 0));
    im.I32(76, int32_t(meshes.size()));
    im.U32(80, RecordAt(L.meshes, meshes.empty() ? -1 : 0));
    im.I32(84, int32_t(lights.size()));
    im.U32(88, RecordAt(L.lights, lights.empty() ? -1 : 0));
    im.I32(92, int32_t(skinBones.size()));
    im.U32(96, RecordAt(L.skinBones, skinBones.empty() ? -1 : 0));
    im.I32(100, int32_t(userEntries.size()));
    im.U32(104, L.userArray);
    im.I32(108, int32_t(lists.size()));
    im.U32(112, RecordAt(L.lists, lists.empty() ? -1 : 0));
    im.I32(124, int32_t(kindVertices[0]));
    im.I32(128, int32_t(kindVertices[1]));
    im.I32(132, int32_t(kindVertices[2]));
    im.I32(136, int32_t(freeBytes));
    im.I32(140, int32_t(positionBytes));
    im.I32(144, int32_t(normals));
    im.I32(152, int32_t(faceTotal));
    im.I32(156, int32_t(numbers));
    im.I32(160, int32_t(indexTotal));
    im.I32(164, int32_t(lists.size()));
    // The same vertex-number total is written again here as an unsigned word.
    im.U32(168, uint32_t(numbers));
    // The size includes the leading NUL.
    im.I32(172, int32_t(table.size()));
    im.U32(176, L.stringTable);
    im.U8(248, modelValue248);
    im.U8(249, encoding);
    return L;
}

// Float positions followed by float normals with no weight block; this is the layout
// EncodeVertexData produces for normalKind 3 without weights, whose flags would also be 0x3 | 0x8.
std::vector<uint8_t> EncodeFloatVertexData(const std::vector<Vec3f>& positions, const std::vector<Vec3f>& normals) {
    ByteWriter w;
    for (const Vec3f& p : positions) w.F32(p.x).F32(p.y).F32(p.z);
    for (const Vec3f& n : normals) w.F32(n.x).F32(n.y).F32(n.z);
    return w.bytes;
}

std::vector<uint8_t> EncodeMeshStream(uint32_t flags, int uvSets, const std::vector<StreamVertex>& vertices) {
    ByteWriter w;
    // Index codes 1, 2 and 3 mean 8-, 16- and 32-bit values; code 0 writes nothing.
    auto index = [&](uint32_t code, uint32_t v) {
        if (code == 1) w.U8(v);
        else if (code == 2) w.U16(v);
        else if (code == 3) w.U32(v);
    };
    auto colors = [&](const StreamVertex& v) {
        for (uint8_t b : v.diffuse) w.U8(b);
        for (uint8_t b : v.specular) w.U8(b);
    };
    // Flag 0x20 stores the colours once, taken from the first vertex, instead of once per vertex
    // after the indices.
    if ((flags & 0x20) && !vertices.empty()) colors(vertices[0]);
    for (const StreamVertex& v : vertices) index(flags & 3, v.position);
    for (const StreamVertex& v : vertices) index((flags >> 2) & 3, v.normal);
    if (!(flags & 0x20))
        for (const StreamVertex& v : vertices) colors(v);
    for (const StreamVertex& v : vertices)
        for (int s = 0; s < uvSets; ++s) {
            // at() throws when a vertex has fewer UV pairs than uvSets.
            const std::array<float, 2>& uv = v.uvs.at(size_t(s));
            // Flag 0x10 stores each UV as a 16-bit fraction of 1, rounded half up.
            if (flags & 0x10) w.U16(uint32_t(uv[0] * 65535.0f + 0.5f)).U16(uint32_t(uv[1] * 65535.0f + 0.5f));
            else w.F32(uv[0]).F32(uv[1]);
        }
    if (flags & 0x40)
        for (size_t i = 0; i < vertices.size(); i += 8) {
            uint8_t bits = 0;
            for (size_t j = 0; j < 8 && i + j < vertices.size(); ++j)
                if (vertices[i + j].toonBit) bits |= uint8_t(1u << j);
            w.U8(bits);
        }
    return w.bytes;
}

Mv1Builder MakeTriangleModel() {
    Mv1Builder b;
    FrameSpec root;
    root.name = "Root";
    // Flags matching the unweighted float data encoded below.
    root.vertexFlags = 0x3 | 0x8;
    root.positionCount = 3;
    root.normalCount = 3;
    root.vertexData = EncodeFloatVertexData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    b.frames.push_back(root);
    MaterialSpec material;
    material.name = "Mat";
    b.materials.push_back(material);
    MeshSpec mesh;
    mesh.frame = 0;
    mesh.material = 0;
    mesh.flags = 0x2 | 0x8;   // 16-bit position and normal indices
    mesh.vertexCount = 3;
    std::vector<StreamVertex> vertices(3);
    for (uint32_t i = 0; i < 3; ++i) vertices[i].position = vertices[i].normal = i;
    // No UV sets are written, so these vertices need no uvs entries.
    mesh.stream = EncodeMeshStream(mesh.flags, 0, vertices);
    b.meshes.push_back(mesh);
    ListSpec list;
    // The list maps its three indices onto the three stream vertices in order.
    list.vertexNumbers = {0, 1, 2};
    list.indices = {0, 1, 2};
    b.lists.push_back(list);
    return b;
}

// One candidate per 4-byte hash; a match repeating the previous distance
// takes the shortest code.
std::vector<uint8_t> LzCompress(const std::vector<uint8_t>& body) { return EncodeLzBlock(body); }

std::vector<uint8_t> PackMv1Compressed(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> file = {'M', 'V', '1', '1'};
    // Like PackMv1, it drops the image's first 4 bytes and puts the tag in front.
    std::vector<uint8_t> block = LzCompress(std::vector<uint8_t>(image.begin() + 4, image.end()));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}
