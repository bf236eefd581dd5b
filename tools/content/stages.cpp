// stages.cpp - the arena and the training stage as rigid geometry.
//
// Both are drawn at scale 0.5 and height -10, so a model point (x, y, z)
// lies at world (x / 2, y / 2 - 10, z / 2): floors whose top is at model
// y = 20 lie at world y = 0.
#include "stages.h"

#include "mesh_builder.h"

namespace content {

namespace {

constexpr float kFloorTop = 20;

// A flat disc facing up, with planar texture coordinates; with an inner
// radius, a ring with a hole in the middle. One band of triangles from the
// inside to the rim: on a plane, texture coordinates and light are the same
// however it is cut, and every triangle costs vertex and set-up work in both
// passes of every frame.
void Disc(Geometry& g, int material, V3 centre, float radius, float uvScale, int sides = 64, float innerRadius = 0) {
    auto mark = g.Mark();
    std::vector<std::pair<float, float>> profile = {{0, innerRadius}, {0, radius}};
    // A lathe along -Y makes a disc facing +Y from a profile at one height.
    g.Lathe(material, centre, centre + V3{0, -1, 0}, profile, sides);
    g.ProjectUvs(mark, uvScale);
}

}  // namespace

ModelFiles BuildArena() {
    enum { FLOOR, STONE, GROUND, TRIM, COUNT };
    std::vector<MaterialDesc> materials(COUNT);
    materials[FLOOR] = {"Floor", {0.9f, 0.88f, 0.82f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.45f, 6, 0};
    materials[STONE] = {"Stone", {0.8f, 0.78f, 0.74f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.45f, 6, 1};
    materials[GROUND] = {"Ground", {0.2f, 0.2f, 0.26f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f, 2};
    materials[TRIM] = {"Trim", {0.55f, 0.25f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, 0.45f, 10};

    // The fighting floor: radius 440 (220 in the world, beyond the 210 the
    // player is held within), a slab 20 deep with a red stone emblem inlaid.
    Geometry floor(COUNT);
    Disc(floor, FLOOR, {0, kFloorTop, 0}, 440, 1.0f / 80);
    floor.Lathe(FLOOR, {0, 0, 0}, {0, kFloorTop, 0}, {{0, 440}, {kFloorTop, 440}}, 64);
    floor.Lathe(TRIM, {0, kFloorTop, 0}, {0, kFloorTop + 1, 0}, {{0, 74}, {0.3f, 70}, {0.3f, 0}}, 48);
    floor.Lathe(TRIM, {0, kFloorTop, 0}, {0, kFloorTop + 1, 0}, {{0, 164}, {0.3f, 160}, {0.3f, 154}, {0, 150}}, 64);

    // A low wall around the floor and eight pillars outside it.
    Geometry wall(COUNT);
    wall.Lathe(STONE, {0, kFloorTop, 0}, {0, 60, 0},
               {{-20, 472}, {30, 472}, {34, 466}, {34, 446}, {30, 440}, {0, 440}}, 96, {1, 0, 0}, {1, 1}, 24);
    for (int i = 0; i < 8; ++i) {
        float a = 2 * kPi * (float(i) + 0.5f) / 8;
        V3 base{560 * std::sin(a), 0, 560 * std::cos(a)};
        float height = i % 3 == 2 ? 140 : 260;   // some have fallen
        wall.Lathe(STONE, base, base + V3{0, 1, 0},
                   {{0, 0}, {0, 34}, {18, 34}, {22, 26}, {height - 14, 23}, {height - 8, 32}, {height, 32}, {height, 0}},
                   16, {1, 0, 0}, {1, 1}, 3);
    }

    // The ground beyond the wall, a little lower, so the arena is not an island
    // in the void. It starts under the wall: a whole disc would lie hidden
    // under the floor and still cost its fill in both passes every frame.
    Disc(wall, GROUND, {0, kFloorTop - 6, 0}, 1100, 1.0f / 200, 48, 450);

    ModelFiles files;
    files.textureNames = {"ArenaFloor.png", "ArenaStone.png"};
    Mv1Builder& b = files.model;
    AddTexture(b, "ArenaFloor", files.textureNames[0]);
    AddTexture(b, "ArenaStone", files.textureNames[1]);
    AddMaterials(b, materials);
    Encoding enc;
    enc.normalKind = 2;
    AddRigidGeometry(b, floor, materials, "Floor", enc);
    AddRigidGeometry(b, wall, materials, "Wall", enc);
    return files;
}

ModelFiles BuildTrainingStage() {
    enum { DECK, KERB, GLOW, GROUND, PAD, COUNT };
    std::vector<MaterialDesc> materials(COUNT);
    materials[DECK] = {"Deck", {0.85f, 0.87f, 0.92f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.45f, 6, 0};
    materials[KERB] = {"Kerb", {0.35f, 0.37f, 0.42f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, 0.45f, 8};
    materials[GLOW] = {"Glow", {0.3f, 0.85f, 1.0f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.2f, 0.6f, 0.8f, 1}, 0.6f, 20};
    materials[GROUND] = {"Ground", {0.16f, 0.17f, 0.22f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f, 2};
    materials[PAD] = {"Pad", {0.25f, 0.35f, 0.6f, 1}, {0.4f, 0.4f, 0.4f, 1}, {0.05f, 0.1f, 0.25f, 1}, 0.5f, 20};

    // The deck runs from behind the start (model z -160, world -80) past the
    // warp gate (model z -400, world -200).
    const float zNear = -60, zFar = -480, halfWidth = 110;
    Geometry deck(COUNT);
    {
        auto mark = deck.Mark();
        float length = zNear - zFar;
        deck.Box(DECK, {M3{}, {0, kFloorTop - 10, (zNear + zFar) / 2}}, {halfWidth, 10, length / 2});
        deck.ProjectUvs(mark, 1.0f / 64);
    }
    // Kerbs along both edges with glowing strips on top, and a kerb behind the
    // start; the open far end leads on to the gate.
    for (float x : {-1.0f, 1.0f}) {
        deck.Box(KERB, {M3{}, {x * (halfWidth + 6), kFloorTop + 5, (zNear + zFar) / 2}}, {6, 5 + 10, (zNear - zFar) / 2});
        deck.Box(GLOW, {M3{}, {x * (halfWidth + 6), kFloorTop + 10.4f, (zNear + zFar) / 2}}, {2, 0.5f, (zNear - zFar) / 2});
    }
    deck.Box(KERB, {M3{}, {0, kFloorTop + 5, zNear + 6}}, {halfWidth + 12, 15, 6});
    // Chevrons on the deck pointing to the gate (-Z).
    for (int i = 0; i < 4; ++i) {
        float z = -200 - 45 * float(i);
        for (float x : {-1.0f, 1.0f}) {
            M3 rot = RotY(x * Radians(35));
            deck.Box(GLOW, {rot, {x * 14, kFloorTop + 0.4f, z}}, {3, 0.4f, 22});
        }
    }
    // The gate: a round pad of the gate's radius (25 in the world) and two
    // pylons with lights.
    const V3 gate{0, kFloorTop, -400};
    deck.Lathe(PAD, gate, gate + V3{0, 1, 0}, {{0, 50}, {0.6f, 44}, {0.6f, 0}}, 48);
    deck.Lathe(GLOW, gate, gate + V3{0, 1, 0}, {{0.2f, 56}, {0.8f, 56}, {0.8f, 50}, {0.2f, 50}}, 48);
    for (float x : {-1.0f, 1.0f}) {
        V3 base = gate + V3{x * 78, 0, 0};
        deck.Box(KERB, {M3{}, base + V3{0, 60, 0}}, {8, 60, 8}, {0.6f, 0.6f});
        deck.Ellipsoid(GLOW, {M3{}, base + V3{0, 128, 0}}, {7, 7, 7}, 10, 6);
    }

    Geometry ground(COUNT);
    Disc(ground, GROUND, {0, kFloorTop - 30, -260}, 700, 1.0f / 200, 48);

    ModelFiles files;
    files.textureNames = {"TrainingDeck.png"};
    Mv1Builder& b = files.model;
    AddTexture(b, "TrainingDeck", files.textureNames[0]);
    AddMaterials(b, materials);
    Encoding enc;
    enc.packedPositions = true;
    enc.normalKind = 1;
    AddRigidGeometry(b, deck, materials, "Deck", enc);
    AddRigidGeometry(b, ground, materials, "Ground", enc);
    return files;
}

}  // namespace content
