// kit_draw3d.h - camera, light, depth state and 3D primitives.
//
// The world is left-handed with y up (looking along +z, +x is on the right).
// Matrices are row-vector form. The projection is perspective with the
// vertical field of view of SetPerspectiveFov (60 degrees after
// SelectDrawTarget(-2)) and the near/far planes of SetClipDistances.
#pragma once

#include "kit_types.h"

int SetCameraLookAt(KitVector position, KitVector target);   // y up
int SetPerspectiveFov(float fovY);                           // radians
int SetClipDistances(float nearPlane, float farPlane);
Matrix4 GetViewMatrix();                                     // the current view matrix
Matrix4 GetProjectionMatrix();                               // the current projection matrix
int GetCameraPosition(KitVector* position);
int EnableDepthTest3D(int enable);
int EnableDepthWrite3D(int enable);
int SetDirectionalLight(KitVector direction);                // the one light shines along this direction

// Primitives (fill 0 = wire frame)
int DrawSphere(KitVector centre, float radius, int divisions, PackedColor diffuse, PackedColor specular, int fill);
int DrawCapsule(KitVector p1, KitVector p2, float radius, int divisions, PackedColor diffuse, PackedColor specular, int fill);
int DrawWorldLine(KitVector p1, KitVector p2, PackedColor color);
int DrawImageBillboard(KitVector centre, ImageHandle image, int transparent);  // camera-facing, one world unit per pixel
