// Malformed files: each case breaks one bound of a valid model and must be
// refused with -1 for that reason, with the handle released; no case may
// read or write outside a buffer (the tests run under ASan and UBSan).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "kit_model.h"
#include "reader_test_support.h"

namespace {

// Two frames (a long-named root with a light, a skinned child with three
// positions), a skin bone, a textured toon material, a light, one mesh and
// one triangle list of each kind 0-3, and both change tables.
Mv1Builder MakeRichModel() {
    Mv1Builder b;
    // Both table sizes end up in the header; the shape and physics cases that aim a reference at
    // offset 4 or 12 read them as indices 8 and 4, so resizing these tables changes those cases.
    b.drawMaterialChangeTable.assign(8, 0);
    b.matrixChangeTable.assign(4, 0);
    FrameSpec root;
    root.name = "RootFrameWithAVeryLongNameForTheStringTests";
    root.light = 0;
    FrameSpec child;
    child.name = "Child";
    child.parent = 0;
    child.drawMaterialChange = {0, 0, 1, 1};
    child.matrixChange = {0, 0, 1, 1};
    child.vertexFlags = 0x3;   // float normals, 8-bit bones and weights
    child.maxBonesPerVertex = 1;
    child.positionCount = child.normalCount = 3;
    child.usedSkinBones = {0};
    ByteWriter data;
    for (int i = 0; i < 3; ++i) data.F32(float(i)).F32(0).F32(0);
    // With one bone per vertex each list is full and has no terminator: two bytes per vertex, bone
    // 0 with weight 0xFF, which is 1.0. The case that edits position 1's bone counts on this
    // 2-byte step after 36 bytes of positions.
    for (int i = 0; i < 3; ++i) data.U8(0).U8(0xFF);
    // Normals (0, 0, -1) follow the weights, making 36 + 6 + 36 = 78 bytes of vertex data.
    for (int i = 0; i < 3; ++i) data.F32(0).F32(0).F32(-1);
    child.vertexData = data.bytes;
    b.frames = {root, child};
    SkinBoneSpec bone;
    bone.frame = 0;
    bone.users = {{1, 0}};
    b.skinBones = {bone};
    b.textures.resize(1);
    b.textures[0].name = "Tex";
    MaterialSpec material;
    material.name = "Mat";
    material.layerCounts[0] = 1;
    material.hasToon = true;
    b.materials = {material};
    b.lights.resize(1);
    b.lights[0].name = "Lamp";
    MeshSpec mesh;
    mesh.frame = 1;
    mesh.material = 0;
    mesh.flags = 0x2 | 0x8;
    mesh.vertexCount = 3;
    std::vector<StreamVertex> v(3);
    // Vertex i uses position i and normal i, the child's three; the index cases push these to 3
    // and 7.
    for (uint32_t i = 0; i < 3; ++i) v[i].position = v[i].normal = i;
    mesh.stream = EncodeMeshStream(mesh.flags, 0, v);
    b.meshes = {mesh};
    for (uint16_t kind = 0; kind < 4; ++kind) {
        ListSpec l;
        l.kind = kind;
        // Only kinds 1 and 2 carry a bone list; the bone-count case grows list 1's to 55.
        if (kind == 1 || kind == 2) l.bones = {0};
        l.maxBonesPerVertex = 2;
        // Each list covers all three vertices with one triangle, so the index cases need only push
        // one value to 3.
        l.vertexNumbers = {0, 1, 2};
        l.indices = {0, 1, 2};
        b.lists.push_back(l);
    }
    // An animation set for both frames, a shape of the child and two rigid
    // bodies with a joint.
    KeySetSpec move;
    // Two keys at times 0 and 1, with three values each.
    move.times = {0, 1};
    move.values = {0, 0, 0, 1, 1, 1};
    KeySetSpec turn;
    turn.keyType = 5;
    turn.dataType = 2;
    turn.flags = 0x0001;
    turn.values = {0.5f};
    AnimSetSpec set;
    set.name = "Move";
    set.totalTime = 1;
    set.anims.resize(2);
    set.anims[0].frame = 0;
    set.anims[0].keySets = {move};
    set.anims[1].frame = 1;
    // The key sets come in order move, turn, move, so key set 1, which the key-count cases patch,
    // is the turn.
    set.anims[1].keySets = {turn, move};
    b.animSets = {set};
    ShapeSpec shape;
    shape.name = "Shape";
    shape.frame = 1;
    shape.meshes.resize(1);
    // The one shape vertex moves mesh vertex 2 by (0, 1, 0); shape cases push that number to 3 or
    // add a second vertex.
    shape.meshes[0].vertices = {{2, {0, 1, 0}, {0, 0, 0}}};
    b.shapes = {shape};
    b.rigidBodies.resize(2);
    b.rigidBodies[0].name = "Body";
    // Only the first body follows a frame; the joint links body 0 and body 1.
    b.rigidBodies[0].frame = 1;
    b.rigidBodies[1].name = "Other";
    b.joints.resize(1);
    b.joints[0].name = "Joint";
    b.joints[0].body1 = 0;
    b.joints[0].body2 = 1;
    return b;
}

// A case runs change, then Build, then patch, and expects the read to fail with an error
// containing reason.
struct MalformedCase {
    const char* what;
    std::function<void(Mv1Builder&)> change;          // on the records, before layout
    std::function<void(Mv1Layout&)> patch;            // on the laid-out image
    const char* reason;                               // part of MV1LastReadError()
};

using L = Mv1Layout;
namespace H = Mv1HeaderField;
// Keep and Leave do nothing, for cases that only patch the image or only change the records.
void Keep(Mv1Builder&) {}
void Leave(L&) {}

// The image size as a 32-bit offset; cases subtract from it to aim a field a few bytes short of
// the end.
uint32_t Size(const L& l) { return uint32_t(l.image.size()); }

const std::vector<MalformedCase>& Cases() {
    // Cases are grouped by the bound they break; each starts from a fresh rich model, so no case
    // sees another's edits.
    static const std::vector<MalformedCase> cases = {
        // Chains
        {"frame link outside the image", Keep, [](L& l) { l.Put32(l.frames[0] + 4, 0xFFFFFF00u); },
         "frame 1 lies outside the file"},
        {"first mesh outside the image", Keep, [](L& l) { l.Put32(80, Size(l) - 40); }, "mesh 0 lies outside"},
        {"more frames counted than chained", Keep, [](L& l) { l.Put32(H::FrameCount, 3); },
         "frame 2 lies outside the file (offset 0)"},
        {"list carries another index", Keep, [](L& l) { l.Put32(l.lists[2] + 8, 5); }, "triangle list 2 carries the index 5"},
        // References
        {"parent reference outside the image", Keep, [](L& l) { l.Put32(l.frames[1] + 56, Size(l) - 2); },
         "reference to a frame lies outside"},
        {"parent after its child", Keep, [](L& l) { l.Put32(l.frames[1] + 56, l.frames[1]); },
         "frame 1's parent (1) does not come before it"},
        {"mesh material names no material", Keep, [](L& l) { l.Put32(l.meshes[0] + 16, l.frames[1]); },
         "names a frame or material that does not exist"},
        {"list names no mesh", Keep, [](L& l) { l.Put32(l.lists[0] + 12, 0); }, "triangle list 0 names no mesh"},
        {"a frame's meshes name another frame's positions while normals are made", Keep,
         [](L& l) {
             // Giving the root a mesh count of 1 and pointing its first mesh at the child's mesh
             // loads on its own, as a sound case shows; the failure comes from the normal pass,
             // which checks the mesh's position and normal numbers against the root, which has
             // none.
             l.Put32(l.frames[0] + 148, 1);
             l.Put32(l.frames[0] + 152, l.meshes[0]);
             l.Put32(l.frames[0] + 184, 1);    // the root takes part in the normal pass
             l.Put16(l.frames[1] + 176, 0);    // the child has no normals: the pass runs
         },
         "frame 0's mesh 0 names a position or normal the frame does not have"},
        // Slices
        {"used skin bones before the array", Keep, [](L& l) { l.Put32(l.frames[1] + 168, l.frameSkinBoneArray - 4); },
         "used skin bones lie outside"},
        {"used skin bones past the array", Keep, [](L& l) { l.Put32(l.frames[1] + 164, 2); },
         "used skin bones lie outside the frame skin-bone array"},
        {"skin-bone users past the array", Keep, [](L& l) { l.Put32(l.skinBones[0] + 68, 2); },
         "users lie outside the skin-bone user array"},
        {"a used frame skin-bone entry that names no skin bone while users are worked out",
         [](Mv1Builder& b) { b.skinBones[0].usersGiven = false; },
         [](L& l) { l.Put32(l.frameSkinBoneArray, l.skinBones[0] + 84); },
         "frame 1's used skin bone 0 names no skin bone"},
        {"change entry past its table", Keep, [](L& l) { l.Put32(l.frames[1] + 16 + 12, 3); },
         "change entry lies outside the draw-material change table"},
        {"worked-out users beyond the user count",
         [](Mv1Builder& b) {
             // Bone 0 still has one user, frame 1 at position 0, but counts none, so the user
             // array sized from the counts has no slot for it; the sound case that adds a bone
             // counting one user gives the run room and loads.
             b.skinBones[0].usersGiven = false;
             b.skinBones[0].userCount = 0;
         },
         Leave, "skin bone 0's users run past the skin-bone user array"},
        // Data offsets
        {"vertex data past the end", Keep, [](L& l) { l.Put32(l.frames[1] + 196, Size(l) - 20); }, "vertex data runs past"},
        {"a huge vertex count for a short stream", Keep, [](L& l) { l.Put32(l.meshes[0] + 64, 40000000); },
         "mesh 0's vertex stream runs past"},
        {"a huge position count for short data", Keep, [](L& l) { l.Put32(l.frames[1] + 188, 50000000); },
         "frame 1's vertex data runs past"},
        {"vertex stream past the end", Keep, [](L& l) { l.Put32(l.meshes[0] + 72, Size(l) - 3); }, "vertex stream runs past"},
        {"list data past the end", Keep, [](L& l) { l.Put32(l.lists[0] + 24, Size(l) - 2); }, "data runs past the end"},
        {"skinned list data outside", Keep, [](L& l) { l.Put32(l.lists[1] + 24, Size(l) - 1); }, "has its data outside"},
        {"toon block outside", Keep, [](L& l) { l.Put32(l.materials[0] + 712, Size(l) - 8); }, "toon block lies outside"},
        {"string table outside", Keep, [](L& l) { l.Put32(H::StringTableOffset, Size(l) - 4); }, "string table lies outside"},
        // Header totals
        {"position units short", Keep, [](L& l) { l.Put32(H::PositionUnitBytes, l.Get32(H::PositionUnitBytes) - 1); },
         "position unit bytes"},
        {"normals short", Keep, [](L& l) { l.Put32(H::FrameNormals, 2); }, "frame normals (2)"},
        {"faces short", Keep, [](L& l) { l.Put32(H::MeshFaces, 3); }, "mesh faces (3)"},
        {"vertex numbers short", Keep, [](L& l) { l.Put32(H::VertexNumbers, 11); }, "vertex numbers (11)"},
        {"indices short", Keep, [](L& l) { l.Put32(H::Indices, 0); }, "indices (0)"},
        {"rigid vertices short", Keep, [](L& l) { l.Put32(H::RigidVertices, 2); }, "rigid list vertices"},
        {"4-bone vertices short", Keep, [](L& l) { l.Put32(H::Skin4Vertices, 2); }, "4-bone list vertices"},
        {"8-bone vertices short", Keep, [](L& l) { l.Put32(H::Skin8Vertices, 0); }, "8-bone list vertices"},
        {"free-bone bytes short", Keep, [](L& l) { l.Put32(H::FreeVertexBytes, 16 * 3); }, "free-bone list vertex bytes"},
        // Strings
        {"name outside the table", Keep, [](L& l) { l.Put32(l.frames[0] + 8, l.Get32(H::StringTableSize)); },
         "string offset"},
        {"name without terminator", Keep,
         [](L& l) { l.Put8(l.stringTable + l.Get32(H::StringTableSize) - 1, 'x'); }, "no terminator"},
        {"names overflow the wide area", Keep,
         [](L& l) {
             // Both names now use the offset of the long root name, so three records convert that
             // string, and their copies overflow the wide area.
             l.Put32(l.textures[0] + 8, l.Get32(l.frames[0] + 8));
             l.Put32(l.lights[0] + 8, l.Get32(l.frames[0] + 8));
         },
         "wide string area"},
        {"a UTF-8 name that runs to the file's end", [](Mv1Builder& b) { b.encoding = 1; },
         [](L& l) {
             // Name offsets count from the string table, so Size(l) - stringTable, taken before
             // the append, names the first appended byte.
             l.Put32(l.frames[0] + 8, Size(l) - l.stringTable);
             // No 0 follows these three bytes, so the name runs to the end of the file; with a
             // terminator, as in a sound case, the same name loads.
             l.image.insert(l.image.end(), {'F', 'a', 'r'});
         },
         "has no terminator inside the file"},
        {"a UTF-8 name past the table, longer than the wide area holds", [](Mv1Builder& b) { b.encoding = 1; },
         [](L& l) {   // its end lies far past where a name that fits would have ended
             l.Put32(l.frames[0] + 8, Size(l) - l.stringTable);
             // With a terminator after 100000 bytes the string ends inside the file, so only the
             // room in the wide area is exceeded.
             l.image.insert(l.image.end(), 100000, 'A');
             l.image.push_back(0);
         },
         "wide string area"},
        {"names overflow the multibyte area",
         [](Mv1Builder& b) {
             b.encoding = 1;
             b.shareStrings = true;
             b.frames[0].name.clear();
             // Twelve copies of a three-byte UTF-8 sequence, 36 bytes; with shared strings the two
             // frames and the light name one stored string.
             for (int i = 0; i < 12; ++i) b.frames[0].name += "\xE3\x83\x9C";
             b.frames[1].name = b.lights[0].name = b.frames[0].name;
         },
         Leave, "multibyte string area"},
        // Lists and meshes
        {"more than 54 bones", [](Mv1Builder& b) { b.lists[1].bones.assign(55, 0); }, Leave, "55 bones, more than 54"},
        {"index count not a multiple of 3", [](Mv1Builder& b) { b.lists[0].indices = {0, 1, 2, 0}; }, Leave,
         "index count 4 is not a multiple of 3"},
        {"index not below the vertex count", [](Mv1Builder& b) { b.lists[3].indices = {0, 1, 3}; }, Leave,
         "index 2 is not below its vertex count 3"},
        {"vertex number not below the mesh's count", [](Mv1Builder& b) { b.lists[2].vertexNumbers = {0, 1, 3}; },
         Leave, "vertex number 2 is not below its mesh's vertex count 3"},
        {"position index outside the frame", Keep, [](L& l) { l.Put16(l.meshStreams[0] + 2, 3); },
         "names position 3 of 3"},
        {"normal index outside the frame", Keep, [](L& l) { l.Put16(l.meshStreams[0] + 6 + 4, 7); },
         "names normal 7 of 3"},
        {"more triangles than faces", Keep, [](L& l) { l.Put32(l.meshes[0] + 68, 3); }, "more than its 3 faces"},
        // Negative counts
        // A negative count counts none: what then names those entries is refused.
        {"negative position count", Keep, [](L& l) { l.Put32(l.frames[1] + 188, 0xFFFFFFFEu); },
         "mesh 0's vertex 0 names position 0 of 0"},
        {"negative mesh vertex count", Keep, [](L& l) { l.Put32(l.meshes[0] + 64, 0xFFFFFFFFu); },
         "vertex number 0 is not below its mesh's vertex count 0"},
        {"negative string table size", Keep, [](L& l) { l.Put32(H::StringTableSize, 0x80000000u); },
         "negative string table size"},
        // Sizes
        {"model data beyond the kit's limit", Keep,
         [](L& l) {   // normals the file does not store need no bytes in it
             // With vertex flags 0 the child stores no normals, so its huge normal count needs no
             // bytes and passes the file-size checks.
             l.Put16(l.frames[1] + 176, 0x0);
             l.Put32(l.frames[1] + 192, 100000000);
             // The header total is raised above the frame's count, since a total below the frames'
             // sum is refused for that instead, as the normals-short case shows.
             l.Put32(H::FrameNormals, 0x7FFFFFFF);
         },
         "more than the kit gives a model"},
        {"body shorter than the header", Keep, [](L& l) { l.image.resize(200); }, "shorter than the header"},
        // Animations
        {"a key-set stride other than 20", Keep, [](L& l) { l.Put32(H::KeySetStride, 24); },
         "key sets lie 24 bytes apart"},
        {"a packed matrix key set",
         [](Mv1Builder& b) {
             // Key type 2 with flag 0x0100 makes key set 0 one of packed matrix keys, which the
             // reader refuses.
             KeySetSpec& k = b.animSets[0].anims[0].keySets[0];
             k.keyType = 2;
             k.flags = 0x0100;
             k.keyCount = 2;
         },
         Leave, "key set 0 holds packed matrix keys"},
        {"an animation naming no set", Keep, [](L& l) { l.Put32(l.anims[1] + 4, 0); }, "animation 1 names no animation set"},
        {"an animation set reference outside the file", Keep, [](L& l) { l.Put32(l.anims[1] + 4, Size(l) - 8); },
         "reference to a animation set lies outside"},
        {"an animated frame beyond the frame count", Keep, [](L& l) { l.Put32(l.anims[0] + 8, 2); },
         "animation 0 animates frame 2 of 2"},
        {"a negative animated frame", Keep, [](L& l) { l.Put32(l.anims[0] + 8, 0xFFFFFFFFu); },
         "animation 0 animates frame -1"},
        {"key data beyond the header's area", Keep, [](L& l) { l.Put32(H::KeyDataBytes, l.Get32(H::KeyDataBytes) - 4); },
         "the header's key data bytes"},
        {"a negative key data size", Keep, [](L& l) { l.Put32(H::KeyDataBytes, 0xFFFFFFF0u); }, "negative key data size"},
        {"key times past the end", Keep, [](L& l) { l.Put32(l.keySetData[0], 0x7FFFFFFF); },
         "key set 0's data runs past the end"},
        {"a key count beyond any area", Keep, [](L& l) {   // per-key float times
             // Key set 1 is the turn; with its flags cleared every key carries its own time.
             l.Put16(l.keySets[1] + 2, 0);
             // 2^31 - 1 keys cannot fit once each needs at least 4 bytes.
             l.Put32(l.keySetData[1], 0x7FFFFFFF);
         },
         "key set 1's data runs past the end"},
        {"uniform keys whose values leave the file", Keep,
         [](L& l) {
             l.Put16(l.keySets[1] + 2, 0x0008);   // uniform times: only the values need bytes per key
             // 2^32 - 1 keys leave the file through their values alone; the fixture test further
             // down keeps a huge uniform count because its key type stores no values.
             l.Put32(l.keySetData[1], 0xFFFFFFFFu);
         },
         "key set 1's data runs past the end"},
        {"key-set data offset outside the file", Keep, [](L& l) { l.Put32(l.keySets[2] + 4, Size(l) + 4); },
         "key set 2's data runs past the end"},
        {"key sets outside the file", Keep, [](L& l) { l.Put32(H::KeySetCount, 1000); }, "the key sets lie outside"},
        {"an animation's key sets past the list", Keep, [](L& l) { l.Put32(l.anims[1] + 20, 3); },
         "animation 1's key sets lie outside"},
        {"an animation's key sets before the list", Keep, [](L& l) { l.Put32(l.anims[1] + 24, l.keySets[0] - 40); },
         "animation 1's key sets lie outside"},
        {"an animation carries another index", Keep, [](L& l) { l.Put32(l.anims[1], 0); }, "animation 1 carries the index 0"},
        {"animations back before the file's start", Keep, [](L& l) { l.Put32(H::AnimStride, uint32_t(-100000)); },
         "the animations lie outside"},
        {"animations outside the file", Keep, [](L& l) { l.Put32(H::AnimCount, 5000); }, "the animations lie outside"},
        {"a set's animations past the list", Keep, [](L& l) { l.Put32(l.animSets[0] + 20, 3); },
         "animation set 0's animations lie outside"},
        {"an animation set carries another index", Keep, [](L& l) { l.Put32(l.animSets[0] + 12, 4); },
         "animation set 0 carries the index 4"},
        // Shapes (a reference to offset 4 or 12 reads the header's change
        // table sizes, 8 and 4, as the target's index)
        {"shape section outside the file", Keep, [](L& l) { l.Put32(H::ShapeSection, Size(l) - 20); },
         "the shape section lies outside"},
        {"a negative shape count", Keep, [](L& l) { l.Put32(l.shapeSection + 8, 0xFFFFFFFFu); },
         "frame 1's shapes lie outside the shape list"},
        {"a negative shape-vertex total", Keep, [](L& l) { l.Put32(l.shapeSection + 24, 0xFFFFFFFFu); },
         "negative vertex total"},
        {"a shape vertex moves no mesh vertex", Keep, [](L& l) { l.Put32(l.shapeVertices[0], 3); },
         "moves mesh vertex 3 of 3"},
        {"shape vertices past the end", Keep, [](L& l) { l.Put32(l.shapeMeshes[0] + 20, 100000); },
         "shape mesh 0's vertices lie outside the file"},
        {"shape vertices back before the file's start",
         [](Mv1Builder& b) { b.shapes[0].meshes[0].vertices.push_back({1, {0, 1, 0}, {0, 0, 0}}); },
         [](L& l) { l.Put32(l.shapeSection + 44, uint32_t(-100000)); }, "shape mesh 0's vertices lie outside the file"},
        {"shape vertex total short", Keep, [](L& l) { l.Put32(l.shapeSection + 24, 0); }, "shape vertices (0)"},
        {"a shape mesh names no mesh", Keep, [](L& l) { l.Put32(l.shapeMeshes[0] + 12, 12); },
         "shape mesh 0 names no mesh"},
        {"a shape's meshes past the list", Keep, [](L& l) { l.Put32(l.shapes[0] + 20, 2); },
         "shape 0's meshes lie outside"},
        {"a frame's shape link outside the file", Keep, [](L& l) { l.Put32(l.frames[1] + 216, Size(l) - 4); },
         "frame 1's shape link lies outside"},
        {"a frame's shapes without a shape section", Keep, [](L& l) { l.Put32(H::ShapeSection, 0); },
         "frame 1's shapes lie outside the shape list"},
        // Physics
        {"physics section outside the file", Keep, [](L& l) { l.Put32(H::PhysicsSection, Size(l) - 8); },
         "the physics section lies outside"},
        {"a rigid body follows no frame", Keep, [](L& l) { l.Put32(l.rigidBodies[0] + 16, 4); },
         "rigid body 0 follows a frame that does not exist"},
        {"a joint names no rigid body", Keep, [](L& l) { l.Put32(l.joints[0] + 20, 4); },
         "joint 0 names a rigid body that does not exist"},
        {"rigid bodies counted beyond the chain", Keep, [](L& l) { l.Put32(l.physicsSection + 4, 3); },
         "rigid body 2 lies outside"},
    };
    return cases;
}

// Order matters: change edits the records before Build assigns offsets, and patch needs the
// offsets Build recorded in the layout.
std::vector<uint8_t> MakeCaseFile(const MalformedCase& c) {
    Mv1Builder b = MakeRichModel();
    c.change(b);
    Mv1Layout layout = b.Build();
    c.patch(layout);
    return layout.File();
}

// The baseline must load, so each refused case fails for its one broken bound rather than anything
// in the rich model itself.
TEST(Mv1Malformed, TheRichModelItselfIsValid) {
    ReadModel m;
    Read(MakeRichModel().File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    // All four lists, one of each kind 0 to 3, come through.
    EXPECT_EQ(m.base->triangleLists.size(), 4u);
}

// Files the format accepts, however odd, that a reader guarding its reads
// might be tempted to refuse: each loads and reads as the file says, and
// mv1dump prints it (dumped: a piece of what it prints, when given).
struct SoundCase {
    const char* what;
    std::function<void(Mv1Builder&)> change;
    std::function<void(Mv1Layout&)> patch;
    // Runs on the loaded base to confirm the odd values were read as the file states them.
    std::function<void(const ModelBase&)> check;
    // Searched for in mv1dump's output only when set.
    const char* dumped = nullptr;
};

// Appends bytes to the image and returns where they start.
uint32_t Append(L& l, const std::vector<uint8_t>& bytes) {
    // The current size is where the appended bytes begin; nothing earlier moves, so recorded
    // offsets stay valid.
    const uint32_t at = Size(l);
    l.image.insert(l.image.end(), bytes.begin(), bytes.end());
    return at;
}

// A record appended to the image whose index reads as 7 both where named
// records keep theirs (+12) and unnamed ones (+8): a reference to it names
// record 7, which the rich model does not have.
uint32_t AppendRecordSeven(L& l) { return Append(l, {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}); }

// The second vertex moves mesh vertex 1 and lies 28 bytes after the first, which the stride cases
// rely on.
void TwoShapeVertices(Mv1Builder& b) { b.shapes[0].meshes[0].vertices.push_back({1, {0, 1, 0}, {0, 0, 0}}); }

// Each case must load, and its check confirms values kept as the file states them, even ones that
// name no record.
const std::vector<SoundCase>& SoundCases() {
    static const std::vector<SoundCase> cases = {
        {"a frame's mesh range names another frame's mesh", Keep,
         [](L& l) {
             // The root claims the child's mesh; with no normal pass over the root, nothing checks
             // the mesh's positions against it, unlike the refused case of the same name.
             l.Put32(l.frames[0] + 148, 1);
             l.Put32(l.frames[0] + 152, l.meshes[0]);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.frames[0].firstMesh, 0);
             EXPECT_EQ(b.frames[0].meshCount, 1);
             // The mesh keeps frame 1: a frame's range does not change the mesh's own frame.
             EXPECT_EQ(b.meshes[0].frame, 1);
         }},
        {"a list outside its mesh's lists", Keep, [](L& l) { l.Put32(l.meshes[0] + 48, 3); },
         [](const ModelBase& b) {
             // The mesh counts three lists, yet list 3 still names mesh 0 and the mesh's fourth
             // face keeps list position 3.
             EXPECT_EQ(b.meshes[0].triangleListCount, 3);
             EXPECT_EQ(b.triangleLists[3].mesh, 0);
             EXPECT_EQ(b.faces[size_t(b.meshes[0].firstFace) + 3].listPosition, 3);
         }},
        {"a texture chain that names one record three times", Keep,
         [](L& l) {
             // The texture links to itself and the header counts three, so the chain visits one
             // record three times.
             l.Put32(l.textures[0] + 4, l.textures[0]);
             l.Put32(H::TextureCount, 3);
             // The diffuse layer names position 2, the chain's last.
             l.Put32(l.materials[0] + 92, 2);   // the diffuse layer names the last position
         },
         [](const ModelBase& b) {
             ASSERT_EQ(b.textures.size(), 1u) << "the record is read once";
             EXPECT_EQ(b.textureCount, 3);
             // Positions 0 to 2 all resolve to the one record; 3 lies past the count and gives
             // null.
             EXPECT_EQ(b.TextureAt(2), &b.textures[0]);
             EXPECT_EQ(b.TextureAt(3), nullptr);
             EXPECT_EQ(Utf8(b, b.textures[0].name), "Tex");
             EXPECT_TRUE(b.textures[0].builtin);
         }},
        // Each position kept as a record, or even as the index of one, this
        // chain would take more than the model's memory cap: the positions
        // past the first that comes back cost nothing.
        {"a texture chain that loops on itself 2^31 - 1 times", Keep,
         [](L& l) {
             // A self-link counted 2^31 - 1 times: only one record is stored, and the count is
             // kept whole.
             l.Put32(l.textures[0] + 4, l.textures[0]);
             l.Put32(H::TextureCount, 0x7FFFFFFF);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.textures.size(), 1u);
             EXPECT_EQ(b.textureCount, 0x7FFFFFFF);
             // The last position, 2^31 - 2, still resolves to record 0; the dump prints the count
             // and the position where the cycle starts.
             EXPECT_EQ(b.TextureAt(0x7FFFFFFE), &b.textures[0]);
         },
         "\"texture_count\":2147483647,\"texture_cycle_start\":0"},
        {"a texture record whose unread UV scale lies past the file", Keep,
         [](L& l) {
             // Copies the texture record's first 53 bytes to the end of the file and points header
             // field 72 at the copy, which the check then reads as texture 0; the rest of the
             // record lies past the file and is never read.
             std::vector<uint8_t> record(l.image.begin() + l.textures[0], l.image.begin() + l.textures[0] + 53);
             l.Put32(72, Append(l, record));
         },
         [](const ModelBase& b) { EXPECT_EQ(Utf8(b, b.textures[0].name), "Tex"); }},
        {"layer and toon textures that name no texture", Keep,
         [](L& l) {
             // Texture 1 does not exist; the layer and toon references are kept as numbers.
             l.Put32(l.materials[0] + 92, 1);
             l.Put32(l.toonBlocks[0] + 4, 1);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.materials[0].diffuseLayers[0].texture, 1);
             EXPECT_EQ(b.materials[0].toonTexture3, 1);
         }},
        {"a toon block of 45 bytes at the file's end, without sphere map", Keep,
         [](L& l) {
             // 45 zero bytes with type 2, at the very end of the file; the sphere map comes out as
             // -1.
             std::vector<uint8_t> toon(45, 0);
             toon[0] = 2;
             l.Put32(l.materials[0] + 712, Append(l, toon));
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.materials[0].toonType, 2);
             EXPECT_EQ(b.materials[0].sphereMapTexture, -1);
         }},
        {"negative counts of a frame, a skin bone and an animation", Keep,
         [](L& l) {
             l.Put32(l.frames[1] + 148, 0xFFFFFFFFu);   // meshes
             l.Put32(l.frames[1] + 156, 0xFFFFFFFFu);   // skin-bone records: kept as read
             l.Put32(l.skinBones[0] + 68, 0xFFFFFFFFu);
             l.Put32(l.anims[1] + 20, 0xFFFFFFFFu);
         },
         [](const ModelBase& b) {
             // A negative mesh count reads as none, while the skin-bone record count keeps its -1.
             EXPECT_EQ(b.frames[1].meshCount, 0);
             EXPECT_EQ(b.frames[1].skinBoneRecordCount, -1);
             // Negative user and key-set counts read as none.
             EXPECT_EQ(b.skinBones[0].users.count, 0);
             EXPECT_EQ(b.anims[1].keySetCount, 0);
         }},
        {"negative counts in the header", [](Mv1Builder& b) { b = Mv1Builder(); },
         [](L& l) {
             // An empty builder with twelve header counts set to -1; each array the check names
             // comes out empty.
             for (uint32_t field : {32, 52, 60, 68, 76, 84, 92, 100, 108, 192, 204, 216}) l.Put32(field, 0xFFFFFFFFu);
         },
         [](const ModelBase& b) {
             EXPECT_TRUE(b.frames.empty() && b.materials.empty() && b.textures.empty() && b.meshes.empty());
             EXPECT_TRUE(b.lights.empty() && b.skinBones.empty() && b.triangleLists.empty());
             EXPECT_TRUE(b.frameSkinBones.empty() && b.skinBoneUsers.empty());
             EXPECT_TRUE(b.keySets.empty() && b.anims.empty() && b.animSets.empty());
         }},
        {"worked-out users past a bone's count, inside the array",
         [](Mv1Builder& b) {
             // Bone 0 works out one user but counts none; the added bone has no users but counts
             // one, so the array has one slot.
             b.skinBones[0].usersGiven = false;
             b.skinBones[0].userCount = 0;
             SkinBoneSpec unused;
             unused.usersGiven = false;
             unused.userCount = 1;
             b.skinBones.push_back(unused);
         },
         Leave,
         [](const ModelBase& b) {
             EXPECT_EQ(b.skinBones[0].users.start, 0);
             EXPECT_EQ(b.skinBones[0].users.count, 1) << "runs on into the next bone's run";
             EXPECT_EQ(b.skinBones[1].users.count, 0);
             // That slot holds bone 0's user, frame 1.
             EXPECT_EQ(b.skinBoneUsers[0].frame, 1);
         }},
        {"a frame's shapes are another frame's", Keep,
         [](L& l) { l.Put32(l.frames[0] + 216, l.frameShapeLinks[1]); },
         [](const ModelBase& b) {
             // Frame 0's shape link now names frame 1's shapes: frame 0 lists shape 0 while the
             // shape keeps frame 1.
             EXPECT_EQ(b.frames[0].shapeCount, 1);
             EXPECT_EQ(b.frames[0].firstShape, 0);
             EXPECT_EQ(b.shapes[0].frame, 1);
         }},
        {"shape instance buffer sizes of any value", Keep,
         [](L& l) {
             // Buffer sizes are kept as signed numbers with no bound, -1 and 2^31 - 1.
             l.Put32(l.shapeSection + 40, 0xFFFFFFFFu);
             l.Put32(l.shapeSection + 56, 0x7FFFFFFFu);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.shapeBufferSizes[0], -1);
             EXPECT_EQ(b.shapeBufferSizes[3], 0x7FFFFFFF);
         }},
        {"shape vertices at stride 0", TwoShapeVertices, [](L& l) { l.Put32(l.shapeSection + 44, 0); },
         [](const ModelBase& b) {
             // Stride 0 reads the first record twice, so both entries move mesh vertex 2.
             ASSERT_EQ(b.shapeVertices.size(), 2u);
             EXPECT_EQ(b.shapeVertices[0].vertex, 2);
             EXPECT_EQ(b.shapeVertices[1].vertex, 2);
         }},
        {"shape vertices at stride -28", TwoShapeVertices,
         [](L& l) {
             // The start moves to the second record, which moves mesh vertex 1, and stride -28
             // steps back to the first, so the vertices come out 1 then 2.
             l.Put32(l.shapeMeshes[0] + 24, l.shapeVertices[0] + 28);
             l.Put32(l.shapeSection + 44, uint32_t(-28));
         },
         [](const ModelBase& b) {
             ASSERT_EQ(b.shapeVertices.size(), 2u);
             EXPECT_EQ(b.shapeVertices[0].vertex, 1);
             EXPECT_EQ(b.shapeVertices[1].vertex, 2);
         }},
        {"a UTF-8 name beyond the string table", [](Mv1Builder& b) { b.encoding = 1; },
         [](L& l) { l.Put32(l.frames[0] + 8, Append(l, {'F', 'a', 'r', 0}) - l.stringTable); },
         [](const ModelBase& b) { EXPECT_EQ(Utf8(b, b.frames[0].name), "Far"); }},
        // References nothing follows are kept, in range or not.
        {"references nothing follows that name no record", Keep,
         [](L& l) {
             // The appended record reads as index 7 in either index slot, and the rich model has
             // only two frames.
             const uint32_t seven = AppendRecordSeven(l);
             for (uint32_t field : {44, 48}) l.Put32(field, seven);   // the top-level frames
             for (uint32_t field : {60, 64, 68, 72, 160, 172}) l.Put32(l.frames[0] + field, seven);
             // Numbers the reader follows nowhere are kept as written: frame 9 for the bone and
             // (5, 3) for its user.
             l.Put32(l.skinBones[0] + 12, 9);   // the bone's frame
             l.Put32(l.userArray, 5);            // its user's frame and position
             l.Put32(l.userArray + 4, 3);
         },
         [](const ModelBase& b) {
             // Links into a record the model lacks come back as 7, unchecked.
             EXPECT_EQ(b.firstTopLevelFrame, 7);
             EXPECT_EQ(b.lastTopLevelFrame, 7);
             const ModelFrame& f = b.frames[0];
             for (int32_t link : {f.firstChild, f.lastChild, f.prevSibling, f.nextSibling, f.skinBoneRecord, f.light})
                 EXPECT_EQ(link, 7);
             EXPECT_EQ(b.skinBones[0].frame, 9);
             EXPECT_EQ(b.skinBoneUsers[0].frame, 5);
             EXPECT_EQ(b.skinBoneUsers[0].position, 3);
         }},
        {"empty runs whose first reference names no record", Keep,
         [](L& l) {
             // Runs of length zero whose first reference names record 7; nothing is read through
             // it.
             const uint32_t seven = AppendRecordSeven(l);
             l.Put32(l.frames[0] + 152, seven);   // the root has no meshes
             l.Put32(l.meshes[0] + 48, 0);
             l.Put32(l.meshes[0] + 52, seven);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.frames[0].meshCount, 0);
             EXPECT_EQ(b.frames[0].firstMesh, 7);
             EXPECT_EQ(b.meshes[0].triangleListCount, 0);
             EXPECT_EQ(b.meshes[0].firstTriangleList, 7);
         }},
        {"an empty run of lists that starts at the lowest int, its mesh's lists outside it", Keep,
         [](L& l) {
             // Both index slots hold 0x80000000 as little-endian bytes, so the record reads as
             // INT32_MIN in either.
             const uint32_t lowest = Append(l, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x80});
             l.Put32(l.meshes[0] + 48, 0);
             l.Put32(l.meshes[0] + 52, lowest);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(b.meshes[0].firstTriangleList, INT32_MIN);
             EXPECT_EQ(b.faces[size_t(b.meshes[0].firstFace)].listPosition, 0) << "list 0 at 2^31 past the run's start";
         }},
        // Skin bones and the numbers that name them.
        {"given users: a bone that gives no list of its own lists none",
         [](Mv1Builder& b) {
             // An added bone that works out its users and counts one, while bone 0 keeps the users
             // the file gives.
             SkinBoneSpec listless;
             listless.usersGiven = false;
             listless.userCount = 1;
             b.skinBones.push_back(listless);
         },
         Leave,
         [](const ModelBase& b) {
             // Its count is kept but it lists no users: bone 0's one user must not be read as its
             // own.
             EXPECT_EQ(b.skinBones[1].userCount, 1);
             EXPECT_EQ(b.skinBones[1].users.count, 0) << "it must not list bone 0's users";
             EXPECT_EQ(b.skinBones[0].users.count, 1);
         },
         "\"skin_bones\":[{\"frame\":0,\"users\":[[1,0]]},{\"frame\":0,\"users\":[]}]"},
        {"worked-out user counts that sum past the user array",
         [](Mv1Builder& b) {
             // Three bones work out their users, with stored counts 1, 1 and 0.
             b.skinBones.resize(3);
             for (SkinBoneSpec& bone : b.skinBones) {
                 bone.usersGiven = false;
                 bone.userCount = 1;
             }
             b.skinBones[2].userCount = 0;
         },
         [](L& l) { l.Put32(l.skinBones[1] + 68, 5); },   // two entries, counts of 1 + 5
         [](const ModelBase& b) {
             // The array holds the two entries Build laid out before the patch.
             ASSERT_EQ(b.skinBoneUsers.size(), 2u);
             EXPECT_EQ(b.skinBones[0].users.count, 1);
             EXPECT_EQ(b.skinBoneUsers[0].frame, 1);
             // Runs start at the sum of the stored counts before them: 0, then 1, then 1 + 5 = 6.
             EXPECT_EQ(b.skinBones[1].users.start, 1);
             EXPECT_EQ(b.skinBones[1].userCount, 0);
             EXPECT_EQ(b.skinBones[2].users.start, 6) << "a bone without users may start past the array";
             EXPECT_EQ(b.skinBones[2].users.count, 0);
         }},
        {"weight and list bone numbers past the frame's used skin bones",
         [](Mv1Builder& b) { b.lists[1].bones = {1}; },
         [](L& l) { l.Put8(l.frameData[1] + 36 + 2, 1); },   // position 1's bone
         [](const ModelBase& b) {
             // The patch wrote 1 at byte 36 + 2: past the 36 bytes of positions, that is the
             // second vertex's bone byte. The child uses one skin bone, yet bone number 1 is kept
             // both there and in list 1's bones.
             const ModelFrame& child = b.frames[1];
             EXPECT_EQ(b.weights[size_t(child.firstWeight + 1)].bone, 1);
             EXPECT_EQ(b.listBones[size_t(b.triangleLists[1].bones.start)], 1);
         }},
        {"frame skin-bone entries that name no skin bone",
         [](Mv1Builder& b) { b.frames[0].usedSkinBones = {0, 0}; },
         [](L& l) {
             l.Put32(l.frames[0] + 164, 0);   // the root's two entries are used by no frame
             // Skin-bone records lie 84 bytes apart: one record past bone 0 gives 1, four bytes
             // before it gives -1, three records past gives 3.
             l.Put32(l.frameSkinBoneArray, l.skinBones[0] + 84);
             l.Put32(l.frameSkinBoneArray + 4, l.skinBones[0] - 4);
             l.Put32(l.frameSkinBoneArray + 8, l.skinBones[0] + 3 * 84);   // the child's, while users are given
         },
         [](const ModelBase& b) {
             // With users given, nothing checks these entries, so each is kept; the refused case
             // that works out users fails on such an entry.
             EXPECT_EQ(b.frameSkinBones, (std::vector<int32_t>{1, -1, 3}));
             EXPECT_EQ(b.frames[1].usedSkinBones.start, 2);
         }},
        // Counts taken as stored.
        {"layer counts above eight and below zero", Keep,
         [](L& l) {
             // Layer counts are kept as stored, 9 and -3.
             l.Put32(l.materials[0] + 88, 9);
             l.Put32(l.materials[0] + 284, uint32_t(-3));
         },
         [](const ModelBase& b) {
             // The dump still prints eight diffuse slots, whatever the count says.
             EXPECT_EQ(b.materials[0].diffuseLayerCount, 9);
             EXPECT_EQ(b.materials[0].specularLayerCount, -3);
         },
         "\"diffuse_textures\":[0,0,0,0,0,0,0,0],"},
        {"a shape mesh of 2^31 vertices that stores none", Keep,
         [](L& l) {
             // A count of 2^31 with the vertex offset at 0: nothing is stored, and the count reads
             // unsigned.
             l.Put32(l.shapeMeshes[0] + 20, 0x80000000u);
             l.Put32(l.shapeMeshes[0] + 24, 0);
         },
         [](const ModelBase& b) {
             EXPECT_EQ(uint64_t(b.shapeMeshes[0].vertexCount), uint64_t(1) << 31) << "an unsigned count";
             EXPECT_EQ(b.shapeMeshes[0].vertices.count, 0);
         },
         "\"vertex_count\":2147483648"},
        // Animations.
        {"an animation in a set's run that names another set",
         [](Mv1Builder& b) { b.animSets.push_back(b.animSets[0]); },
         [](L& l) { l.Put32(l.anims[1] + 4, l.animSets[1]); },
         [](const ModelBase& b) {
             // Animation 1 lies in set 0's run but names set 1; the run keeps both animations and
             // each keeps its own set.
             EXPECT_EQ(b.animSets[0].firstAnim, 0);
             EXPECT_EQ(b.animSets[0].animCount, 2);
             EXPECT_EQ(b.anims[1].set, 1);
         }},
    };
    return cases;
}

// Same order as MakeCaseFile, change, Build, then patch, but the layout is returned for the caller
// to turn into a file.
Mv1Layout MakeSoundCase(const SoundCase& c) {
    Mv1Builder b = MakeRichModel();
    c.change(b);
    Mv1Layout layout = b.Build();
    c.patch(layout);
    return layout;
}

// SCOPED_TRACE tags each failure with the case's description; ASSERT ends the loop at the first
// refusal.
TEST(Mv1Malformed, OddButSoundFilesLoad) {
    for (const SoundCase& c : SoundCases()) {
        SCOPED_TRACE(c.what);
        ReadModel m;
        Read(MakeSoundCase(c).File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        c.check(*m.base);
    }
}

// EXPECT lets every case report; a refusal for some other reason fails on the find.
TEST(Mv1Malformed, EveryBrokenBoundIsRefusedForItsReason) {
    for (const MalformedCase& c : Cases()) {
        ReadModel m;
        Read(MakeCaseFile(c), m);
        EXPECT_FALSE(m.ok()) << c.what;
        EXPECT_NE(m.error.find(c.reason), std::string::npos) << c.what << ": " << m.error;
    }
}

TEST(Mv1Malformed, RefusedFilesLeaveNoModelBaseBehind) {
    ModelLoadRequest request;
    // Each call reads one image through the kit's entry point and returns a handle, or -1 when
    // refused.
    auto read = [&request](const std::vector<uint8_t>& file) {
        const std::vector<uint8_t> image = KitImage(file);
        request.image = image.data();
        request.size = file.size();
        return MV1ReadModelFile(request, 0);
    };
    EXPECT_EQ(read(MakeCaseFile(Cases().front())), -1);   // refused: no handle
    const std::vector<uint8_t> valid = MakeRichModel().File();
    // The valid file gets a handle.
    ModelBaseHandle first = read(valid);
    ASSERT_GE(first, 0);
    for (const MalformedCase& c : Cases()) EXPECT_EQ(read(MakeCaseFile(c)), -1) << c.what;
    ModelBaseHandle second = read(valid);
    // Handles are given in order, so the second valid read gets first + 1 only if no refused file
    // kept one.
    EXPECT_EQ(second, first + 1) << "a refused file kept its handle";
    // Both handles are released so they do not carry into other tests.
    ReleaseHandle(HANDLE_KIND_MODEL_BASE, first);
    ReleaseHandle(HANDLE_KIND_MODEL_BASE, second);
}

TEST(Mv1Malformed, DamagedCompressedBodies) {
    // File() gives the compressed form; each case damages one part and expects the error to name
    // it.
    std::vector<uint8_t> valid = MakeRichModel().File();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"cut in the header", [](std::vector<uint8_t>& f) { f.resize(10); }, "cut short"},
        {"cut in the stream", [](std::vector<uint8_t>& f) { f.erase(f.end() - 10, f.end()); }, "claims"},
        {"a reference before the start", [](std::vector<uint8_t>& f) { f[4 + 9] = 0xFF, f[4 + 10] = 0x00, f[4 + 11] = 9; },
         "damaged"},
        {"an unpacked size the stream cannot reach",
         [](std::vector<uint8_t>& f) { f[4 + 3] = 0x7F; }, "cannot unpack"},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy of the valid file.
        std::vector<uint8_t> file = valid;
        c.damage(file);
        ReadModel m;
        Read(file, m);
        EXPECT_FALSE(m.ok()) << c.what;
        EXPECT_NE(m.error.find(c.reason), std::string::npos) << c.what << ": " << m.error;
    }
}

std::vector<uint8_t> FixtureBytes(const char* name) {
    // Reads the whole fixture; a missing file gives an empty vector, which the size check then
    // catches.
    std::ifstream in(std::string(MODEL_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Found by fuzzing: 2,665 bytes whose key set of a type without values
// (64), with uniform times, claims about 1.1 billion keys that occupy no
// bytes. The format accepts it; what walked the keys one by one ran for
// minutes, so the count is kept whole and nothing expands it.
TEST(Mv1Malformed, KeysThatNoBytesBackKeepTheirCount) {
    const std::vector<uint8_t> file = FixtureBytes("mv1_uniform_keys_timeout.mv1");
    // The size guards against a changed fixture.
    ASSERT_EQ(file.size(), 2665u);
    ReadModel m;
    Read(file, m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelKeySet* found = nullptr;
    // The last key set of type 64 is the one checked.
    for (const ModelKeySet& k : m.base->keySets)
        if (k.keyType == 64) found = &k;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->keyCount, 1120531513u);
    EXPECT_TRUE(found->uniformTimes);
    EXPECT_EQ(found->valuesPerKey, 0);
    // With no values per key there is no first value, so it reads -1.
    EXPECT_EQ(found->firstValue, -1);
}

#ifdef MV1DUMP_PATH
// The tool that inspects model files says no, with exit code 1 and the
// kit's one line, to every malformed file, and prints the valid ones, odd
// ones included.
TEST(Mv1Malformed, Mv1dumpSaysNoToMalformedFilesAndPrintsSoundOnes) {
    // One folder per run: test runs in other build folders may go at the same time.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vorlix_mv1dump_malformed_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Each run overwrites the same case.mv1 and runs mv1dump on it.
    auto run = [&](const std::vector<uint8_t>& bytes) {
        std::filesystem::path path = dir / "case.mv1";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return RunMv1dump(path);
    };
    for (const MalformedCase& c : Cases()) {
        const Mv1dumpRun refused = run(MakeCaseFile(c));
        EXPECT_EQ(refused.exitCode, 1) << c.what;
        // Exactly one line on stderr: the kit's reason and nothing more.
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << c.what << ": " << refused.err;
    }
    // Keys that no bytes back are printed as their rule, not one by one.
    const Mv1dumpRun keys = run(FixtureBytes("mv1_uniform_keys_timeout.mv1"));
    EXPECT_EQ(keys.exitCode, 0);
    EXPECT_NE(keys.out.find("{\"key_type\":64,\"data_type\":31,\"key_count\":1120531513,\"start\":0,\"step\":0}"),
              std::string::npos);
    const Mv1dumpRun rich = run(MakeRichModel().File());
    EXPECT_EQ(rich.exitCode, 0);
    const std::string& json = rich.out;
    EXPECT_NE(json.find("\"name\":\"Child\""), std::string::npos) << json.substr(0, 200);
    EXPECT_NE(json.find("\"vertex_kind\":3"), std::string::npos);
    EXPECT_NE(json.find("\"anim_sets\":[{\"name\":\"Move\""), std::string::npos);
    EXPECT_NE(json.find("\"times\":[0,1],\"values\":[[0,0,0],[1,1,1]]"), std::string::npos);
    EXPECT_NE(json.find("\"shapes\":[{\"name\":\"Shape\",\"frame\":1,\"meshes\":[{\"mesh\":0,\"vertex_count\":1}]}]"),
              std::string::npos);
    EXPECT_NE(json.find("\"joints\":[{\"name\":\"Joint\",\"bodies\":[0,1]}]"), std::string::npos);
    // Every sound case must print with exit code 0, and its dumped piece when given.
    for (const SoundCase& c : SoundCases()) {
        const Mv1dumpRun sound = run(MakeSoundCase(c).File());
        EXPECT_EQ(sound.exitCode, 0) << c.what;
        if (c.dumped) {
            EXPECT_NE(sound.out.find(c.dumped), std::string::npos) << c.what;
        }
    }
    // EXPECT failures do not stop the test, so the folder is removed even when cases fail.
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
