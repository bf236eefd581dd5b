// gl_shadow.cpp - shadow maps: a depth texture and its framebuffer each.
//
// The texture compares as it is sampled (sampler2DShadow) with linear
// filtering, so one lookup already blends four depth tests; outside the map
// it reads as the far depth, so nothing there lies in shadow.
#include "gl_internal.h"

#include <cstdio>
#include <unordered_map>

namespace {

struct GlShadowMap {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
};

struct ShadowMaps {
    std::unordered_map<unsigned, GlShadowMap> maps;   // by the id given to the core (the texture's name)
    unsigned pass = 0;                                // the map of the pass in progress
};
ShadowMaps g_s;

void Destroy(GlShadowMap& map) {
    if (map.framebuffer) glDeleteFramebuffers(1, &map.framebuffer);
    if (map.texture) glDeleteTextures(1, &map.texture);
}

}  // namespace

GLuint GlShadow_Texture(unsigned map) {
    auto it = g_s.maps.find(map);
    return it == g_s.maps.end() ? 0 : it->second.texture;
}

void GlShadow_BindPassTarget() {
    auto it = g_s.maps.find(g_s.pass);
    if (it == g_s.maps.end()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    glViewport(0, 0, it->second.width, it->second.height);
}

void GlShadow_Shutdown() {
    for (auto& [id, map] : g_s.maps) Destroy(map);
    g_s = ShadowMaps{};
}

unsigned Backend_CreateShadowMap(int width, int height) {
    Gl2D_Flush();
    GlShadowMap map;
    map.width = width;
    map.height = height;
    glGenTextures(1, &map.texture);
    glBindTexture(GL_TEXTURE_2D, map.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float far[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &map.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A new map holds no shadow until it is drawn.
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlSetScreenViewport();
    if (!complete || glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "kit: a %d x %d shadow map cannot be made\n", width, height);
        Destroy(map);
        return 0;
    }
    try {
        g_s.maps[map.texture] = map;
    } catch (...) {   // memory ran out for the entry: no map without one
        Destroy(map);
        throw;
    }
    return map.texture;
}

void Backend_ReleaseShadowMap(unsigned id) {
    auto it = g_s.maps.find(id);
    if (it == g_s.maps.end()) return;
    Gl2D_Flush();   // a waiting model list may read it
    if (g_s.pass == id) Backend_EndShadowPass();
    Destroy(it->second);
    g_s.maps.erase(it);
}

void Backend_BeginShadowPass(unsigned id) {
    Gl2D_Flush();
    g_s.pass = g_s.maps.count(id) ? id : 0;
    if (!g_s.pass) return;
    GlShadow_BindPassTarget();
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The faces drawn are those turned from the light (gl_model.cpp); their
    // depth goes back a little more on a slope, so that a thin part seen
    // edge-on by the light does not shadow its own lit side.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
}

void Backend_EndShadowPass() {
    Gl2D_Flush();
    g_s.pass = 0;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlSetScreenViewport();
}
