// mv1_samples.h - whole sample files built with the writer: a skinned
// humanoid and its animations, for benchmarks, the fuzzers' seed corpus and
// any tool that needs a realistic file without the game's content.
#pragma once

#include <cstdint>

#include "mv1_writer.h"

struct SampleHumanoidSpec {
    int bones = 24;                   // "mixamorig:..." frames under the root, at most 54
    int rings = 60, segments = 50;    // the body's vertex grid: rings x segments vertices
    bool shapesAndPhysics = false;    // a shape on the body, rigid bodies on two bones with a joint
};

// Frame "Root" with a skeleton of bones (the first one "mixamorig:Hips") and
// a frame "Body" whose positions are weighted to up to four bones each; one
// textureless material, one mesh with one UV set and a 4-bone triangle list.
Mv1Builder MakeSampleHumanoid(const SampleHumanoidSpec& spec = {});

struct SampleAnimationSpec {
    int bones = 24;                   // the same skeleton's frames, no meshes
    int keys = 60;                    // keys per key set
    float totalTime = 60.0f;
    uint32_t seed = 1;                // varies the curves
    bool packed = false;              // packed times and values (else float32 keys)
};

// One animation set "Take" with an animation per frame of the skeleton, each
// with a rotation, a translation and a scale key set.
Mv1Builder MakeSampleAnimation(const SampleAnimationSpec& spec = {});

// The name of skeleton frame k (0 is "mixamorig:Hips").
const char* SampleBoneName(int k);
