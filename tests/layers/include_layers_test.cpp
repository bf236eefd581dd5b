// Every #include in src/ against the layers it may reach:
//   game (app, fighters, editor, data, common) and effects: the kit's public
//     headers only (src/kit/include), never the kit's own, the model
//     services' or the reader's; the game sees only effects.h of the effects;
//     the game's folders stand app, editor, fighters, data, common from the
//     top, and none includes a folder above it;
//   model services: the kit's public headers, nothing of the kit or reader;
//   reader (src/model): the services and the kit's public headers;
//   kit (src/kit and its backends): nothing of the reader; it calls the
//     reader through the services' model_load.h.
// The include folders already make most wrong includes fail to compile; a
// path spelled through src/ ("kit/kit_backend.h") or an angle include would
// not, so the tree is read here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string file;   // relative to the tree's root
    int line = 0;
    std::string name;   // as written between the quotes or brackets
};

// The name of an #include line ("" for any other line): "#", "include" and
// the opening quote or bracket may have blanks between them.
std::string IncludedName(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || text[at] != '#') return "";
    at = text.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || text.compare(at, 7, "include") != 0) return "";
    at = text.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (text[at] != '"' && text[at] != '<')) return "";
    const size_t end = text.find(text[at] == '"' ? '"' : '>', at + 1);
    return end == std::string::npos ? "" : text.substr(at + 1, end - at - 1);
}

std::vector<Include> ReadIncludes(const fs::path& root, const std::string& folder) {
    std::vector<Include> out;
    if (!fs::is_directory(root / folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            const std::string name = IncludedName(text);
            if (!name.empty()) out.push_back({fs::relative(entry.path(), root).generic_string(), line, name});
        }
    }
    return out;
}

// File names of the headers directly in one folder (or in it and below).
std::set<std::string> HeaderNames(const fs::path& folder, bool recursive) {
    std::set<std::string> names;
    if (!fs::is_directory(folder)) return names;
    auto add = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && e.path().extension() == ".h") names.insert(e.path().filename().string());
    };
    if (recursive)
        for (const auto& e : fs::recursive_directory_iterator(folder)) add(e);
    else
        for (const auto& e : fs::directory_iterator(folder)) add(e);
    return names;
}

struct Layers {
    std::set<std::string> kitPublic;      // src/kit/include
    std::set<std::string> kitOwn;         // the rest of src/kit: core, backends, test hooks
    std::set<std::string> services;       // src/model_services
    std::set<std::string> reader;         // src/model
    std::set<std::string> effectsOwn;     // src/effects but effects.h
};

Layers ReadLayers(const fs::path& root) {
    Layers l;
    l.kitPublic = HeaderNames(root / "src/kit/include", false);
    l.kitOwn = HeaderNames(root / "src/kit", true);
    for (const std::string& name : l.kitPublic) l.kitOwn.erase(name);
    l.services = HeaderNames(root / "src/model_services", true);
    l.reader = HeaderNames(root / "src/model", true);
    l.effectsOwn = HeaderNames(root / "src/effects", true);
    l.effectsOwn.erase("effects.h");
    return l;
}

std::string BaseName(const std::string& name) { return fs::path(name).filename().string(); }
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A header reached by a path through src/ names its layer by its first folder.
bool ThroughLowerFolder(const std::string& name) {
    return StartsWith(name, "kit/") || StartsWith(name, "model/") || StartsWith(name, "model_services/") ||
           StartsWith(name, "effects/");
}

struct Rule {
    const char* layer;
    std::vector<std::string> folders;
    // Why the include crosses the boundary, or "" when it may stay.
    std::string (*check)(const Layers&, const Include&);
};

// The game's own folders, top down: a folder includes its own headers and
// those of the folders below it, never one above.
constexpr const char* kGameFolders[] = {"app", "editor", "fighters", "data", "common"};

int GameFolderRank(const std::string& folder) {
    for (int rank = 0; rank < static_cast<int>(std::size(kGameFolders)); ++rank)
        if (folder == kGameFolders[rank]) return rank;
    return -1;
}

std::string CheckGameFolders(const Include& i) {
    const size_t slash = i.name.find('/');
    if (slash == std::string::npos) return "";
    const int included = GameFolderRank(i.name.substr(0, slash));
    const std::string from = i.file.substr(4, i.file.find('/', 4) - 4);   // "src/<folder>/..."
    if (included >= 0 && included < GameFolderRank(from)) return "a game folder above this one";
    return "";
}

std::string CheckGame(const Layers& l, const Include& i) {
    const std::string base = BaseName(i.name);
    if (std::string why = CheckGameFolders(i); !why.empty()) return why;
    if (ThroughLowerFolder(i.name)) return "reaches below the public headers through src/";
    if (l.kitOwn.count(base) && !l.kitPublic.count(base)) return "a kit-internal header";
    if (l.services.count(base)) return "a model-services header";
    if (l.reader.count(base)) return "a model-reader header";
    if (l.effectsOwn.count(base)) return "an effects-internal header (the game sees effects.h)";
    return "";
}

std::string CheckEffects(const Layers& l, const Include& i) {
    const std::string base = BaseName(i.name);
    if (l.effectsOwn.count(base) && i.name == base) return "";
    if (ThroughLowerFolder(i.name)) return "reaches below the public headers through src/";
    if (l.kitOwn.count(base) && !l.kitPublic.count(base)) return "a kit-internal header";
    if (l.services.count(base) || l.reader.count(base)) return "a model header";
    return "";
}

std::string CheckServices(const Layers& l, const Include& i) {
    const std::string base = BaseName(i.name);
    if (l.services.count(base) && i.name == base) return "";
    if (ThroughLowerFolder(i.name)) return "a path through src/";
    if (l.reader.count(base)) return "the reader stands above the services";
    if (l.kitOwn.count(base) && !l.kitPublic.count(base)) return "the kit core stands above the services";
    return "";
}

std::string CheckReader(const Layers& l, const Include& i) {
    const std::string base = BaseName(i.name);
    if ((l.reader.count(base) || l.services.count(base)) && i.name == base) return "";
    if (ThroughLowerFolder(i.name)) return "a path through src/";
    if (l.kitOwn.count(base) && !l.kitPublic.count(base)) return "the kit core stands above the reader";
    return "";
}

std::string CheckKit(const Layers& l, const Include& i) {
    const std::string base = BaseName(i.name);
    if (StartsWith(i.name, "model/") || l.reader.count(base))
        return "the kit reaches the reader through model_load.h of the services";
    return "";
}

const Rule kRules[] = {
    {"game", {"src/app", "src/fighters", "src/editor", "src/data", "src/common"}, CheckGame},
    {"effects", {"src/effects"}, CheckEffects},
    {"model services", {"src/model_services"}, CheckServices},
    {"model reader", {"src/model"}, CheckReader},
    {"kit", {"src/kit"}, CheckKit},
};

std::vector<std::string> Violations(const fs::path& root) {
    const Layers layers = ReadLayers(root);
    std::vector<std::string> out;
    for (const Rule& rule : kRules)
        for (const std::string& folder : rule.folders)
            for (const Include& i : ReadIncludes(root, folder)) {
                std::string why = rule.check(layers, i);
                if (!why.empty())
                    out.push_back(i.file + ":" + std::to_string(i.line) + ": \"" + i.name + "\" (" + rule.layer +
                                  "): " + why);
            }
    return out;
}

// A tree of a few files, each breaking one boundary, beside the same tree
// where everything stays in its layer.
class LayersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path("layers_fixture") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        Write("src/kit/include/kit_types.h", "");
        Write("src/kit/include/kit_model.h", "");
        Write("src/kit/kit_backend.h", "");
        Write("src/kit/kit_model.cpp", "#include \"kit_model.h\"\n#include \"model_load.h\"\n");
        Write("src/model/mv1_reader.h", "#include \"model_load.h\"\n");
        Write("src/model_services/model_load.h", "#include \"model_services.h\"\n");
        Write("src/model/lz_decoder.h", "");
        Write("src/model_services/model_services.h", "#include \"kit_types.h\"\n");
        Write("src/effects/effects.h", "#include \"kit_types.h\"\n");
        Write("src/effects/particle_system.h", "");
        Write("src/app/win_main.cpp", "#include <imgui.h>\n#include \"kit_model.h\"\n#include \"effects.h\"\n#include \"app/win_main.h\"\n#include \"fighters/player.h\"\n");
        Write("src/fighters/player.cpp", "#include \"fighters/player.h\"\n#include \"data/boss_tables.h\"\n#include \"common/game_types.h\"\n");
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    fs::path root_;
};

TEST_F(LayersFixture, IncludesWithinTheirLayersPass) { EXPECT_TRUE(Violations(root_).empty()); }

TEST_F(LayersFixture, EachUpwardOrInternalIncludeIsNamed) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
    } cases[] = {
        {"game: the backend list", "src/fighters/boss.cpp", "#include \"kit_backend.h\"\n"},
        {"game: a kit file through src/", "src/data/csv.cpp", "#include \"kit/kit_model.h\"\n"},
        {"game: the model services in brackets", "src/editor/panel.cpp", "#include <model_services.h>\n"},
        {"game: the effects' insides", "src/app/frame.cpp", "#  include \"particle_system.h\"\n"},
        {"game: the fighters reach the scene flow", "src/fighters/camera.cpp", "#include \"app/scene_flow.h\"\n"},
        {"game: the tables reach a fighter", "src/data/boss_tables.cpp", "#include \"fighters/vec3.h\"\n"},
        {"game: the shared types reach the editor", "src/common/game_types.h", "#include \"editor/edit_mode.h\"\n"},
        {"effects: the backend list", "src/effects/draw.cpp", "#include \"kit_backend.h\"   // quads\n"},
        {"services: the reader above", "src/model_services/model_base.cpp", "#include \"mv1_reader.h\"\n"},
        {"services: the kit core above", "src/model_services/file_layer.cpp", "#include \"kit_backend.h\"\n"},
        {"reader: the kit core above", "src/model/mv1_frames.cpp", "#include \"kit_backend.h\"\n"},
        {"kit: the reader's insides", "src/kit/kit_image.cpp", "#include \"lz_decoder.h\"\n"},
        {"kit: the reader's own header", "src/kit/null/backend_null.cpp", "#include \"mv1_reader.h\"\n"},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
        std::vector<std::string> found = Violations(root_);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].rfind(c.file, 0), 0u) << c.what << ": " << found[0];
        fs::remove(root_ / c.file);
    }
}

TEST(Layers, TheSourceTreeKeepsEveryLayerToItsOwnIncludes) {
    const fs::path root = VORLIX_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "src/kit/include")) << root;
    std::string report;
    for (const std::string& v : Violations(root)) report += "\n  " + v;
    EXPECT_TRUE(report.empty()) << "includes across a layer boundary:" << report;
}

}  // namespace
