// mv1_reader.h - reading MV1 model and animation files into a ModelBase.
//
// An MV1 file is the magic "MV11" followed by one LZ block whose unpacked
// body holds a header, chained records by section and a string table. Every
// offset of the format counts from the start of the unpacked image, whose
// first four bytes are a slot for the magic. The reader checks everything it
// reads against the image and against the counts it sized the model data
// from: a file that breaks a bound is refused with -1, never read past.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model_load.h"   // ModelLoadRequest, MV1ReadModelFile

// The header at offset 0 of the unpacked image: the fields the reader uses.
// Counts and sizes are signed, offsets unsigned; sizes in bytes.
struct MV1FileHeader {
    uint32_t modelValue8;
    int32_t drawMaterialChangeSize;     // 16
    int32_t matrixChangeSize;           // 20
    uint32_t drawMaterialChangeOffset;  // 24
    uint32_t matrixChangeOffset;        // 28
    int32_t frameCount;                 // 32
    uint32_t firstFrame;                // 36
    int32_t topLevelFrameCount;         // 40
    uint32_t firstTopLevelFrame;        // 44
    uint32_t lastTopLevelFrame;         // 48
    int32_t frameSkinBoneCount;         // 52: entries of the frame skin-bone array
    uint32_t frameSkinBoneOffset;       // 56
    int32_t materialCount;              // 60
    uint32_t firstMaterial;             // 64
    int32_t textureCount;               // 68
    uint32_t firstTexture;              // 72
    int32_t meshCount;                  // 76
    uint32_t firstMesh;                 // 80
    int32_t lightCount;                 // 84
    uint32_t firstLight;                // 88
    int32_t skinBoneCount;              // 92
    uint32_t firstSkinBone;             // 96
    int32_t skinBoneUserCount;          // 100
    uint32_t skinBoneUserOffset;        // 104
    int32_t triangleListCount;          // 108
    uint32_t firstTriangleList;         // 112
    int32_t rigidListVertices;          // 124
    int32_t skin4ListVertices;          // 128
    int32_t skin8ListVertices;          // 132
    int32_t freeListVertexBytes;        // 136
    int32_t positionUnitBytes;          // 140
    int32_t frameNormals;               // 144
    int32_t meshFaces;                  // 152
    int32_t listVertexNumbers;          // 156
    int32_t listIndices;                // 160
    int32_t listCountForQueries;        // 164
    uint32_t listVertexTotal;           // 168
    int32_t stringTableSize;            // 172
    uint32_t stringTableOffset;         // 176
    int32_t keyDataBytes;               // 180
    int32_t keySetCount;                // 192
    int32_t keySetStride;               // 196
    uint32_t firstKeySet;               // 200
    int32_t animCount;                  // 204
    int32_t animStride;                 // 208
    uint32_t firstAnim;                 // 212
    int32_t animSetCount;               // 216
    uint32_t firstAnimSet;              // 220
    uint32_t shapeSection;              // 240: 0 for none
    uint32_t physicsSection;            // 244: 0 for none
    uint8_t modelValue248;              // 248
    uint8_t stringEncoding;             // 249: 0 code page 932, anything else UTF-8
};

constexpr size_t kMV1HeaderSize = 250;
