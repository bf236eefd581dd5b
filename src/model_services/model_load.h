// model_load.h - what the kit hands a model-file reader for one file, and
// the reader's entry.
//
// The kit core and the MV1 reader meet here, beneath both: the kit fills a
// ModelLoadRequest and calls MV1ReadModelFile, which the reader (src/model)
// defines, so the kit never includes the reader's own headers. Never
// included by the game.
#pragma once

#include <cstddef>

#include "model_services.h"

// The kit's model-loading settings as one load sees them; the defaults are
// the values every load of the game carries.
struct ModelLoadOptions {
    int IgnoreScaling = 0;       // non-zero: every frame's scale reads as (1, 1, 1)
    int PhysicsMode = 0;         // 1: the physics section is left unread
    int PackedDraw = 0;          // stored in the base; asks for packed drawing
    int RemakeNormals = 0;       // non-zero: the face-normal pass always runs
    float SmoothingAngle = 1.5620697f;   // radians (89.5 degrees), for a normal rebuild
    int OptimizePositions = 0;
    int SkipTextureImages = 0;   // read no texture file; paths are kept
};

// What LoadModelFile hands the reader for one file.
struct ModelLoadRequest {
    const void* image = nullptr;   // the whole file, then a 0 byte that the reader may read
    size_t size = 0;               // the file's length in bytes, without that 0 byte
    const char* path = "";         // as passed to LoadModelFile
    const char* fileName = "";     // without folder and extension
    const char* folder = nullptr;  // the file's folder; null when it has none
    TextureReader textureReader = nullptr;   // null: textures come through the kit's file layer
    ModelLoadOptions options;
};

// Reads the file, builds a new model base and returns its handle; -1 when
// the file is not MV1 (the kit then tries other formats), is malformed, or
// its model data cannot be allocated. async is accepted and ignored.
ModelBaseHandle MV1ReadModelFile(const ModelLoadRequest& request, int async);

// Why the last MV1ReadModelFile call on this thread returned -1 ("" after a
// success): a short English sentence for tools and tests.
const char* MV1LastReadError();
// Whether it returned -1 because memory ran out (an allocation failed),
// rather than for what the file holds: the kit says so, a malformed file it
// refuses quietly.
bool MV1LastReadRanOutOfMemory();
