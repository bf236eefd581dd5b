// gl_internal.h - what the gl backend's files share; never seen by the game.
//
// One GL context serves every OS window of the kit: the main window and the
// panel windows that the ImGui glue opens for the panels outside it. Whoever makes another
// window current puts the main window back before returning.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "kit_backend.h"

struct GlWindowState {
    SDL_Window* window = nullptr;   // the main window
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;      // the drawing screen (client area) in pixels
    bool closeRequested = false;
    bool pacing = true;             // FlipScreen keeps to the refresh rate
    int refreshRate = 60;
    WindowMessageHook hook = nullptr;
};
GlWindowState& GlWindow();

// Compiles and links a GLSL program; each stage's source is the given parts
// joined in order. 0, with the compiler's log on stderr, when it fails
// (gl_shader.cpp). The stages can be made and linked apart as well; lengths
// empty: the parts end at their NUL.
GLuint GlBuildProgram(std::initializer_list<const char*> vertexParts, std::initializer_list<const char*> fragmentParts,
                      const char* what);
GLuint GlCompileShader(GLenum stage, const std::vector<const char*>& parts, const std::vector<GLint>& lengths,
                       const char* what);
GLuint GlLinkProgram(GLuint vertexShader, GLuint fragmentShader, const char* what);
// A renderer's program, built at its first use: a build that fails is
// reported once ("kit: <what> is not drawn") and not tried again. true when
// the program is there.
bool GlBuildProgramOnce(GLuint& program, bool& failed, const char* vertexShader, const char* fragmentShader,
                        const char* what);

// How what is drawn next meets the picture below it (gl_draw2d.cpp).
enum class GlBlend { Opaque, Alpha, Add };
void GlSetBlend(GlBlend blend);
void GlSetScreenViewport();   // the main window's whole drawable

// Fills the buffer bound to `target` with new contents for this draw. The old
// store is dropped first: a software rasteriser may still be reading it for a
// frame it has not finished, and writing into it would wait for that frame.
void GlStreamBuffer(GLenum target, GLsizeiptr size, const void* data);

// The kit's 2D renderer (gl_draw2d.cpp).
bool Gl2D_Init(int screenWidth, int screenHeight);
void Gl2D_Shutdown();
void Gl2D_Flush();             // draws what waits (2D batch, deferred model lists); call before any foreign drawing or a flip
void Gl2D_FlushBatch();        // draws the 2D batch alone
void Gl2D_ApplyBaseState();    // the kit's whole GL state, set again from nothing

// The effects' particle renderer (gl_particles.cpp), made at its first use.
void GlParticles_Shutdown();

// 3D (gl_world.cpp). The kit's projections map depth to 0..1; OpenGL clips
// z to -w..w: GlClipProjection is the one place that converts, and every 3D
// renderer hands its shaders the converted matrix. GlUseTarget3D makes the
// state's target current (the shadow map of a pass, else the screen) with
// its viewport and the state's depth test and write.
Matrix4 GlClipProjection(const Matrix4& kitProjection);
void GlUseTarget3D(const Kit3DState& state);
void GlWorld_Shutdown();

// Shadow maps (gl_shadow.cpp): the depth texture of a map, 0 for an unknown id.
GLuint GlShadow_Texture(unsigned map);
void GlShadow_BindPassTarget();   // the map of the pass in progress and its viewport
void GlShadow_Shutdown();

// Models (gl_model.cpp). Semi-transparent lists wait until the model's other
// lists are drawn; Gl2D_Flush draws them before anything else is drawn, and
// 2D drawing calls GlModels_FlushDeferred before batching more.
void GlModels_FlushDeferred();
void GlModels_Shutdown();

// SDL scancode to the kit's key code (DirectInput scan code); 0 for keys the
// kit does not know (gl_keymap.cpp).
int GlKeyCodeFromScancode(SDL_Scancode scancode);

// Reads the current draw framebuffer's back buffer (w x h from the bottom-left)
// and writes it as a PNG with rows top to bottom (gl_capture.cpp).
int GlCaptureBackBuffer(int width, int height, const std::string& path);

// Desktop origin of one of the kit's windows (client area), by SDL window id.
bool GlWindowOriginById(Uint32 windowId, int* x, int* y);

// The ImGui glue's panel windows (gl_imgui.cpp): the flip draws and shows
// them after the main window's frame; the kit's shut-down closes them in case
// the game did not shut its panels down first.
void GlImGui_RenderPanelWindows();
void GlImGui_DestroyWindows();
