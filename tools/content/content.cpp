// content.cpp - writes the generated data tree.
#include "content.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim_files.h"
#include "data/boss_tables.h"
#include "fighters.h"
#include "images.h"
#include "kit_file.h"   // ConvertUtf8ToCp932
#include "lz_encoder.h"
#include "moves.h"
#include "stages.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// Collects report lines and errors as it writes under root. failures counts every Fail and sets
// GenerateContent's result. Folder-making errors are ignored here, since a folder that cannot be
// made shows up when the write fails.
struct Writer {
    fs::path root;
    ContentReport& report;
    int failures = 0;

    void Fail(const std::string& what) {
        report.errors.push_back(what);
        ++failures;
    }
    bool Bytes(const std::string& rel, const std::string& bytes, const std::string& note = "") {
        fs::path p = root / rel;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // The stream check covers both an open that failed and a write that failed.
        if (!out) {
            Fail("cannot write " + p.string());
            return false;
        }
        // The report line reads, for example, "font/phantom.ttf (51234 bytes, from ...)", with the
        // note appended only when given.
        report.lines.push_back(rel + " (" + std::to_string(bytes.size()) + " bytes" + (note.empty() ? "" : ", " + note) + ")");
        return true;
    }
    void Png(const std::string& rel, const Image& image) {
        fs::path p = root / rel;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        // An image of width 0 is a failure, and so is any nonzero result from WritePng.
        if (image.width == 0 || WritePng(p.string(), image) != 0) {
            Fail("cannot write " + p.string());
            return;
        }
        report.lines.push_back(rel + " (" + std::to_string(image.width) + " x " + std::to_string(image.height) + ")");
    }
    void Model(const std::string& folder, const std::string& file, const Mv1Builder& builder) {
        Mv1Layout layout = builder.Build();
        // The note gives the image size less 4 as the body, and the packed size as a percentage of
        // the whole image: an image of 1004 bytes packed to 251 reads "body 1000 bytes packed to
        // 25.0%".
        std::vector<uint8_t> packed = PackMv1Compressed(layout.image);
        char note[96];
        std::snprintf(note, sizeof note, "body %zu bytes packed to %.1f%%", layout.image.size() - 4,
                      100.0 * double(packed.size()) / double(layout.image.size()));
        // The result of Bytes is not needed, because a failed write has already been counted
        // through Fail.
        Bytes(folder + "/" + file, std::string(packed.begin(), packed.end()), note);
    }
    void ModelWithTextures(const std::string& folder, const std::string& file, const ModelFiles& files,
                           const std::vector<Image>& textures) {
        Model(folder, file, files.model);
        // Names and images are paired by index; any extra on either side is skipped.
        for (size_t i = 0; i < files.textureNames.size() && i < textures.size(); ++i)
            Png(folder + "/" + files.textureNames[i], textures[i]);
    }
};

// Rounds to one decimal place, so 12.345 becomes 12.3.
float Tenth(float v) { return std::round(v * 10.0f) / 10.0f; }
Vec3 ToVec3(V3 v) { return Vec3(Tenth(v.x), Tenth(v.y), Tenth(v.z)); }

}  // namespace

std::string EncodeCaptions(const std::string& utf8) {
    std::istringstream in(utf8);
    std::string line, out;
    bool first = true;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return, so files with either line ending give the same result.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string sjis = ConvertUtf8ToCp932(line.c_str());
        // An empty or '?'-holding conversion rejects the whole text, and the caller treats the
        // empty result as a failure. This also rejects a '?' that was already in the caption. Text
        // made only of blank lines also ends up empty.
        if (sjis.empty() || sjis.find('?') != std::string::npos) return "";
        // Lines are joined with CRLF, with none after the last line.
        if (!first) out += "\r\n";
        out += sjis;
        first = false;
    }
    return out;
}

int GenerateContent(const std::string& outDir, const std::string& tablesDir, const std::string& fontPath,
                    const std::string& captionsPath, ContentReport& report) {
    // Every step runs even after an earlier one has failed, so the report lists every error. The
    // result is -1 if any step failed, and 0 otherwise.
    Writer w{fs::path(outDir), report};

    const Skeleton player = MakePlayerSkeleton();
    const Skeleton boss = MakeBossSkeleton();
    w.ModelWithTextures("model/Player", "Player.mv1", BuildPlayerModel(player), {MakePlayerArmorTexture()});
    w.ModelWithTextures("model/Boss", "Boss.mv1", BuildBossModel(boss), {MakeBossHideTexture()});
    w.ModelWithTextures("model/Stage", "Stage.mv1", BuildArena(), {MakeStoneTileTexture(), MakeStoneWallTexture()});
    w.ModelWithTextures("model/Stage", "TrainingStage.mv1", BuildTrainingStage(), {MakeTrainingTileTexture()});

    // Each move becomes its own file, named after the move, sampled on the same skeleton as its
    // model.
    for (const Move& m : PlayerMoves()) w.Model("model/Player/Animation", m.name + ".mv1", BuildAnimationFile(player, m));
    for (const Move& m : BossMoves()) w.Model("model/Boss/Animation", m.name + ".mv1", BuildAnimationFile(boss, m));

    // The boss's hand capsules, from the same hand geometry as its model.
    {
        BossColl coll;
        HandCapsule fist = BossFistCapsule(boss), claw = BossClawCapsule(boss);
        // The body size is fixed at 20; the capsule ends are rounded to tenths, and the radii are
        // kept as they are.
        coll.bodySize = 20;
        coll.fist.tip = ToVec3(fist.tip);
        coll.fist.root = ToVec3(fist.root);
        coll.fistSize = fist.radius;
        coll.claw.tip = ToVec3(claw.tip);
        coll.claw.root = ToVec3(claw.root);
        coll.clawSize = claw.radius;
        std::error_code ec;
        fs::create_directories(tablesDir, ec);
        std::string path = (fs::path(tablesDir) / "BossColl.csv").string();
        WriteBossColl(path, coll);
        // Whether the write worked is judged only by the file being there afterwards.
        if (!fs::exists(path)) w.Fail("cannot write " + path);
        else report.lines.push_back(path);
    }

    w.Png("image/TitleLogo.png", MakeTitleLogo(fontPath));
    w.Png("image/TargetMarker.png", MakeTargetMarker());

    {
        std::ifstream font(fontPath, std::ios::binary);
        std::ostringstream bytes;
        bytes << font.rdbuf();
        // Fails on a stream that went bad or a font that read as empty.
        if (!font || bytes.str().empty()) w.Fail("cannot read the font " + fontPath);
        else w.Bytes("font/phantom.ttf", bytes.str(), "from " + fontPath);
    }
    {
        std::ifstream in(captionsPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string encoded = EncodeCaptions(text.str());
        if (encoded.empty()) w.Fail("cannot read or convert the captions " + captionsPath);
        else w.Bytes("text/TutorialTelops.txt", encoded, "code page 932");
    }
    // Every strike must land inside its window at the distances the
    // fighters meet at.
    for (const ReachCheck& c : CheckReach()) {
        char line[160];
        // A line reads, for example, "reach Jab at 120 facing +Z: 5 of 6 frames in the window
        // hit". Every check is reported, and a check below kMinFramesHit is also an error.
        std::snprintf(line, sizeof line, "reach %s at %.0f facing %sZ: %d of %d frames in the window hit", c.move.c_str(),
                      c.distance, c.facingPlusZ ? "+" : "-", c.framesHit, c.framesInWindow);
        report.lines.push_back(line);
        if (c.framesHit < kMinFramesHit) w.Fail(line);
    }
    return w.failures ? -1 : 0;
}

}  // namespace content
