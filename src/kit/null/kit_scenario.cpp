// kit_scenario.cpp - scripted runs on the null backend.
#include "null/kit_scenario.h"
#include "null/kit_null.h"
#include "kit_test.h"

// A multimap keeps events with equal keys in insertion order, so this frame's events apply in
// script order. A frame with no events changes nothing, and earlier input stays in force.
void InputScript::Apply(int frame) {
    auto range = events_.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) {
        const ScriptEvent& e = it->second;
        switch (e.kind) {
        case ScriptEventKind::Key: KitNull_SetKey(e.code, e.down); break;
        case ScriptEventKind::Button:
            // buttons_ keeps the running mask so that one button changing leaves the others as
            // they are. For example, mask 1, bit 2 down gives 3; bit 1 up then gives 2.
            buttons_ = e.down ? (buttons_ | e.code) : (buttons_ & ~e.code);
            KitNull_SetMouseButtons(buttons_);
            break;
        case ScriptEventKind::Mouse: KitNull_SetMousePosition(e.x, e.y); break;
        case ScriptEventKind::Close: KitNull_RequestClose(); break;
        case ScriptEventKind::PanelPress: KitTest_PressPanelItem(e.path.c_str()); break;
        case ScriptEventKind::PanelType: KitTest_TypePanelValue(e.path.c_str(), e.text.c_str()); break;
        }
    }
}

int RunScenario(InputScript script, const std::function<int()>& entry,
                const std::function<void(int)>& afterFrame, ScenarioOptions options) {
    KitTest_SetRandomSeed(options.seed);
    KitNull_SetFrameHooks(
        [&](int frame) {
            script.Apply(frame);
            // For frames at or past maxFrames, a close is requested from inside the pump. That
            // same pump then reports the window closed.
            if (frame >= options.maxFrames) KitNull_RequestClose();
        },
        [&](int frame) {
            if (afterFrame) afterFrame(frame);
        });
    int result = entry();
    // The lambdas refer to this call's script and options, so the hooks are cleared before those
    // are destroyed.
    KitNull_SetFrameHooks(nullptr, nullptr);
    return result;
}
