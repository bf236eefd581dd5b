// mv1_fuzz_seeds DIR: writes the fuzzers' seed corpus, valid files made with
// the MV1 writer: DIR/mv1/ (whole files) and DIR/lz/ (their LZ blocks). Small
// files that name far more than they store are among them, at sizes that
// cost nothing yet: a mutated count or link makes them large.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mv1_amplifying_shapes.h"
#include "mv1_samples.h"

namespace {

// The stream is a temporary, so the file is flushed and closed when this statement ends.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Needs a file of at least four bytes: the LZ seed is every byte after the first four, and the
// same cut is applied to the uncompressed layouts too.
void WriteFileAndBlock(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& file) {
    Write(dir / "mv1" / (name + ".mv1"), file);
    Write(dir / "lz" / (name + ".lz"), std::vector<uint8_t>(file.begin() + 4, file.end()));
}

// Every key encoding in one small animation file.
Mv1Builder MakeKeyVariety() {
    namespace F = Mv1KeyFlags;
    // Relies on the sample having at least one anim set with one anim, whose key sets receive the
    // five extra encodings below.
    SampleAnimationSpec spec;
    spec.bones = 3;
    spec.keys = 5;
    Mv1Builder b = MakeSampleAnimation(spec);
    std::vector<KeySetSpec>& keys = b.animSets[0].anims[0].keySets;
    // One key with a single value; like the others, it differs from its neighbours in its flag
    // combination.
    KeySetSpec shape;
    shape.keyType = 5;
    shape.dataType = 18;
    shape.flags = F::OneKey;
    shape.shape = 1;
    shape.values = {0.5f};
    // 16-bit count, start and step with uniform times, and eight packed values with their offset
    // and scale bytes.
    KeySetSpec packed;
    packed.keyType = 7;
    packed.dataType = 0;
    packed.flags = F::CountU16 | F::UniformTimes | F::StartU16 | F::StepU16 | F::PackedValues;
    packed.start = 2;
    packed.step = 3;
    packed.valueOffsetByte = 0x21;
    packed.valueScaleByte = 0xA5;
    packed.packedValues = {1, 2, 3, 4, 5, 6, 7, 8};
    // An 8-bit count starting at zero, with packed angle values at both ends of the 16-bit range.
    KeySetSpec angles;
    angles.keyType = 5;
    angles.dataType = 2;
    angles.flags = F::CountU8 | F::UniformTimes | F::StartZero | F::PackedValues | F::Angle;
    angles.packedValues = {0, 65535};
    // Only packed times, three of them, and no values.
    KeySetSpec timesOnly;
    timesOnly.keyType = 4;
    timesOnly.flags = F::PackedTimes;
    timesOnly.packedTimes = {0, 5, 9};
    // One key of twelve floats.
    KeySetSpec matrix;
    matrix.keyType = 2;
    matrix.dataType = 0;
    matrix.flags = F::OneKey;
    matrix.values = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
    keys.insert(keys.end(), {shape, packed, angles, timesOnly, matrix});
    // A second set with nothing but a name, so the reader also sees a set that has no anims.
    AnimSetSpec empty;
    empty.name = "Empty";
    b.animSets.push_back(empty);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mv1_fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Write does not create folders, so both must exist before the first seed is written.
    std::filesystem::create_directories(dir / "mv1");
    std::filesystem::create_directories(dir / "lz");
    SampleHumanoidSpec small;
    small.bones = 6;
    small.rings = 4;
    small.segments = 5;
    small.shapesAndPhysics = true;
    // Packed and plain share one spec and differ only in the packed flag, so the same animation is
    // stored both ways.
    SampleAnimationSpec packed;
    packed.bones = 4;
    packed.keys = 6;
    packed.packed = true;
    SampleAnimationSpec plain = packed;
    plain.packed = false;
    // The triangle model gains a toon material, one texture with a colour path that its first
    // layer count points at, and one light.
    Mv1Builder toon = MakeTriangleModel();
    toon.materials[0].hasToon = true;
    toon.textures.resize(1);
    toon.textures[0].name = "Tex";
    toon.textures[0].colorPath = "tex.png";
    toon.materials[0].layerCounts[0] = 1;
    toon.lights.resize(1);
    toon.lights[0].name = "Lamp";
    const struct {
        const char* name;
        Mv1Builder builder;
    } seeds[] = {
        {"triangle", MakeTriangleModel()}, {"toon", toon},           {"humanoid", MakeSampleHumanoid(small)},
        {"anim_packed", MakeSampleAnimation(packed)}, {"anim_plain", MakeSampleAnimation(plain)},
        {"key_variety", MakeKeyVariety()},
    };
    // Each builder is built once and written twice. For example, "toon" gives mv1/toon.mv1,
    // lz/toon.lz, mv1/toon_lz.mv1 and lz/toon_lz.lz.
    for (const auto& seed : seeds) {
        const Mv1Layout layout = seed.builder.Build();
        for (bool compressed : {false, true}) {
            const std::vector<uint8_t> file = compressed ? PackMv1Compressed(layout.image) : layout.File();
            WriteFileAndBlock(dir, std::string(seed.name) + (compressed ? "_lz" : ""), file);
        }
    }
    const struct {
        const char* name;
        AmplifyingFile shape;
    } shapes[] = {
        {"texture_chain", MakeRepeatedTextureChain(64)},
        {"shared_key_sets", MakeSharedKeySetRuns(256, 16)},
        {"runs_binding_nothing", MakeRunsThatBindNothing(256)},
        {"long_frame_name", MakeLongFrameName(4096, 64)},
        {"utf8_name_refused", MakeUtf8NameOutsideTable(4096, 8, false)},
        {"utf8_name_accepted", MakeUtf8NameOutsideTable(4096, 2, true)},
        {"overlapping_lists", MakeOverlappingListRanges(32)},
    };
    // These are written only as given, with no compressed copy, and only their file bytes: the
    // bytes beside them are not stored.
    for (const auto& seed : shapes) WriteFileAndBlock(dir, seed.name, seed.shape.file);
    return 0;
}
