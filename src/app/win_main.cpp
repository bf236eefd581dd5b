// win_main.cpp - start-up, the frame loop and shut-down.
//
// The order of every call here is deliberate: the kit is configured before it
// starts, the panels are bound to its window and device, the effects runtime
// starts with the game's file callbacks, then the game loads and wires its
// objects. The loop draws the scene, then the letterbox bars, the fade box,
// the effects (after the fade box, so they never fade) and the panels.
#include "app/win_main.h"

#include "common/frame_input.h"
#include "app/resources.h"
#include "app/scene_flow.h"
#include "app/title_screen.h"
#include "data/telops.h"
#include "editor/edit_mode.h"
#include "effects.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "fighters/stages.h"
#include "imgui_platform.h"
#include "kit.h"

static constexpr int ScreenWidth = 1280;
static constexpr int ScreenHeight = 720;
static constexpr int LetterboxHeight = 50;
static constexpr int EffectInstanceLimit = 8000;

intptr_t HookWindowProc(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam) {
    ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam);
    return 0;
}

int FindGameDataFolder() {
    const char* content[] = {modelPaths[PlayerModelPath].c_str(), modelPaths[BossModelPath].c_str(),
                             modelPaths[ArenaModelPath].c_str(),  modelPaths[TrainingModelPath].c_str(),
                             fontPath.c_str(), titleLogoPath.c_str(), targetMarkerPath.c_str()};
    return FindDataFolder(content, int(std::size(content)));
}

FileHandle OpenEffectFile(const char* path) { return OpenReadFile(path, 0); }

long long GetEffectFileSize(const char* path) { return QueryFileSize(path); }

// Before the kit starts: the window, the screen, the device and the hook.
static void ConfigureKit() {
    SetLogFileEnabled(FALSE);
    SetWindowedMode(TRUE);
    SetScreenMode(ScreenWidth, ScreenHeight, 32, 60);
    SetClearColor(32, 32, 64, 0);
    SetWindowTitle("Vorlix");
    SetDepthBufferBits(32);
    SetLive2DCorePath("data/Live2DCubismCore.dll");
    // Lasts only until SelectDrawTarget, which sets the 60-degree view the game renders with.
    SetPerspectiveFov(0.7853982f);
    SelectDirect3DVersion(3);
    SetWindowMessageHook(HookWindowProc);
    SetRunWhenInactive(TRUE);
}

// After the kit starts: the draw target, the camera planes, the light, the
// shadow map and the depth state.
static void SetUpDrawing() {
    SelectDrawTarget(-2);
    SetClipDistances(0.01f, 3000.0f);
    SetDirectionalLight(MakeVector(1.0f, -1.0f, -1.0f));
    shadowMap = CreateShadowMap(1024, 1024);
    SetShadowMapArea(shadowMap, MakeVector(-100.0f, -100.0f, -100.0f), MakeVector(100.0f, 30.0f, 100.0f));
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
}

// Dear ImGui (1.86) reads past the end of an empty layout file, as a crash
// or a cut-off write can leave it. An empty file holds no layout, so the
// panels start with none, as without the file, and write it anew at the end.
static void SkipEmptyLayoutFile() {
    const char* layout = ImGui::GetIO().IniFilename;
    if (layout && QueryFileSize(layout) == 0) ImGui::LoadIniSettingsFromMemory("", 0);
}

// The panels: keyboard navigation, docking and extra windows, square corners
// and opaque backgrounds, bound to the kit's window and device. False when the
// kit has no device to bind them to.
static bool BindPanels() {
    ImGui::CreateContext();
    ImGui::GetIO().ConfigFlags |=
        ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_DockingEnable | ImGuiConfigFlags_ViewportsEnable;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
    SkipEmptyLayoutFile();
    ImGui_ImplWin32_Init(GetWindowHandle());
    void* context = GetD3D11DeviceContext();
    void* device = GetD3D11Device();
    if (!device || !context) {
        ImGui_ImplWin32_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    ImGui_ImplDX11_Init(device, context);
    return true;
}

static void UnbindPanels() {
    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
}

// The game's objects loaded and wired; the scene starts at the title.
static void LoadGame() {
    sceneState = SceneState::Title;
    targetMarker = LoadImageFile(targetMarkerPath.c_str(), 0);
    debugMode = false;
    titleLogo = LoadImageFile(titleLogoPath.c_str(), 0);
    AddFontResourceA(fontPath.c_str());
    SetFontFace(fontFace.c_str(), -1);
    player.Load(modelPaths[PlayerModelPath], ArenaRadius);
    LoadStage();
    boss.Load(modelPaths[BossModelPath]);
    player.target = &boss;
    boss.target = &player;
    cameraFollow = &player;
    cameraLockTarget = &boss;
    ResetCamera();   // reads cameraFollow
    editPlayer = &player;
    editBoss = &boss;
    LoadTelops(telopPath);
    timeScale = 1.0f;
    hitStopCounter = 0.0f;
    fadeAlpha = 0;
    blinkAlpha = 255;
    titleStep = TitleStep::PressEnter;
    menuChoice = SceneState::Training;
    blinkRising = false;
}

static void DrawLetterbox() {
    PackedColor black = PackColor(0, 0, 0);
    DrawFilledBox(0, 0, ScreenWidth, LetterboxHeight, black);
    DrawFilledBox(0, ScreenHeight - LetterboxHeight, ScreenWidth, ScreenHeight, black);
}

// Drawn every frame, also at alpha 0; at 255 it hides everything drawn so far.
static void DrawFadeBox() {
    SetBlendMode(BLEND_ALPHA, fadeAlpha);
    DrawFilledBox(0, 0, ScreenWidth, ScreenHeight, PackColor(0, 0, 0));
    SetBlendMode(BLEND_NONE, 255);
}

static void RenderPanels() {
    ImGui::Render();
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    ImGui::UpdatePlatformWindows();
    ImGui::RenderPlatformWindowsDefault();
}

// One frame; false when Backspace is held as it begins (nothing of it runs).
static bool RunFrame() {
    if (IsKeyDown(KEY_BACK)) return false;
    TakeInputSnapshot();
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
    // The effects take the camera that the previous frame's drawing left.
    UpdateEffects();
    SyncEffectCamera();
    UpdateScene();
    DrawScene();
    // Opaque: every frame and the title drawing end with blending off.
    if (sceneState == SceneState::BossEntry) DrawLetterbox();
    DrawFadeBox();
    DrawEffects();
    RenderPanels();
    ReapplyDeviceState();
    FlipScreen();
    ClearDrawTarget(nullptr);
    KeepInputSnapshot();
    return true;
}

// The training stage's model and the models of earlier stage loads are left
// to ShutdownKit, which frees everything still open.
static void ShutDown() {
    ReleaseModel(stages[ArenaStage].model.model);
    player.DeleteModels();
    boss.DeleteModels();
    EndEffects();
    UnbindPanels();
    ReleaseShadowMap(shadowMap);
    ShutdownKit();
}

int WinMain() {
    ConfigureKit();
    if (InitializeKit() == -1) return -1;
    SetUpDrawing();
    if (!BindPanels()) {
        ShutdownKit();
        return -1;
    }
    SetGraphicsResetOnModeChange(FALSE);
    RegisterEffectDeviceCallbacks();
    if (InitEffects(EffectInstanceLimit, OpenEffectFile, GetEffectFileSize) == -1) {
        UnbindPanels();   // or the panels' context would outlive the program's end unfreed
        ShutdownKit();
        return -1;
    }
    LoadGame();

    while (PumpWindowMessages() == 0) {
        if (!RunFrame()) break;
    }

    ShutDown();
    return 0;
}
