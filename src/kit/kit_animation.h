// kit_animation.h - animation evaluation: quaternions, key sampling, frame
// rest values and the weighted blend of animated frames.
//
// Never included by the game; kit_model.cpp drives it. Everything here is
// plain math on the model data, with no backend, so every backend sees the
// same pose.
//
// A frame's local matrix is S x Rw x T (row vectors, applied left to right):
// scale, its whole rotation Rw, translation. Rw is the pre-rotation, the
// rotation (three Euler angles in the frame's rotation order) and the
// inverse post-rotation, as in the base's rest matrices. What each kind of
// key replaces:
// - vector and float keys of the Euler data types: the Euler angles (all
//   three, or one of them); Rw is rebuilt around them with the pre- and
//   post-rotation;
// - quaternion keys of key type 0: the whole rotation Rw;
// - quaternion keys of key type 7: the Euler rotation only, between the
//   frame's pre-rotation and inverse post-rotation;
// - matrix keys: the whole local matrix (taken apart into S, Rw and T);
// - translation and scale keys: those values.
// An additive set adds its values to the rest values: translation, scale and
// angles by sum; a quaternion key's turn is applied before the rest rotation
// (before the Euler rotation for key type 7), a matrix key before the rest
// matrix. Shape weights (data type 18) move no frame and are not evaluated
// here. Between keys vectors, floats and angles are linearly
// interpolated, angles the short way round (packed angles wrap at +-pi),
// quaternions by spherical interpolation. Before the first key the first
// value holds, after the last the last.
//
// Quaternions are (x, y, z, w) with the same sense of rotation as the kit's
// matrices: MakeAxisQuaternion(0, a) turns like MakeXRotation(a).
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit_types.h"

struct ModelBase;
struct ModelFrame;
struct ModelKeySet;

// Quaternions ---------------------------------------------------------------
struct Quaternion {
    float x, y, z, w;
};

Quaternion IdentityQuaternion();
Quaternion MakeAxisQuaternion(int axis, float angle);          // axis 0 x, 1 y, 2 z
Quaternion MakeOrderedQuaternion(KitVector angles, int order); // the three axis turns in a frame's rotation order
Quaternion QuaternionThen(Quaternion first, Quaternion second); // first's turn, then second's (as first x second)
Quaternion InvertQuaternion(Quaternion q);                     // of a unit quaternion
Quaternion NormalizeQuaternion(Quaternion q);                  // the identity for a zero quaternion
Quaternion SlerpQuaternion(Quaternion a, Quaternion b, float t);   // the short way round
Quaternion QuaternionFromMatrix(const Matrix4& m);             // rows 0-2 taken as a pure rotation
Matrix4 MakeQuaternionRotation(Quaternion q);

// Frame transforms ------------------------------------------------------------
// A local transform in parts: S x R x T.
struct FrameParts {
    KitVector translation{0, 0, 0};
    KitVector scale{1, 1, 1};
    Quaternion rotation{0, 0, 0, 1};
};

Matrix4 ComposeFrameParts(const FrameParts& parts);
// Scale from the axis lengths (x negated for a mirroring matrix), rotation
// from the scaled-out axes, translation from row 3; no shear is kept.
FrameParts DecomposeFrameMatrix(const Matrix4& m);
// a x b for matrices whose column 3 is (0, 0, 0, 1), as every frame and
// placement matrix is: a quarter of the work of a general product.
inline Matrix4 MultiplyAffine(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0f);
        r.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return r;
}

// What the evaluation needs of a frame's rest transform, worked out once.
struct FrameRest {
    Matrix4 local;            // the rest matrix relative to the parent, as the base builds it
    Matrix4 rotation;         // its whole rotation alone
    FrameParts parts;         // translation, scale and whole rotation
    KitVector angles{0, 0, 0};   // the Euler rotation
    int order = 0;            // rotation order
    Quaternion pre{0, 0, 0, 1};           // pre-rotation, identity when none
    Quaternion postInverse{0, 0, 0, 1};   // inverse post-rotation, identity when none
    int parent = -1;          // -1 also for a frame that does not take its parent's transform
};

FrameRest MakeFrameRest(const ModelFrame& frame);

// Key sets -------------------------------------------------------------------
// One key set's decoded keys: count keys, their times either uniform (start
// + k x step) or an array, their values count x the key type's floats.
struct KeyTrack {
    int keyType = 0;          // ANIM_KEY_* (model_base.h)
    int dataType = 0;         // ANIM_* (model_base.h): what the keys move
    int keyCount = 0;
    bool uniform = true;
    float start = 0.0f, step = 1.0f;
    const float* times = nullptr;
    const float* values = nullptr;
};

// Whether a key set moves a frame at all: shape weights move vertices, not
// frames; key types without values, and sets left with no keys, animate
// nothing. A key set that passes may still write nothing (a vector key of a
// single-axis data type): it gives a track all the same.
bool KeySetGivesTrack(const ModelKeySet& keys);
// The track of a key set that gives one; it reads base's key data.
KeyTrack MakeKeyTrack(const ModelBase& base, const ModelKeySet& keys);

// Where a time falls: value = v[key] + fraction x (v[key + 1] - v[key]).
struct KeyPosition {
    int key = 0;
    float fraction = 0.0f;
};
KeyPosition FindKeyPosition(const KeyTrack& track, float time);

// Which parts of a frame an animation moves.
enum : uint32_t {
    ANIMATED_TRANSLATION = 1,
    ANIMATED_SCALE = 2,
    ANIMATED_ROTATION = 4,
};

struct AnimatedFrame {
    FrameParts parts;         // rest values where nothing is animated
    uint32_t animated = 0;
};

// The frame's values at time under the key tracks of one animation (in the
// order given; a later track overwrites what an earlier one set, a quaternion
// or matrix rotation wins over Euler angles). Every track writes its parts
// from its own keys and the rest values alone (additive ones add to the
// rest, not to what came before), so a track whose every part a later track
// writes again, or whose Euler angles a whole rotation overrides, changes
// nothing: TrackWrites names those parts.
AnimatedFrame EvaluateFrameTracks(const KeyTrack* tracks, int trackCount, bool additive, float time,
                                  const FrameRest& rest);

// The parts of a frame that a track can write, each one that a later track
// can write again on its own. The Euler angles come last: a whole rotation
// anywhere in a run overrides them.
enum WrittenPart : int {
    PART_TRANSLATION_X, PART_TRANSLATION_Y, PART_TRANSLATION_Z,
    PART_SCALE_X, PART_SCALE_Y, PART_SCALE_Z,
    PART_ROTATION,                    // the whole rotation: quaternion and matrix keys
    PART_ANGLE_X, PART_ANGLE_Y, PART_ANGLE_Z,
    kWrittenParts
};
// The parts (bit 1 << part) that a track of these types writes, as
// EvaluateFrameTracks writes them.
uint16_t TrackWrites(int keyType, int dataType);
static_assert(kWrittenParts <= 16, "the written parts are the bits of a uint16_t");

// Blending -------------------------------------------------------------------
// A frame's pose is its rest pose plus the weighted sum of the animations'
// offsets from it: add each animation's frame with its weight, then finish.
struct FrameBlend {
    KitVector translation{0, 0, 0};   // sum of weighted offsets
    KitVector scale{0, 0, 0};
    float rotation[4] = {0, 0, 0, 0}; // sum of weighted quaternions, in one hemisphere
    float rotationWeight = 0.0f;
    uint32_t animated = 0;
};

void AddToFrameBlend(FrameBlend& blend, const AnimatedFrame& frame, const FrameRest& rest, float weight);
// The blended local matrix; exactly the rest matrix when nothing moved it.
Matrix4 FinishFrameBlend(const FrameBlend& blend, const FrameRest& rest);

// Attaching -------------------------------------------------------------------
// A model's frames by name (text in the base's name area); the first of
// equal names wins, as a search from the front would find.
typedef std::unordered_map<std::string_view, int> FrameNameIndex;

// A model's key sets as an animation source, worked out once per model so
// that binding never walks an animation's run: runs may be shared by any
// number of animations and hold any number of key sets that give no track.
// Takes 4 bytes per key set and 4 per key set that writes something.
struct KeySetWriters {
    // tracksBefore[p]: how many of key sets [0, p) give a track.
    std::vector<int32_t> tracksBefore;
    // The key sets that write something, by the parts they write (one group
    // per pattern the model uses), each in key set order.
    struct Group {
        uint16_t writes = 0;
        std::vector<int32_t> keySets;
    };
    std::vector<Group> groups;
};

// Throws std::bad_alloc when memory runs out (out is then unchanged).
void BuildKeySetWriters(const ModelBase& source, KeySetWriters& out);

// At most one track survives per part a track can write.
constexpr int kMaxFrameTracks = kWrittenParts;
// Runs up to this long are read as they stand, which costs less than
// asking the table; longer ones ask the table only.
constexpr int32_t kShortRun = 16;

// The key sets of run [first, end) of source (whose key sets writers
// describes) whose effect survives the run, in key set order, into
// survivors; their count. A key set survives when it is the last of the
// run to write some part, the Euler angles counting only in a run without a
// whole rotation.
int FindSurvivingKeySets(const ModelBase& source, const KeySetWriters& writers, int32_t first, int32_t end,
                         int32_t (&survivors)[kMaxFrameTracks]);

// One frame of the target model driven by one animation of the set: its key
// tracks are tracks[firstTrack, +trackCount) of the binding.
struct FrameBinding {
    int32_t frame = 0;
    int32_t firstTrack = 0;
    int32_t trackCount = 0;
};

// What one attached animation set drives. The tracks read the source base's
// key data, which must outlive the binding. Only the tracks whose effect
// survives are kept (at most kMaxFrameTracks per frame, in their run's
// order), and a frame whose tracks write nothing is left out: the pose is
// the one that every track of each run gives.
struct AnimationBinding {
    float total = 0.0f;       // the set's total time; 0 for a negative one or one that is no number
    bool additive = false;
    std::vector<FrameBinding> frames;
    std::vector<KeyTrack> tracks;
};

// Binds set number setIndex of source (whose key sets writers describes) to
// target's frames: by frame name, or by frame number when byName is false.
// Each target frame takes the first animation of the set that reaches it
// with a run holding a track; a frame of the set that the target lacks is
// left out. 0, or -1 when source has no such set. Throws std::bad_alloc when
// memory runs out.
int BindAnimationSet(const ModelBase& source, const KeySetWriters& writers, int setIndex, const ModelBase& target,
                     const FrameNameIndex& targetNames, bool byName, AnimationBinding& out);
