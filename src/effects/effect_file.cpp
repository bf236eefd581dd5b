// effect_file.cpp - reading the effect file format into an EffectDesc.
//
// Every number is checked for its key's range before it is used, so a file
// that parses gives finite positions and sizes for the whole of its length.
#include "effect_file.h"
#include "kit_particles.h"   // KIT_SPRITE_*, KIT_PARTICLE_BLEND_*
#include "kit_math.h"      // the emitter frame's rotation

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// Converts the file's degrees to the radians kept in EmitterDesc, as for arc, rotate, orbit and
// spin.
constexpr float kDegree = 3.14159265f / 180.0f;
// Checked before the load scale is applied, so a scale of 2 lets a stored distance reach 2e4 world
// units.
constexpr double kMaxDistance = 1e4;   // any distance or speed in a file, before scaling
constexpr int kMaxFrames = 36000;      // ten minutes
// Bounds the burst count and also the per-frame rate.
constexpr int kMaxBurst = 100000;

// Messages are joined by appending: GCC 12 warns falsely (-Wrestrict) about
// chains of string additions once they are inlined.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(part);
    return out;
}

// One non-empty line of the file. Its number counts every physical line, blank and comment lines
// included, so messages point at the line in the file.
struct Line {
    int number = 0;
    std::vector<std::string_view> words;
};

// Splits the text into lines of words; comments (from '#') and blank lines go.
std::vector<Line> SplitLines(std::string_view text) {
    // '\r' counts as a word separator, so CRLF files split like LF files. A file ending in '\n'
    // yields one last empty line, which is counted and then dropped.
    std::vector<Line> lines;
    int number = 0;
    size_t start = 0;
    // Uses <= rather than < so that a last line without '\n' is still read. After that line, start
    // becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        ++number;
        size_t hash = raw.find('#');
        if (hash != std::string_view::npos) raw = raw.substr(0, hash);
        Line line;
        line.number = number;
        size_t i = 0;
        while (i < raw.size()) {
            while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r')) ++i;
            size_t j = i;
            while (j < raw.size() && raw[j] != ' ' && raw[j] != '\t' && raw[j] != '\r') ++j;
            if (j > i) line.words.push_back(raw.substr(i, j - i));
            i = j;
        }
        if (!line.words.empty()) lines.push_back(std::move(line));
        // Words are views into text, so the text must outlive the returned lines and any views
        // taken from them.
        start = end + 1;
    }
    return lines;
}

// Every reader returns false after Fail has written "line N: ..." into the caller's error string.
// Callers chain reads with && and ||, so the first bad word stops the parse and its message is the
// one kept.
class Parser {
public:
    Parser(float scale, std::string& error) : scale_(scale), error_(error) {}

    bool Fail(const Line& line, const std::string& what) {
        error_ = Join({"line ", std::to_string(line.number), ": ", what});
        return false;
    }

    // The key's argument count, checked before any argument is read.
    bool Arity(const Line& line, size_t count) {
        // words[0] is the key itself, so a key with count arguments has count + 1 words.
        if (line.words.size() == count + 1) return true;
        const char* values = count == 1 ? " value" : " values";
        return Fail(line, Join({"'", line.words[0], "' takes ", std::to_string(count), values}));
    }

    bool Number(const Line& line, size_t index, double lo, double hi, double& out) {
        std::string word(line.words[index]);
        char* end = nullptr;
        // Fails when nothing parses, when anything trails the number ("3x"), or on inf or nan. The
        // range check is inclusive at both ends.
        double v = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(v))
            return Fail(line, Join({"'", word, "' is not a number"}));
        if (v < lo || v > hi)
            return Fail(line, Join({"'", word, "' is out of range for '", line.words[0], "'"}));
        out = v;
        return true;
    }
    bool Float(const Line& line, size_t index, double lo, double hi, float& out) {
        double v;
        if (!Number(line, index, lo, hi, v)) return false;
        out = static_cast<float>(v);
        return true;
    }
    bool Integer(const Line& line, size_t index, int lo, int hi, int& out) {
        double v;
        // The range is checked in double before the cast, so the cast never leaves int range. A
        // value such as "2.5" passes the range check and then fails as not whole.
        if (!Number(line, index, lo, hi, v)) return false;
        if (v != std::floor(v)) return Fail(line, Join({"'", line.words[index], "' is not a whole number"}));
        out = static_cast<int>(v);
        return true;
    }
    // The range applies to the file's number and the scale comes after. With scale 0.5, "100" is
    // stored as 50. Passing lo = 0 (size, radius, spread) forbids negative values.
    bool Distance(const Line& line, size_t index, float& out, double lo = -kMaxDistance) {
        if (!Float(line, index, lo, kMaxDistance, out)) return false;
        out *= scale_;
        return true;
    }
    bool Vector(const Line& line, KitVector& out) {
        return Arity(line, 3) && Distance(line, 1, out.x) && Distance(line, 2, out.y) && Distance(line, 3, out.z);
    }
    // Stores the position of the matching word, so the order of choices fixes the stored number.
    // For example, blend "alpha" gives 0 and "add" gives 1, and align's camera, velocity and
    // ground match ParticleAlign's order.
    bool Word(const Line& line, std::initializer_list<const char*> choices, int& out) {
        if (!Arity(line, 1)) return false;
        int i = 0;
        for (const char* c : choices) {
            if (line.words[1] == c) {
                out = i;
                return true;
            }
            ++i;
        }
        return Fail(line, Join({"'", line.words[1], "' is not a choice of '", line.words[0], "'"}));
    }

    bool Key(const Line& line, EmitterDesc& e, std::vector<std::string_view>& seen);

private:
    float scale_;
    std::string& error_;
};

bool Parser::Key(const Line& line, EmitterDesc& e, std::vector<std::string_view>& seen) {
    std::string_view key = line.words[0];
    // size and color are keyframes and repeat; every other key is set once.
    if (key == "size") {
        // The size is a distance, so it is scaled. Its t lies in 0..1 and must rise strictly: a
        // repeated t is rejected like a falling one.
        SizeKey k{};
        if (!Arity(line, 2) || !Float(line, 1, 0, 1, k.t) || !Distance(line, 2, k.size, 0)) return false;
        if (!e.sizes.empty() && k.t <= e.sizes.back().t)
            return Fail(line, "size keys must come in rising time order");
        if (e.sizes.size() == EFFECT_MAX_KEYS) return Fail(line, "too many size keys");
        e.sizes.push_back(k);
        return true;
    }
    if (key == "color") {
        ColorKey k{};
        if (!Arity(line, 5) || !Float(line, 1, 0, 1, k.t) || !Float(line, 2, 0, 255, k.r) ||
            !Float(line, 3, 0, 255, k.g) || !Float(line, 4, 0, 255, k.b) || !Float(line, 5, 0, 255, k.a))
            return false;
        if (!e.colors.empty() && k.t <= e.colors.back().t)
            return Fail(line, "color keys must come in rising time order");
        if (e.colors.size() == EFFECT_MAX_KEYS) return Fail(line, "too many color keys");
        e.colors.push_back(k);
        return true;
    }
    // seen is cleared at each "emitter" line, so a key may appear once in each emitter.
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
        return Fail(line, Join({"'", key, "' is set twice in one emitter"}));
    seen.push_back(key);

    if (key == "sprite") return Word(line, {"dot", "streak", "ring"}, e.sprite);
    if (key == "blend") return Word(line, {"alpha", "add"}, e.blend);
    if (key == "align") {
        int a = 0;
        if (!Word(line, {"camera", "velocity", "ground"}, a)) return false;
        e.align = static_cast<ParticleAlign>(a);
        return true;
    }
    if (key == "burst") return Arity(line, 1) && Integer(line, 1, 0, kMaxBurst, e.burst);
    if (key == "rate") return Arity(line, 1) && Float(line, 1, 0, kMaxBurst, e.rate);
    if (key == "delay") return Arity(line, 1) && Integer(line, 1, 0, kMaxFrames, e.delay);
    if (key == "duration") return Arity(line, 1) && Integer(line, 1, 0, kMaxFrames, e.duration);
    if (key == "life") {
        if (!Arity(line, 2) || !Integer(line, 1, 1, kMaxFrames, e.lifeMin) ||
            !Integer(line, 2, 1, kMaxFrames, e.lifeMax))
            return false;
        // Both ends are checked as 1..kMaxFrames first, then their order. "life 40 20" fails here.
        if (e.lifeMin > e.lifeMax) return Fail(line, "the shortest life is longer than the longest");
        return true;
    }
    if (key == "shape") {
        // Checked before words[1] is read. Each kind then checks its own argument count, so "shape
        // point 5" fails in Arity.
        if (line.words.size() < 2) return Fail(line, "'shape' needs a kind");
        std::string_view kind = line.words[1];
        if (kind == "point") {
            e.shape = EmitterShape::Point;
            return Arity(line, 1);
        }
        if (kind == "sphere" || kind == "ring") {
            e.shape = kind == "sphere" ? EmitterShape::Sphere : EmitterShape::Ring;
            return Arity(line, 2) && Distance(line, 2, e.radius, 0);
        }
        if (kind == "arc") {
            e.shape = EmitterShape::Arc;
            // The radius is at index 2 because index 1 is the kind. arcFrom need not be below
            // arcTo.
            if (!Arity(line, 4) || !Distance(line, 2, e.radius, 0) || !Float(line, 3, -720, 720, e.arcFrom) ||
                !Float(line, 4, -720, 720, e.arcTo))
                return false;
            e.arcFrom *= kDegree;
            e.arcTo *= kDegree;
            return true;
        }
        return Fail(line, Join({"'", kind, "' is not a shape (point, sphere, ring, arc)"}));
    }
    if (key == "space") {
        int space = 0;
        if (!Word(line, {"world", "camera"}, space)) return false;
        e.cameraSpace = space == 1;
        return true;
    }
    if (key == "offset") return Vector(line, e.offset);
    if (key == "rotate") {
        float x, y, z;
        if (!Arity(line, 3) || !Float(line, 1, -3600, 3600, x) || !Float(line, 2, -3600, 3600, y) ||
            !Float(line, 3, -3600, 3600, z))
            return false;
        // Replaces the frame that the "emitter" line set to identity. The X, Y and Z turns are
        // multiplied in that order.
        e.frame = MultiplyMatrix(MultiplyMatrix(MakeXRotation(x * kDegree), MakeYRotation(y * kDegree)),
                                 MakeZRotation(z * kDegree));
        return true;
    }
    if (key == "velocity") return Vector(line, e.velocity);
    if (key == "radial") return Arity(line, 1) && Distance(line, 1, e.radial);
    if (key == "tangent") return Arity(line, 1) && Distance(line, 1, e.tangent);
    if (key == "spread") return Arity(line, 1) && Distance(line, 1, e.spread, 0);
    if (key == "gravity") return Vector(line, e.gravity);
    if (key == "drag") return Arity(line, 1) && Float(line, 1, 0, 1, e.drag);
    if (key == "orbit") {
        if (!Arity(line, 1) || !Float(line, 1, -360, 360, e.orbit)) return false;
        e.orbit *= kDegree;
        return true;
    }
    if (key == "size_jitter") return Arity(line, 1) && Float(line, 1, 0, 1, e.sizeJitter);
    if (key == "spin") {
        if (!Arity(line, 2) || !Float(line, 1, -360, 360, e.spinMin) || !Float(line, 2, -360, 360, e.spinMax))
            return false;
        // Compared in degrees, before conversion. Radians keep the same order, so the check still
        // holds afterwards.
        if (e.spinMin > e.spinMax) return Fail(line, "the lower spin is above the upper");
        e.spinMin *= kDegree;
        e.spinMax *= kDegree;
        return true;
    }
    if (key == "stretch") return Arity(line, 1) && Float(line, 1, 0, 100, e.stretch);
    return Fail(line, Join({"unknown key '", key, "'"}));
}

// Frames from the effect's start until the last particle this emitter can make
// has died: the rate's last spawn (or the burst) plus the longest life.
int EmitterLength(const EmitterDesc& e) {
    // Example: delay 10, a burst only (duration 0, counted as 1 frame), lifeMax 30 gives 10 + 1 +
    // 30 - 1 = 40. With duration 20 instead, it gives 10 + 20 + 29 = 59.
    return e.delay + std::max(e.duration, 1) + e.lifeMax - 1;
}

}  // namespace

int ParseEffectFile(const char* text, size_t size, float scale, EffectDesc& out, std::string& error) {
    // Cleared first, so out is empty after any failure and holds the parsed effect only on success
    // (see the move at the end).
    out = EffectDesc{};
    if (!text) {
        error = "no data";
        return -1;
    }
    // Written as a negated test so that a NaN scale is rejected too.
    if (!(scale > 0.0f && scale <= 1e4f)) {
        error = "the scale must be above 0 and at most 10000";
        return -1;
    }
    std::string_view view(text, size);
    if (view.find('\0') != std::string_view::npos) {
        error = "not a text file (a zero byte)";
        return -1;
    }
    std::vector<Line> lines = SplitLines(view);
    // The header must be the first line with words, and it must have exactly two words. The
    // version is checked on its own so that a known file of another version gets its own message.
    if (lines.empty() || lines[0].words.size() != 2 || lines[0].words[0] != "vorlix-effect") {
        error = "not an effect file (the first line must be 'vorlix-effect 1')";
        return -1;
    }
    if (lines[0].words[1] != "1") {
        error = Join({"line ", std::to_string(lines[0].number), ": unknown format version '", lines[0].words[1], "'"});
        return -1;
    }

    Parser parser(scale, error);
    EffectDesc desc;
    std::vector<std::string_view> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Emitter names are not checked for uniqueness. Only the count is capped at
        // EFFECT_MAX_EMITTERS.
        if (line.words[0] == "emitter") {
            if (!parser.Arity(line, 1)) return -1;
            if (desc.emitters.size() == EFFECT_MAX_EMITTERS) {
                parser.Fail(line, Join({"more than ", std::to_string(int(EFFECT_MAX_EMITTERS)), " emitters"}));
                return -1;
            }
            desc.emitters.emplace_back();
            desc.emitters.back().name = std::string(line.words[1]);
            desc.emitters.back().frame = IdentityMatrix();
            seen.clear();
            continue;
        }
        if (desc.emitters.empty()) {
            parser.Fail(line, Join({"'", line.words[0], "' before the first 'emitter'"}));
            return -1;
        }
        if (!parser.Key(line, desc.emitters.back(), seen)) return -1;
    }
    if (desc.emitters.empty()) {
        error = "no emitter";
        return -1;
    }
    for (EmitterDesc& e : desc.emitters) {
        // A rate with no duration would never spawn, because the rate runs only for duration
        // frames.
        if (e.rate > 0 && e.duration == 0) {
            error = Join({"emitter '", e.name, "': a rate needs a duration"});
            return -1;
        }
        if (e.cameraSpace && e.orbit != 0) {
            // The orbit's centre and axis are fixed in the world; a camera-space
            // frame turns with every spawn, so the two cannot agree.
            error = Join({"emitter '", e.name, "': 'orbit' cannot turn a camera-space emitter"});
            return -1;
        }
        // The defaults apply only when the file gave no keys: one size of one effect unit times
        // scale, and opaque white.
        if (e.sizes.empty()) e.sizes.push_back({0, scale});
        if (e.colors.empty()) e.colors.push_back({0, 255, 255, 255, 255});
        // Row 1 of the frame is its y axis in the world, the axis orbit turns about. orbitStep is
        // built for every emitter, including those with orbit 0.
        KitVector axis{e.frame.m[1][0], e.frame.m[1][1], e.frame.m[1][2]};
        e.orbitStep = MakeAxisRotation(axis, e.orbit);
        // The effect lasts as long as its longest-lived emitter.
        desc.length = std::max(desc.length, EmitterLength(e));
    }
    out = std::move(desc);
    return 0;
}
