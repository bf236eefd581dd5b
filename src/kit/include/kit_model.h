// kit_model.h - model instances: loading, placement, animation, frames, meshes.
//
// A model file is read whole and offered to the MV1 reader, which builds a
// ModelBase; each LoadModelFile call makes a new instance of it. Animations
// are model files too: AttachModelAnimation plays animation number n of an
// animation model on a model, matching frames by name. A frame's pose is the
// rest pose plus the weighted sum of the attached animations' offsets from it.
// Matrices are row-vector form: rows 0-2 the frame's axes in world space with
// every scale included, row 3 its origin. The pose is worked out once per
// change of time, weight, attachment or placement, on the first query after
// it, the same on every backend.
#pragma once

#include "kit_types.h"

ModelHandle LoadModelFile(const char* path);           // a new instance per call; -1 on failure
int ReleaseModel(ModelHandle model);
int SetModelPosition(ModelHandle model, KitVector position);
int SetModelRotation(ModelHandle model, KitVector rotation);  // applied X, then Y, then Z; front is -Z
int SetModelScale(ModelHandle model, KitVector scale);

// Animation. Attaches animation (set) animIndex of animModel to model, its
// frames matched to the model's by name (matchByName TRUE) or by number;
// animModel -1 plays the model's own. An attached animation starts at time
// 0 with weight 1; the attach index of a detached one is given out again.
// Releasing a model takes its animations off every model playing them.
// Calls with an attach index of -1 (or one not attached) change nothing and
// return -1.
int AttachModelAnimation(ModelHandle model, int animIndex, ModelHandle animModel, int matchByName);  // attach index or -1
int DetachModelAnimation(ModelHandle model, int attachIndex);
float GetAnimationLength(ModelHandle model, int attachIndex);         // total time; -1 for a bad index
int SetAnimationTime(ModelHandle model, int attachIndex, float time); // clamped to [0, total]: past the end the last pose holds
int SetAnimationWeight(ModelHandle model, int attachIndex, float weight);

// Frames
int FindModelFrame(ModelHandle model, const char* name);    // frame index, -2 for an unknown name, -1 for a bad model
Matrix4 GetFrameWorldMatrix(ModelHandle model, int frame);  // identity for a bad model or frame

// Materials
FloatColor GetMaterialDiffuse(ModelHandle model, int material);   // (-1,-1,-1,-1) for a bad model or index
int SetMaterialDiffuse(ModelHandle model, int material, FloatColor color);

// Meshes and triangle lists
int GetModelMeshCount(ModelHandle model);                         // -1 for a bad model
int GetMeshTriangleListCount(ModelHandle model, int mesh);        // -1 for a bad model or mesh
int GetMeshTriangleList(ModelHandle model, int mesh, int number); // model-wide list index, -1 when out of range
int GetTriangleListVertexKind(ModelHandle model, int list);       // skinning kind (0-3) + 4 with a normal map; -1 when bad
int DrawModelTriangleList(ModelHandle model, int list);           // at the model's placement and pose, with the bound shaders
