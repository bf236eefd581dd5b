// kit_draw3d.cpp - camera, projection, light, depth state and 3D primitives.
//
// The camera and projection are kept here, backend-free, so the game's
// queries (GetViewMatrix) give the same numbers with or without a window.
#include "kit_draw3d.h"
#include "kit_math.h"
#include "kit_backend.h"
#include "kit_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

static KitVector g_cameraPosition{0, 0, 0};
static KitVector g_cameraTarget{0, 0, 1};
static float g_fovY = 1.0471976f;
static float g_near = 10.0f, g_far = 10000.0f;
static KitVector g_lightDirection{1, -1, 1};
static int g_depthTest = 0, g_depthWrite = 0;

// The state every 3D drawing sees, as last worked out. The game draws its
// models list by list, thousands of lists a frame under one camera, so the
// matrices are worked out again only after something they come from has
// changed: each call that changes it marks it stale, and the screen's size
// is compared at each drawing.
static struct {
    Kit3DState state{};
    bool stale = true;
    int width = 0, height = 0;
} g_made;

void Kit3D_StateChanged() { g_made.stale = true; }

void Kit3D_ResetCamera() {
    // The kit's default view: the drawing screen seen straight on, so a point
    // (x, y, 0) lands on screen pixel (x, height - y).
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    g_fovY = 1.0471976f;
    float distance = (h / 2.0f) / std::tan(g_fovY / 2.0f);
    g_cameraPosition = {w / 2.0f, h / 2.0f, -distance};
    g_cameraTarget = {w / 2.0f, h / 2.0f, 0.0f};
    Kit3D_StateChanged();
}

int SetCameraLookAt(KitVector position, KitVector target) {
    KitRecordV("SetCameraLookAt", {position, target}, {});
    g_cameraPosition = position;
    g_cameraTarget = target;
    Kit3D_StateChanged();
    return 0;
}

int SetPerspectiveFov(float fovY) {
    KitRecord("SetPerspectiveFov", {fovY});
    if (!(fovY > 0.0f && fovY < 3.14159f)) return -1;
    g_fovY = fovY;
    Kit3D_StateChanged();
    return 0;
}

int SetClipDistances(float nearPlane, float farPlane) {
    KitRecord("SetClipDistances", {nearPlane, farPlane});
    if (!(nearPlane > 0.0f && farPlane > nearPlane)) return -1;
    g_near = nearPlane;
    g_far = farPlane;
    Kit3D_StateChanged();
    return 0;
}

Matrix4 Kit3D_MakeViewMatrix(KitVector eye, KitVector forward) {
    // Left-handed look-to with y up, row-vector form: rows 0-2 of the inverse
    // are the camera's right, up and forward axes. Looking straight up or
    // down, "right" falls back to +x.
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
    v.m[3][0] = -VectorDot(right, eye);
    v.m[3][1] = -VectorDot(trueUp, eye);
    v.m[3][2] = -VectorDot(forward, eye);
    return v;
}

Matrix4 GetViewMatrix() { return Kit3D_MakeViewMatrix(g_cameraPosition, VectorSub(g_cameraTarget, g_cameraPosition)); }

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
    Kit3D_StateChanged();
    return 0;
}

int EnableDepthWrite3D(int enable) {
    KitRecord("EnableDepthWrite3D", {double(enable)});
    g_depthWrite = enable;
    Kit3D_StateChanged();
    return 0;
}

int SetDirectionalLight(KitVector direction) {
    KitRecordV("SetDirectionalLight", {direction}, {});
    if (VectorLength(direction) < 1e-6f) return -1;   // a light going nowhere lights nothing
    g_lightDirection = direction;
    Kit3D_StateChanged();
    return 0;
}

// SetDirectionalLight keeps only directions long enough to have one.
KitVector Kit3D_LightDirection() { return VectorNormalizeOr(g_lightDirection, {0, -1, 0}); }

const Kit3DState& Kit3D_CurrentState() {
    int w = 0, h = 0;
    GetScreenSize(&w, &h);   // the projection's aspect
    if (!g_made.stale && w == g_made.width && h == g_made.height) return g_made.state;
    Kit3DState state{};   // every byte set, so that two states compare by their bytes
    state.view = GetViewMatrix();
    state.projection = GetProjectionMatrix();
    state.cameraPosition = g_cameraPosition;
    state.lightDirection = Kit3D_LightDirection();
    state.depthTest = g_depthTest;
    state.depthWrite = g_depthWrite;
    KitShadow_FillState(state);
    g_made.state = state;
    g_made.stale = false;
    g_made.width = w;
    g_made.height = h;
    return g_made.state;
}

// ---- Primitives ----------------------------------------------------------------------
//
// The core builds every primitive's triangles or line segments itself, so
// both backends see the same geometry and tests can count it.

namespace {

FloatColor ToFloatColor(PackedColor c) {
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, 1.0f};
}

KitWorldVertex MakeWorldVertex(KitVector p, KitVector n, float u = 0.0f, float v = 0.0f) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// A sphere or a capsule: rows of rings from the pole at `top` down to the
// pole at `bottom`, the upper half-sphere centred on top and the lower on
// bottom, joined by the cylinder between the two equators (none for a
// sphere, where top and bottom coincide). axis runs from bottom to top;
// side is perpendicular to it. fill 0 gives line segments along every
// meridian and ring, else triangles.
std::vector<KitWorldVertex> BuildRoundShape(KitVector top, KitVector bottom, KitVector axis, KitVector side,
                                            float radius, int divisions, int fill) {
    const int around = std::max(divisions, 3);
    const int half = std::max(divisions / 4, 2);   // rings from a pole to its equator
    const bool sphere = VectorLength(VectorSub(top, bottom)) < 1e-6f;
    KitVector other = VectorCross(axis, side);
    const float pi = 3.14159265f;

    // Rows: latitude 90 degrees (the top pole) down to 0 around top, then 0
    // (skipped for a sphere) down to -90 around bottom.
    struct Row { KitVector centre; float latitude; };
    std::vector<Row> rows;
    for (int i = 0; i <= half; ++i) rows.push_back({top, pi / 2 * float(half - i) / float(half)});
    for (int i = sphere ? 1 : 0; i <= half; ++i) rows.push_back({bottom, -pi / 2 * float(i) / float(half)});

    auto at = [&](int row, int j, KitVector* normal) {
        float lat = rows[size_t(row)].latitude, lon = 2 * pi * float(j) / float(around);
        KitVector n = VectorAdd(VectorScale(axis, std::sin(lat)),
                                VectorScale(VectorAdd(VectorScale(side, std::cos(lon)), VectorScale(other, std::sin(lon))),
                                            std::cos(lat)));
        *normal = n;
        return VectorAdd(rows[size_t(row)].centre, VectorScale(n, radius));
    };

    std::vector<KitWorldVertex> out;
    const int rowCount = int(rows.size());
    KitVector n0, n1, n2, n3;
    for (int r = 0; r + 1 < rowCount; ++r) {
        for (int j = 0; j < around; ++j) {
            KitVector a = at(r, j, &n0), b = at(r, j + 1, &n1), c = at(r + 1, j + 1, &n2), d = at(r + 1, j, &n3);
            if (fill) {
                out.insert(out.end(), {MakeWorldVertex(a, n0), MakeWorldVertex(b, n1), MakeWorldVertex(c, n2),
                                       MakeWorldVertex(a, n0), MakeWorldVertex(c, n2), MakeWorldVertex(d, n3)});
            } else {
                out.insert(out.end(), {MakeWorldVertex(a, n0), MakeWorldVertex(d, n3)});   // along the meridian
                if (r > 0) out.insert(out.end(), {MakeWorldVertex(a, n0), MakeWorldVertex(b, n1)});   // the ring
            }
        }
    }
    return out;
}

KitVector AnyPerpendicular(KitVector axis) {
    KitVector guess = std::fabs(axis.y) < 0.9f ? KitVector{0, 1, 0} : KitVector{1, 0, 0};
    KitVector side = VectorCross(guess, axis);
    return VectorScale(side, 1.0f / VectorLength(side));
}

// A transparent billboard covers only the cells of its image where something
// shows: a marker ring leaves most of its square clear, and a software
// rasteriser would look up and drop every clear texel on the screen. The
// cells share their corners, so their edges meet exactly and every pixel of
// the square is still drawn once or not at all.
std::vector<KitWorldVertex> BillboardShownCells(const KitImageCells& cells, KitVector topLeft, KitVector topRight,
                                                KitVector bottomLeft, KitVector normal) {
    const KitVector across = VectorSub(topRight, topLeft), down = VectorSub(bottomLeft, topLeft);
    auto corner = [&](int column, int row) {
        const float u = cells.EdgeU(column), v = cells.EdgeV(row);
        return MakeWorldVertex(VectorAdd(topLeft, VectorAdd(VectorScale(across, u), VectorScale(down, v))), normal, u, v);
    };
    std::vector<KitWorldVertex> out;
    for (int r = 0; r < cells.rows; ++r)
        for (int c = 0; c < cells.columns; ++c) {
            if (!cells.shown[size_t(r) * size_t(cells.columns) + size_t(c)]) continue;
            KitWorldVertex a = corner(c, r), b = corner(c + 1, r), d = corner(c + 1, r + 1), e = corner(c, r + 1);
            out.insert(out.end(), {a, b, d, a, d, e});
        }
    return out;
}

int DrawWorld(const KitWorldDraw& draw, const std::vector<KitWorldVertex>& vertices) {
    if (!IsKitInitialized()) return -1;
    if (!vertices.empty()) Backend_DrawWorld(Kit3D_CurrentState(), draw, vertices.data(), int(vertices.size()));
    return 0;
}

int DrawRound(KitVector top, KitVector bottom, float radius, int divisions, PackedColor diffuse,
              PackedColor specular, int fill) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return IsKitInitialized() ? 0 : -1;
    KitVector axis = VectorSub(top, bottom);
    float length = VectorLength(axis);
    axis = length > 1e-6f ? VectorScale(axis, 1.0f / length) : KitVector{0, 1, 0};
    if (length <= 1e-6f) bottom = top;
    // Hundreds of divisions add nothing that shows and cost much.
    divisions = std::clamp(divisions, 3, 128);
    KitWorldDraw draw;
    draw.primitive = fill ? KIT_WORLD_TRIANGLES : KIT_WORLD_LINES;
    draw.diffuse = ToFloatColor(diffuse);
    draw.specular = ToFloatColor(specular);
    draw.lit = fill ? 1 : 0;   // a wire frame shows its colour as it is
    return DrawWorld(draw, BuildRoundShape(top, bottom, axis, AnyPerpendicular(axis), radius, divisions, fill));
}

}  // namespace

int DrawSphere(KitVector centre, float radius, int divisions, PackedColor diffuse, PackedColor specular, int fill) {
    KitRecordV("DrawSphere", {centre}, {radius, double(divisions), double(diffuse), double(specular), double(fill)});
    return GuardKitCall("DrawSphere", -1,
                        [&] { return DrawRound(centre, centre, radius, divisions, diffuse, specular, fill); });
}

int DrawCapsule(KitVector p1, KitVector p2, float radius, int divisions, PackedColor diffuse, PackedColor specular,
                int fill) {
    KitRecordV("DrawCapsule", {p1, p2}, {radius, double(divisions), double(diffuse), double(specular), double(fill)});
    return GuardKitCall("DrawCapsule", -1, [&] { return DrawRound(p2, p1, radius, divisions, diffuse, specular, fill); });
}

int DrawWorldLine(KitVector p1, KitVector p2, PackedColor color) {
    KitRecordV("DrawWorldLine", {p1, p2}, {double(color)});
    return GuardKitCall("DrawWorldLine", -1, [&] {
        KitWorldDraw draw;
        draw.primitive = KIT_WORLD_LINES;
        draw.diffuse = ToFloatColor(color);
        KitVector up{0, 1, 0};
        return DrawWorld(draw, {MakeWorldVertex(p1, up), MakeWorldVertex(p2, up)});
    });
}

namespace {

int DrawBillboard(KitVector centre, ImageHandle image, int transparent) {
    int width = 0, height = 0;
    unsigned texture = KitImage_Texture(image, &width, &height);
    if (!texture && GetImageSize(image, &width, &height) != 0) return -1;
    if (!texture) return 0;   // a backend without textures draws nothing
    // The camera's right and up axes are columns 0 and 1 of the view matrix.
    Matrix4 view = GetViewMatrix();
    KitVector right{view.m[0][0], view.m[1][0], view.m[2][0]}, up{view.m[0][1], view.m[1][1], view.m[2][1]};
    KitVector toCamera{-view.m[0][2], -view.m[1][2], -view.m[2][2]};
    KitVector hx = VectorScale(right, float(width) * 0.5f), hy = VectorScale(up, float(height) * 0.5f);
    KitVector topLeft = VectorAdd(VectorSub(centre, hx), hy), topRight = VectorAdd(VectorAdd(centre, hx), hy);
    KitVector bottomRight = VectorSub(VectorAdd(centre, hx), hy), bottomLeft = VectorSub(VectorSub(centre, hx), hy);
    KitWorldDraw draw;
    draw.texture = texture;
    draw.blend = transparent ? 1 : 0;
    if (transparent) return DrawWorld(draw, BillboardShownCells(*KitImage_ShownCells(image), topLeft, topRight,
                                                                bottomLeft, toCamera));
    return DrawWorld(draw, {MakeWorldVertex(topLeft, toCamera, 0, 0), MakeWorldVertex(topRight, toCamera, 1, 0),
                            MakeWorldVertex(bottomRight, toCamera, 1, 1), MakeWorldVertex(topLeft, toCamera, 0, 0),
                            MakeWorldVertex(bottomRight, toCamera, 1, 1), MakeWorldVertex(bottomLeft, toCamera, 0, 1)});
}

}  // namespace

int DrawImageBillboard(KitVector centre, ImageHandle image, int transparent) {
    KitRecordV("DrawImageBillboard", {centre}, {double(image), double(transparent)});
    if (!IsKitInitialized()) return -1;
    return GuardKitCall("DrawImageBillboard", -1, [&] { return DrawBillboard(centre, image, transparent); });
}
