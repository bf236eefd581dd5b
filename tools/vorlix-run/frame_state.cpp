// frame_state.cpp - the state line: written from a snapshot of the game's
// globals, read back into fields.
#include "frame_state.h"

#include <charconv>
#include <cmath>


namespace {

// Builds one JSON object; commas fall where they must.
class JsonWriter {
public:
    // Name() writes the comma when the enclosing object already has a member, then the key if one
    // is given; first_ is then reset so the new object's first member gets no comma. After
    // "debug":false, Open("camera") writes ,"camera":{ into the line.
    JsonWriter& Open(const char* name = nullptr) {
        Name(name);
        text_ += '{';
        first_ = true;
        return *this;
    }
    // Clearing first_ makes the next sibling after this brace start with a comma, as in
    // },"player":{.
    JsonWriter& Close() {
        text_ += '}';
        first_ = false;
        return *this;
    }
    JsonWriter& Int(const char* name, int value) { return Raw(name, std::to_string(value)); }
    JsonWriter& Bool(const char* name, bool value) { return Raw(name, value ? "true" : "false"); }
    // NaN and infinities arrive from FormatStateFloat as quoted strings, so the line stays valid
    // JSON.
    JsonWriter& Float(const char* name, float value) { return Raw(name, FormatStateFloat(value)); }
    JsonWriter& Vector(const char* name, const Vec3& v) {
        // Three floats as one array with no spaces, e.g. [0,25,-45].
        return Raw(name, '[' + FormatStateFloat(v.x) + ',' + FormatStateFloat(v.y) + ',' + FormatStateFloat(v.z) + ']');
    }
    // A value already in JSON form.
    JsonWriter& Raw(const char* name, const std::string& value) {
        // The value goes in unchecked, so callers pass text that is already JSON; the name helpers
        // return names with their quotes.
        Name(name);
        text_ += value;
        return *this;
    }
    const std::string& Result() const { return text_; }

private:
    // first_ tells whether the object being written has any member yet. A null name writes a bare
    // value, which is how the outer object opens.
    void Name(const char* name) {
        if (!first_) text_ += ',';
        first_ = false;
        if (name) text_ += std::string("\"") + name + "\":";
    }
    std::string text_;
    bool first_ = true;
};

// The switch has no default, so a value outside the listed cases falls through to its number,
// unquoted: a scene of 7 prints as 7.
std::string SceneName(SceneState scene) {
    switch (scene) {
    case SceneState::Title: return "\"Title\"";
    case SceneState::EditMode: return "\"EditMode\"";
    case SceneState::Training: return "\"Training\"";
    case SceneState::BossEntry: return "\"BossEntry\"";
    case SceneState::Battle: return "\"Battle\"";
    case SceneState::Result: return "\"Result\"";
    }
    return std::to_string(static_cast<int>(scene));
}

std::string TitleStepName(TitleStep step) {
    switch (step) {
    case TitleStep::PressEnter: return "\"PressEnter\"";
    case TitleStep::ModeSelect: return "\"ModeSelect\"";
    }
    return std::to_string(static_cast<int>(step));
}

// What both fighters print first: placement and animation.
void WriteFighterBase(JsonWriter& out, const CharacterBase& fighter) {
    // The order of these calls fixes the order of the fields in the line, which the line's
    // documented shape depends on.
    out.Vector("position", fighter.position)
        .Float("rotation_y", fighter.rotation.y)
        .Int("state", fighter.state)
        .Float("time", fighter.animations.current.time)
        .Float("total", fighter.animations.current.total)
        .Float("speed", fighter.animationSpeed);
}

void WritePlayer(JsonWriter& out, const Player& player) {
    out.Open("player");
    WriteFighterBase(out, player);
    out.Int("bar", player.healthBar)
        .Bool("dead", player.dead)
        .Bool("attacking", player.attacking)
        .Int("combo_step", player.comboStep)
        .Bool("rolling", player.rolling)
        .Bool("invincible", player.invincible)
        .Bool("blown_off", player.blownOff)
        .Bool("getting_up", player.gettingUp)
        .Bool("locked_on", player.lockedOn)
        .Float("run_speed", player.runSpeed)
        .Float("attack_power", player.attackPower)
        .Float("window_start", player.attackWindowStart)
        .Float("window_end", player.attackWindowEnd)
        .Float("chain_start", player.chainWindowStart)
        .Float("chain_end", player.chainWindowEnd)
        .Bool("hit_registered", player.hitRegistered)
        .Bool("loop", player.loop)
        .Close();
}

void WriteBoss(JsonWriter& out, const Boss& boss) {
    out.Open("boss");
    WriteFighterBase(out, boss);
    out.Float("hp", boss.hp)
        .Int("bar", boss.healthBar)
        .Bool("dead", boss.dead)
        .Bool("light", boss.lightAttack)
        .Bool("heavy", boss.heavyAttack)
        .Bool("combo", boss.comboAttack)
        .Bool("down", boss.down)
        .Bool("react", boss.react)
        .Bool("blown_off", boss.blownOff)
        .Int("flash", boss.hitFlashTimer)
        .Int("accumulator", boss.damageAccumulator)
        .Int("react_count", boss.reactCount)
        .Float("attack_power", boss.attackPower)
        .Float("window_start", boss.attackWindowStart)
        .Float("window_end", boss.attackWindowEnd)
        .Bool("hit_registered", boss.hitRegistered)
        .Bool("loop", boss.loop)
        .Bool("turn_direction", boss.turnDirection)
        .Int("down_counter", boss.downCounter)
        .Int("effect", boss.effectInstance)
        .Bool("effect_started", boss.effectStarted)
        .Close();
}

void WriteCapsuleEnds(JsonWriter& out, const char* name, const CapsuleEnds& ends, float size) {
    // The capsule's tip prints as "top" and its root as "under".
    out.Open(name).Vector("top", ends.tip).Vector("under", ends.root).Float("size", size).Close();
}

// The edit mode: its camera, the test switch and the values the panel edits,
// under the panel's own labels.
void WriteEdit(JsonWriter& out, const GameState& state) {
    const BossStatus& s = state.editStatus;
    const BossColl& c = state.editColl;
    out.Open("edit");
    out.Open("camera")
        .Vector("position", state.editCameraPosition)
        .Vector("target", state.editCameraTarget)
        .Close();
    out.Bool("test", state.testRunning);
    out.Open("status")
        .Float("Hp", s.Hp)
        .Float("LightAttackPower", s.LightAttackPower)
        .Float("HeavyAttackPower", s.HeavyAttackPower)
        .Float("ComboAttackPower", s.ComboAttackPower)
        .Float("JumpAttackPower", s.JumpAttackPower)
        .Float("MoveSpeed", s.MoveSpeed)
        .Float("CollSize", s.CollSize)
        .Close();
    // The coll object stays open across both capsule calls, so they nest as coll.fist and
    // coll.claw. The first Close below ends coll and the second ends edit.
    out.Open("coll").Float("Body", c.bodySize);
    WriteCapsuleEnds(out, "fist", c.fist, c.fistSize);
    WriteCapsuleEnds(out, "claw", c.claw, c.clawSize);
    out.Close();
    out.Close();
}

// ---- Reading -------------------------------------------------------------------

class FieldReader {
public:
    // text_ is a reference, so the line must outlive the reader.
    explicit FieldReader(const std::string& line) : text_(line) {}

    // Recursive. Nested objects are flattened into dotted paths: {"camera":{"yaw":0}} gives
    // camera.yaw = "0". A repeated name overwrites the earlier value. On failure, fields may
    // already hold some entries; ReadStateFields throws them away.
    bool ReadObject(const std::string& prefix, std::map<std::string, std::string>& fields) {
        if (!Take('{')) return false;
        // An empty object is accepted and adds no fields.
        if (Take('}')) return true;
        do {
            std::string name;
            if (!ReadString(name) || !Take(':')) return false;
            std::string path = prefix.empty() ? name : prefix + "." + name;
            if (Peek() == '{') {
                if (!ReadObject(path, fields)) return false;
            } else {
                size_t start = at_;
                if (!SkipValue()) return false;
                // The value is kept as its raw text, so a string keeps its quotes.
                fields[path] = text_.substr(start, at_ - start);
            }
        } while (Take(','));
        return Take('}');
    }
    bool AtEnd() const { return at_ == text_.size(); }

private:
    // Returning '\0' past the end makes every Take fail there, so no read goes beyond the text.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++at_;
        return true;
    }
    // Everything up to the next quote character is taken as the string.
    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        size_t end = text_.find('"', at_);
        if (end == std::string::npos) return false;
        out = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    // A string, an array or a bare word (number, true, false, null).
    bool SkipValue() {
        std::string ignored;
        if (Peek() == '"') return ReadString(ignored);
        // Elements are skipped through SkipValue, so nested arrays and strings inside arrays are
        // handled.
        if (Take('[')) {
            if (Take(']')) return true;
            do
                if (!SkipValue()) return false;
            while (Take(','));
            return Take(']');
        }
        size_t start = at_;
        while (at_ < text_.size() && std::string(",]}").find(text_[at_]) == std::string::npos) ++at_;
        // An empty bare word, as in ",," or ":}", is refused.
        return at_ > start;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

std::string FormatStateFloat(float value) {
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    char buffer[32];
    // to_chars without a precision writes the shortest text that reads back to the same float:
    // 1.0f prints as 1 and 0.1f as 0.1.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;   // 32 characters hold any float
    return std::string(buffer, end);
}

std::string FormatFrameState(int frame, const GameState& state) {
    JsonWriter out;
    // The outer object opens with no name. The enum fields use Raw because their names come back
    // already quoted.
    out.Open()
        .Int("frame", frame)
        .Raw("scene", SceneName(state.sceneState))
        .Int("fade", state.fadeAlpha)
        .Bool("fading_in", state.fadingIn)
        .Bool("fading_out", state.fadingOut)
        .Raw("menu_choice", SceneName(state.menuChoice))
        .Raw("title_step", TitleStepName(state.titleStep))
        .Int("blink", state.blinkAlpha)
        .Float("time_scale", state.timeScale)
        .Float("hit_stop", state.hitStopCounter)
        .Bool("debug", state.debugMode);
    out.Open("camera")
        .Vector("position", state.cameraPosition)
        .Vector("target", state.cameraTarget)
        .Float("yaw", state.cameraYaw)
        .Float("pitch", state.cameraPitch)
        .Close();
    // player, boss and edit each open as named members of the outer object; each gets its leading
    // comma from first_.
    WritePlayer(out, state.player);
    WriteBoss(out, state.boss);
    WriteEdit(out, state);
    out.Close();
    return out.Result();
}

std::map<std::string, std::string> ReadStateFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    FieldReader reader(line);
    // Any parse failure, or trailing text after the closing brace, returns an empty map, so a
    // partial set of fields never reaches the caller.
    if (!reader.ReadObject("", fields) || !reader.AtEnd()) return {};
    return fields;
}
