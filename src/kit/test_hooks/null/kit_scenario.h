// kit_scenario.h - scripted runs on the null backend.
//
// An InputScript says, frame by frame, which keys and buttons go down or up,
// where the cursor moves and when the window closes. Events take effect at the
// start of their frame (inside PumpWindowMessages) and last until changed.
// RunScenario runs a frame loop (the game's WinMain, or a test's own) with
// that input, a fixed random seed and no frame pacing, calling afterFrame at
// the end of every frame.
#pragma once

#include <functional>
#include <map>
#include <string>

enum class ScriptEventKind { Key, Button, Mouse, Close, PanelPress, PanelType };

struct ScriptEvent {
    ScriptEventKind kind;
    int code = 0;        // key code, or MOUSE_INPUT_* bit for a button
    bool down = false;
    int x = 0, y = 0;    // cursor position for Mouse
    std::string path = {};   // panel item for PanelPress and PanelType (KitTest_PressPanelItem)
    std::string text = {};   // what PanelType types
};

class InputScript {
public:
    InputScript& At(int frame) { cursor_ = frame; return *this; }
    InputScript& Key(int code, bool down) { return Add({ScriptEventKind::Key, code, down}); }
    InputScript& Press(int code) { return Key(code, true); }          // down at this frame
    InputScript& Release(int code) { return Key(code, false); }
    InputScript& Button(int bit, bool down) { return Add({ScriptEventKind::Button, bit, down}); }
    InputScript& Mouse(int x, int y) { return Add({ScriptEventKind::Mouse, 0, false, x, y}); }
    InputScript& Close() { return Add({ScriptEventKind::Close}); }
    // A panel's button or tree node, and a slider's typed value (kit_test.h).
    InputScript& PressPanel(const std::string& path) { return Add({ScriptEventKind::PanelPress, 0, false, 0, 0, path}); }
    InputScript& TypePanel(const std::string& path, const std::string& text) {
        return Add({ScriptEventKind::PanelType, 0, false, 0, 0, path, text});
    }

    // Applies this frame's events to the kit's input state, in script order.
    void Apply(int frame);
    int LastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }

private:
    InputScript& Add(ScriptEvent e) {
        events_.emplace(cursor_, e);
        return *this;
    }
    std::multimap<int, ScriptEvent> events_;
    int cursor_ = 0;
    int buttons_ = 0;
};

struct ScenarioOptions {
    unsigned int seed = 1;
    int maxFrames = 1000000;   // a close is requested once this many frames ran
};

// Returns entry's result (the exit code).
int RunScenario(InputScript script, const std::function<int()>& entry,
                const std::function<void(int frame)>& afterFrame, ScenarioOptions options = {});
