// model_workout.h - what the game does with a model, through the kit's
// calls, in steps a caller can measure one by one: attach each animation
// set of the model (by number or by frame name), play it over its whole
// length asking for the pose, and draw the model mesh by mesh, list by list,
// as the game's shaded model does. Used by the amplifying-shape tests, the
// benchmark and the kit fuzz target.
#pragma once

#include "kit.h"
#include "kit_model_pose.h"   // GetModelBaseOfModel
#include "model_services.h"   // GetModelBase

// The model's own animation sets; 0 for a bad handle.
inline int CountAnimationSets(ModelHandle model) {
    const ModelBase* base = GetModelBase(GetModelBaseOfModel(model));
    return base ? int(base->animSets.size()) : 0;
}

// The model's frames; 0 for a bad handle.
inline int FrameCount(ModelHandle model) {
    const ModelBase* base = GetModelBase(GetModelBaseOfModel(model));
    return base ? int(base->frames.size()) : 0;
}

// Steps the attached set's time from 0 to its length in `steps` equal steps
// (steps + 1 times) and asks for the pose at each.
inline void PlayOverLength(ModelHandle model, int attach, int steps) {
    const float length = GetAnimationLength(model, attach);
    for (int i = 0; i <= steps; ++i) {
        SetAnimationTime(model, attach, length * float(i) / float(steps));
        GetFrameWorldMatrix(model, 0);
    }
}

// Every mesh's triangle lists, one draw each, with the kit's own shaders.
inline void DrawListByList(ModelHandle model) {
    for (int mesh = 0; mesh < GetModelMeshCount(model); ++mesh)
        for (int number = 0; number < GetMeshTriangleListCount(model, mesh); ++number) {
            const int list = GetMeshTriangleList(model, mesh, number);
            GetTriangleListVertexKind(model, list);
            DrawModelTriangleList(model, list);
        }
}
