// kit_panel_test.cpp - panel input for tests and scripts (kit_test.h).
//
// Presses and typed values go through Dear ImGui's own activation, the way
// keyboard navigation reaches an item, so the panel code runs exactly as for
// a click: the item need not be under the cursor and no layout is guessed.
// A context hook before each panel frame serves the queued requests in order.
#include "kit_test.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <deque>
#include <string>

namespace {

// The frames a typed value takes: open the slider's text field (Ctrl+click
// does the same), type over the selected text, press Enter, let Enter go.
enum class TypeStep { OpenField, Type, PressEnter, ReleaseEnter };

struct PanelRequest {
    ImGuiID id = 0;
    bool type = false;
    std::string text;
    TypeStep step = TypeStep::OpenField;
};

struct PanelScript {
    ImGuiContext* context = nullptr;   // the context the hooks sit on
    std::deque<PanelRequest> queue;
    ImGuiID openFieldId = 0;           // set as the text-input activation once navigation has run
};
PanelScript g_panelScript;

// An item's id as the panel code makes it: each window, tree node and label
// hashes its name onto the id of what encloses it.
ImGuiID PathId(const char* path) {
    ImGuiID seed = 0;
    std::string rest = path;
    for (size_t start = 0;;) {
        const size_t slash = rest.find('/', start);
        const std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        seed = ImHashStr(name.c_str(), name.size(), seed);
        if (slash == std::string::npos) return seed;
        start = slash + 1;
    }
}

void SetEnter(bool down) {
    ImGuiIO& io = ImGui::GetIO();
    const int key = io.KeyMap[ImGuiKey_Enter];
    if (key >= 0 && key < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[key] = down;
}

// Before the panel frame's navigation: one step of the oldest request.
void ServeRequest() {
    PanelScript& s = g_panelScript;
    if (s.queue.empty()) return;
    PanelRequest& r = s.queue.front();
    if (!r.type) {
        ImGui::ActivateItem(r.id);
        s.queue.pop_front();
        return;
    }
    switch (r.step) {
    case TypeStep::OpenField: s.openFieldId = r.id; r.step = TypeStep::Type; break;
    case TypeStep::Type: ImGui::GetIO().AddInputCharactersUTF8(r.text.c_str()); r.step = TypeStep::PressEnter; break;
    case TypeStep::PressEnter: SetEnter(true); r.step = TypeStep::ReleaseEnter; break;
    case TypeStep::ReleaseEnter: SetEnter(false); s.queue.pop_front(); break;
    }
}

// After navigation: ask the slider for its text field, as Enter on a focused
// slider would; navigation itself would clear the request.
void OpenField(ImGuiContext* context) {
    if (g_panelScript.openFieldId == 0) return;
    context->NavActivateInputId = g_panelScript.openFieldId;
    context->NavActivateFlags = ImGuiActivateFlags_PreferInput;
    g_panelScript.openFieldId = 0;
}

bool HookCurrentContext() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) return false;
    if (g_panelScript.context == context) return true;
    g_panelScript = PanelScript();
    g_panelScript.context = context;
    ImGuiContextHook before;
    before.Type = ImGuiContextHookType_NewFramePre;
    before.Callback = [](ImGuiContext*, ImGuiContextHook*) { ServeRequest(); };
    ImGui::AddContextHook(context, &before);
    ImGuiContextHook after;
    after.Type = ImGuiContextHookType_NewFramePost;
    after.Callback = [](ImGuiContext* c, ImGuiContextHook*) { OpenField(c); };
    ImGui::AddContextHook(context, &after);
    ImGuiContextHook end;
    end.Type = ImGuiContextHookType_Shutdown;
    end.Callback = [](ImGuiContext*, ImGuiContextHook*) { g_panelScript = PanelScript(); };
    ImGui::AddContextHook(context, &end);
    return true;
}

int Queue(const char* path, bool type, const char* text) {
    if (!path || !*path || !HookCurrentContext()) return -1;
    PanelRequest r;
    r.id = PathId(path);
    r.type = type;
    r.text = text ? text : "";
    g_panelScript.queue.push_back(std::move(r));
    return 0;
}

}  // namespace

int KitTest_PressPanelItem(const char* path) { return Queue(path, false, nullptr); }

int KitTest_TypePanelValue(const char* path, const char* text) { return Queue(path, true, text); }
