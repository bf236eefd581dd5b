// The MV1 container: magic, header values, the request's strings and
// folder, the string table in both encodings, and loading through the kit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kit_model.h"
#include "kit_model_pose.h"   // GetModelBaseOfModel
#include "reader_test_support.h"

namespace {

TEST(Mv1Container, DeclinesFilesWithoutTheMagic) {
    const std::vector<uint8_t> good = Mv1Builder().File();
    for (size_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> file = good;
        file[i] ^= 0x20;
        ReadModel m;
        Read(file, m);
        EXPECT_FALSE(m.ok()) << "byte " << i;
        EXPECT_EQ(m.error, "not an MV1 file");
    }
    for (size_t size = 0; size < 4; ++size) {
        std::vector<uint8_t> file(good.begin(), good.begin() + long(size));
        file.push_back(0);   // the kit's trailing 0 is not part of the file
        ModelLoadRequest request;
        request.image = file.data();
        request.size = size;
        EXPECT_EQ(MV1ReadModelFile(request, 0), -1);
    }
}

TEST(Mv1Container, AnEmptyHeaderGivesABaseWithoutRecords) {
    Mv1Builder b;
    b.modelValue8 = 0x12345678;
    b.modelValue248 = 7;
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_TRUE(m.base->frames.empty());
    EXPECT_TRUE(m.base->meshes.empty());
    EXPECT_TRUE(m.base->triangleLists.empty());
    EXPECT_EQ(m.base->modelValue8, 0x12345678u);
    EXPECT_EQ(m.base->modelValue248, 7);
    EXPECT_EQ(m.base->firstTopLevelFrame, -1);
}

TEST(Mv1Container, KeepsTheRequestStringsAndMakesTheFolderEndInASeparator) {
    struct Case {
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"data/model", "data/model/"},  {"data\\model", "data\\model/"}, {"data\\x/model", "data\\x/model/"},
        {"data/model/", "data/model/"}, {"data\\", "data\\"},           {nullptr, ""},
    };
    const std::vector<uint8_t> file = Mv1Builder().File();
    for (const Case& c : cases) {
        ReadSettings settings;
        settings.folder = c.folder;
        settings.path = "data/model/Boss.mv1";
        settings.fileName = "Boss";
        ReadModel m;
        Read(file, m, settings);
        ASSERT_TRUE(m.ok()) << m.error;
        EXPECT_EQ(m.base->folder, c.expected) << (c.folder ? c.folder : "(none)");
        EXPECT_EQ(m.base->filePath, "data/model/Boss.mv1");
        EXPECT_EQ(m.base->fileName, "Boss");
    }
}

TEST(Mv1Container, ReadsNamesInEitherEncoding) {
    const std::string boneCp932 = "\x83\x7B\x81\x5B\x83\x93";   // "ボーン" in code page 932
    const std::string boneUtf8 = "\xE3\x83\x9C\xE3\x83\xBC\xE3\x83\xB3";
    struct Case {
        uint8_t encoding;
        std::string name;
    };
    const Case cases[] = {{0, boneCp932}, {1, boneUtf8}, {2, boneUtf8}, {255, boneUtf8}};
    for (const Case& c : cases) {
        Mv1Builder b;
        b.encoding = c.encoding;
        b.frames.push_back(FrameSpec{});
        b.frames[0].name = "mixamorig:" + c.name;
        ReadModel m;
        Read(b.File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        // The multibyte form is always code page 932, the wide form UTF-16.
        EXPECT_EQ(std::string(m.base->Multibyte(m.base->frames[0].name)), "mixamorig:" + boneCp932)
            << int(c.encoding);
        EXPECT_EQ(Utf8(*m.base, m.base->frames[0].name), "mixamorig:" + boneUtf8) << int(c.encoding);
    }
}

TEST(Mv1Container, ShiftJisNamesAreTheTablesOwnBytes) {
    Mv1Builder b;
    b.frames.resize(1);
    b.frames[0].name = "Hips";
    Mv1Layout layout = b.Build();
    ReadModel m;
    Read(layout.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(m.base->frames[0].name.multibyte, int32_t(layout.strings.at("Hips")));
    EXPECT_EQ(m.base->multibyteFill, m.base->multibyteArea.size());
}

TEST(Mv1Container, RecordsSharingANameGetSeparateWideCopies) {
    for (uint8_t encoding : {0, 1}) {
        Mv1Builder b;
        b.encoding = encoding;
        b.shareStrings = true;
        b.frames.resize(3);
        b.frames[0].name = b.frames[1].name = "Twin";
        // Ten two- or three-byte characters leave the areas room for the copy.
        std::string wide;
        for (int i = 0; i < 10; ++i) wide += encoding == 0 ? "\x83\x7B" : "\xE3\x83\x9C";
        b.frames[2].name = wide;
        Mv1Layout layout = b.Build();
        ASSERT_EQ(layout.Get32(layout.frames[0] + 8), layout.Get32(layout.frames[1] + 8));
        ReadModel m;
        Read(layout.File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        EXPECT_NE(m.base->frames[0].name.wide, m.base->frames[1].name.wide);
        EXPECT_EQ(Utf8(*m.base, m.base->frames[1].name), "Twin");
        if (encoding == 1) {
            EXPECT_NE(m.base->frames[0].name.multibyte, m.base->frames[1].name.multibyte);
        }
    }
}

TEST(Mv1Container, KeepsTheHeaderValuesTheKitQueries) {
    Mv1Builder b = MakeTriangleModel();
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(m.base->listCountForQueries, 1);
    EXPECT_EQ(m.base->listVertexTotal, 3u);
}

// Loading through the kit: the file read whole, the instance made from the
// base, the kit's mesh and material queries answered from it.
class LoadModelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vorlix_mv1_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(LoadModelFileTest, AnswersTheMeshQueriesFromTheBase) {
    Mv1Builder b = MakeTriangleModel();
    b.materials[0].diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    b.materials[0].layerCounts[2] = 1;   // a normal map: vertex kinds 4-7
    b.textures.push_back(TextureSpec{});
    b.textures[0].name = "Tex";
    ReadSettings unused;
    std::string path = Write("Triangle.mv1", b.File());
    ModelHandle model = LoadModelFile(path.c_str());
    ASSERT_GE(model, 0) << MV1LastReadError();
    EXPECT_EQ(GetModelMeshCount(model), 1);
    EXPECT_EQ(GetMeshTriangleListCount(model, 0), 1);
    EXPECT_EQ(GetMeshTriangleList(model, 0, 0), 0);
    EXPECT_EQ(GetMeshTriangleList(model, 0, 1), -1);
    EXPECT_EQ(GetMeshTriangleListCount(model, 1), -1);
    EXPECT_EQ(GetTriangleListVertexKind(model, 0), 4);
    EXPECT_EQ(GetTriangleListVertexKind(model, 1), -1);
    EXPECT_EQ(FindModelFrame(model, "Root"), 0);
    EXPECT_EQ(FindModelFrame(model, "Nope"), -2);
    FloatColor d = GetMaterialDiffuse(model, 0);
    EXPECT_EQ(d.r, 0.5f);
    EXPECT_EQ(d.g, 0.25f);
    EXPECT_EQ(SetMaterialDiffuse(model, 0, FloatColor{1, 0, 0, 1}), 0);
    EXPECT_EQ(GetMaterialDiffuse(model, 0).g, 0.0f);
    EXPECT_EQ(SetMaterialDiffuse(model, 1, FloatColor{1, 0, 0, 1}), -1);
    const ModelBase* base = GetModelBase(GetModelBaseOfModel(model));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->fileName, "Triangle");
    EXPECT_EQ(base->folder, dir_.string() + "/");

    // Two loads of one file are two instances with their own bases.
    ModelHandle second = LoadModelFile(path.c_str());
    ASSERT_GE(second, 0);
    EXPECT_NE(GetModelBaseOfModel(second), GetModelBaseOfModel(model));
    EXPECT_EQ(GetMaterialDiffuse(second, 0).g, 0.25f);

    ModelBaseHandle baseHandle = GetModelBaseOfModel(model);
    EXPECT_EQ(ReleaseModel(model), 0);
    EXPECT_EQ(GetModelBase(baseHandle), nullptr);
    EXPECT_EQ(ReleaseModel(model), -1);
    EXPECT_EQ(GetModelMeshCount(model), -1);
    EXPECT_EQ(ReleaseModel(second), 0);
}

TEST_F(LoadModelFileTest, FailsForMissingAndForeignFiles) {
    EXPECT_EQ(LoadModelFile((dir_ / "missing.mv1").string().c_str()), -1);
    EXPECT_EQ(LoadModelFile(Write("image.png", {0x89, 'P', 'N', 'G'}).c_str()), -1);
    EXPECT_EQ(LoadModelFile(nullptr), -1);
}

}  // namespace
