// kit_model_pose.h - a model instance's current pose, for the kit's drawing.
//
// Never included by the game. The arrays belong to the instance: a pointer
// stays valid until the next call that changes the model (placement, an
// animation's time or weight, attach, detach, material colour, release).
// Matrices are row-vector form (rows 0-2 the axes with every scale, row 3 the
// origin) in world space: the model's placement (scale, rotation X then Y
// then Z, translation) is included. The pose is worked out lazily, at most
// once per change, so asking every frame costs nothing more.
#pragma once

#include "kit_types.h"
#include "model_services.h"   // the model data: GetModelBase(GetModelBaseOfModel(model))

// The base an instance was made from; -1 for a bad model.
ModelBaseHandle GetModelBaseOfModel(ModelHandle model);

// Every frame's current local-to-world matrix, in the base's frame order;
// count receives the frame count. Null (count 0) for a bad handle.
const Matrix4* GetModelFrameWorldMatrices(ModelHandle model, int* count);

// Per skin bone of the base, in its order: the bone's offset matrix times its
// frame's current world matrix, so a bind-pose vertex times it lands where
// the bone carries it. Null (count 0) for a bad handle or a model without
// skin bones.
const Matrix4* GetModelSkinningMatrices(ModelHandle model, int* count);

// The placement alone: scale x rotation (X, then Y, then Z) x translation.
// The identity for a bad handle.
Matrix4 GetModelPlacementMatrix(ModelHandle model);

// The instance's material diffuse colours (as SetMaterialDiffuse left them),
// in the base's material order. Null (count 0) for a bad handle or a model
// without materials.
const FloatColor* GetModelMaterialDiffuses(ModelHandle model, int* count);
