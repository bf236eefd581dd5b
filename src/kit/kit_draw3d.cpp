// kit_draw3d.cpp - camera, projection, light, depth state and 3D primitives.
//
// The camera and projection are kept here, backend-free, so the game's
// queries (GetViewMatrix) give the same numbers with or without a window.
#include "kit_draw3d.h"
#include "kit_math.h"
#include "kit_backend.h"

#include <cmath>

static KitVector g_cameraPosition{0, 0, 0};
static KitVector g_cameraTarget{0, 0, 1};
static float g_fovY = 1.0471976f;
static float g_near = 10.0f, g_far = 10000.0f;
static KitVector g_lightDirection{1, -1, 1};
static int g_depthTest = 0, g_depthWrite = 0;

void Kit3D_ResetCamera() {
    // The kit's default view: the drawing screen seen straight on, so a point
    // (x, y, 0) lands on screen pixel (x, height - y).
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    g_fovY = 1.0471976f;
    float distance = (h / 2.0f) / std::tan(g_fovY / 2.0f);
    g_cameraPosition = {w / 2.0f, h / 2.0f, -distance};
    g_cameraTarget = {w / 2.0f, h / 2.0f, 0.0f};
}

int SetCameraLookAt(KitVector position, KitVector target) {
    KitRecordV("SetCameraLookAt", {position, target}, {});
    g_cameraPosition = position;
    g_cameraTarget = target;
    return 0;
}

int SetPerspectiveFov(float fovY) {
    KitRecord("SetPerspectiveFov", {fovY});
    if (!(fovY > 0.0f && fovY < 3.14159f)) return -1;
    g_fovY = fovY;
    return 0;
}

int SetClipDistances(float nearPlane, float farPlane) {
    KitRecord("SetClipDistances", {nearPlane, farPlane});
    if (!(nearPlane > 0.0f && farPlane > nearPlane)) return -1;
    g_near = nearPlane;
    g_far = farPlane;
    return 0;
}

Matrix4 GetViewMatrix() {
    // Left-handed look-at with y up, row-vector form: rows 0-2 of the inverse
    // are the camera's right, up and forward axes.
    KitVector forward = VectorSub(g_cameraTarget, g_cameraPosition);
    float len = VectorLength(forward);
    forward = len > 0.0f ? VectorScale(forward, 1.0f / len) : KitVector{0, 0, 1};
    KitVector up{0, 1, 0};
    KitVector right = VectorCross(up, forward);
    float rlen = VectorLength(right);
    right = rlen > 1e-6f ? VectorScale(right, 1.0f / rlen) : KitVector{1, 0, 0};
    KitVector trueUp = VectorCross(forward, right);
    Matrix4 v = IdentityMatrix();
    v.m[0][0] = right.x; v.m[0][1] = trueUp.x; v.m[0][2] = forward.x;
    v.m[1][0] = right.y; v.m[1][1] = trueUp.y; v.m[1][2] = forward.y;
    v.m[2][0] = right.z; v.m[2][1] = trueUp.z; v.m[2][2] = forward.z;
    v.m[3][0] = -VectorDot(right, g_cameraPosition);
    v.m[3][1] = -VectorDot(trueUp, g_cameraPosition);
    v.m[3][2] = -VectorDot(forward, g_cameraPosition);
    return v;
}

Matrix4 GetProjectionMatrix() {
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    float aspect = h > 0 ? float(w) / float(h) : 1.0f;
    float ys = 1.0f / std::tan(g_fovY / 2.0f);
    float xs = ys / aspect;
    Matrix4 p{};
    p.m[0][0] = xs;
    p.m[1][1] = ys;
    p.m[2][2] = g_far / (g_far - g_near);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -g_near * g_far / (g_far - g_near);
    return p;
}

int GetCameraPosition(KitVector* position) {
    if (position) *position = g_cameraPosition;
    return 0;
}

int EnableDepthTest3D(int enable) {
    KitRecord("EnableDepthTest3D", {double(enable)});
    g_depthTest = enable;
    return 0;
}

int EnableDepthWrite3D(int enable) {
    KitRecord("EnableDepthWrite3D", {double(enable)});
    g_depthWrite = enable;
    return 0;
}

int SetDirectionalLight(KitVector direction) {
    KitRecordV("SetDirectionalLight", {direction}, {});
    g_lightDirection = direction;
    return 0;
}

int DrawSphere(KitVector centre, float radius, int divisions, PackedColor diffuse, PackedColor specular, int fill) {
    KitRecordV("DrawSphere", {centre}, {radius, double(divisions), double(diffuse), double(specular), double(fill)});
    return IsKitInitialized() ? 0 : -1;
}

int DrawCapsule(KitVector p1, KitVector p2, float radius, int divisions, PackedColor diffuse, PackedColor specular,
                int fill) {
    KitRecordV("DrawCapsule", {p1, p2}, {radius, double(divisions), double(diffuse), double(specular), double(fill)});
    return IsKitInitialized() ? 0 : -1;
}

int DrawWorldLine(KitVector p1, KitVector p2, PackedColor color) {
    KitRecordV("DrawWorldLine", {p1, p2}, {double(color)});
    return IsKitInitialized() ? 0 : -1;
}

int DrawImageBillboard(KitVector centre, ImageHandle image, int transparent) {
    KitRecordV("DrawImageBillboard", {centre}, {double(image), double(transparent)});
    return IsKitInitialized() ? 0 : -1;
}
