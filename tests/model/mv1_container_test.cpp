// The MV1 container: magic, header values, the request's strings and
// folder, the string table in both encodings, and loading through the kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "allocation_count.h"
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

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A text in UTF-16 as the bytes ConvertCharCode writes, terminator included.
std::string Utf16Bytes(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
}

// Names are converted straight into their room: a text is read only as far
// as its room goes, the conversion takes no memory that grows with it, and a
// text that does not fit is refused. Bytes a code page cannot read, and
// characters it cannot hold, become one '?' each.
TEST(Mv1Container, NamesConvertStraightIntoTheirRoom) {
    const std::string kana = "\xE3\x83\x9C", kanaCp932 = "\x83\x7B";   // U+30DC
    const std::string megabyte(1 << 20, 'A');
    std::string kanaMegabyte, kanaCp932Megabyte;
    for (int i = 0; i < (1 << 20) / 3; ++i) kanaMegabyte += kana;
    for (int i = 0; i < (1 << 20) / 2; ++i) kanaCp932Megabyte += kanaCp932;
    const std::u16string kanaWide(size_t((1 << 20) / 3), u'\u30DC');
    struct Case {
        const char* what;
        std::string text;     // NUL-terminated when converted; UTF-16 texts as their bytes
        int from, to;
        size_t room;
        std::string expected;   // the bytes written, terminator included; empty for -1
    };
    const Case cases[] = {
        {"UTF-8 into a room that just holds it", "Hips", CODE_PAGE_UTF8, CODE_PAGE_UTF16, 10, Utf16Bytes(u"Hips")},
        {"UTF-8 into a room a unit short", "Hips", CODE_PAGE_UTF8, CODE_PAGE_UTF16, 9, ""},
        {"a byte that starts no UTF-8 character", "a\xFF" "b", CODE_PAGE_UTF8, CODE_PAGE_UTF16, 64, Utf16Bytes(u"a?b")},
        {"a four-byte UTF-8 character", "\xF0\x9F\x98\x80", CODE_PAGE_UTF8, CODE_PAGE_UTF16, 64,
         Utf16Bytes(u"\U0001F600")},
        {"code page 932 to UTF-16", kanaCp932 + "A", CODE_PAGE_CP932, CODE_PAGE_UTF16, 64, Utf16Bytes(u"\u30DC" "A")},
        {"code page 932 to UTF-8", kanaCp932 + "A", CODE_PAGE_CP932, CODE_PAGE_UTF8, 64, kana + "A" + '\0'},
        {"a pair code page 932 cannot read", "\x81\xFF" "A", CODE_PAGE_CP932, CODE_PAGE_UTF16, 64,
         Utf16Bytes(u"??A")},
        {"UTF-16 to code page 932", Utf16Bytes(u"\u30DC" "A"), CODE_PAGE_UTF16, CODE_PAGE_CP932, 64,
         kanaCp932 + "A" + '\0'},
        {"a character code page 932 lacks", Utf16Bytes(u"a\U0001F600" "b"), CODE_PAGE_UTF16, CODE_PAGE_CP932, 64,
         std::string("a?b") + '\0'},
        {"a lone surrogate", Utf16Bytes(u"a\xD800"), CODE_PAGE_UTF16, CODE_PAGE_UTF8, 64, std::string("a?") + '\0'},
        // Long texts: whole when they fit, refused at once when not.
        {"a megabyte of UTF-8 that fits", megabyte, CODE_PAGE_UTF8, CODE_PAGE_UTF16, 2 * megabyte.size() + 2,
         Utf16Bytes(std::u16string(megabyte.begin(), megabyte.end()))},
        {"a megabyte of UTF-8 into 16 bytes", kanaMegabyte, CODE_PAGE_UTF8, CODE_PAGE_UTF16, 16, ""},
        {"a megabyte of code page 932 that fits", kanaCp932Megabyte, CODE_PAGE_CP932, CODE_PAGE_UTF16,
         kanaCp932Megabyte.size() + 2, Utf16Bytes(std::u16string(kanaCp932Megabyte.size() / 2, u'\u30DC'))},
        {"a megabyte of UTF-16 into code page 932", Utf16Bytes(kanaWide), CODE_PAGE_UTF16, CODE_PAGE_CP932,
         2 * kanaWide.size() + 1, [&] {
             std::string out;
             for (size_t i = 0; i < kanaWide.size(); ++i) out += kanaCp932;
             return out + '\0';
         }()},
        {"a megabyte of UTF-16 into 16 bytes of code page 932", Utf16Bytes(kanaWide), CODE_PAGE_UTF16,
         CODE_PAGE_CP932, 16, ""},
        // Ten kana need 20 code page 932 bytes; 16 hold seven and leave one
        // byte, where the "a" after them would fit: the text does not fit, so
        // nothing short of it is written.
        {"ten kana from UTF-8 and an ASCII character into 16 bytes of code page 932", Repeat(kana, 10) + "a",
         CODE_PAGE_UTF8, CODE_PAGE_CP932, 16, ""},
        {"ten kana from UTF-16 and an ASCII character into 16 bytes of code page 932",
         Utf16Bytes(std::u16string(10, u'\u30DC') + u"a"), CODE_PAGE_UTF16, CODE_PAGE_CP932, 16, ""},
        {"ten kana from code page 932 and an ASCII character into 16 bytes of code page 932",
         Repeat(kanaCp932, 10) + "a", CODE_PAGE_CP932, CODE_PAGE_CP932, 16, ""},
        {"ten kana and an ASCII character into the 22 bytes they need", Repeat(kana, 10) + "a", CODE_PAGE_UTF8,
         CODE_PAGE_CP932, 22, Repeat(kanaCp932, 10) + "a" + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string source = c.text;
        source.append(2, '\0');   // both kinds of terminator
        std::vector<char> room(c.room + 8, '#');
        int written;
        int64_t taken;
        {
            AllocationMeter meter;
            written = ConvertCharCode(source.data(), c.from, room.data(), c.room, c.to);
            taken = meter.Read().bytes;
        }
        EXPECT_EQ(taken, 0) << "the conversion took memory of its own";
        EXPECT_EQ(std::string(room.end() - 8, room.end()), "########") << "written past the room";
        if (c.expected.empty()) {
            EXPECT_EQ(written, -1);
            continue;
        }
        EXPECT_EQ(written, int(c.expected.size()));
        EXPECT_TRUE(written == int(c.expected.size()) && std::equal(c.expected.begin(), c.expected.end(), room.begin()));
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

// Each record naming a shared string gets copies of its own, so a table can
// hold a name once that its copies do not fit. Such a file is refused; it
// never loads with a name cut short, which a search by name would then use.
TEST(Mv1Container, SharedNamesAreReadWholeOrRefused) {
    const std::string kanaUtf8 = "\xE3\x83\x9C", kanaCp932 = "\x83\x7B";   // U+30DC
    struct Case {
        const char* what;
        uint8_t encoding;
        std::string first;   // the first frame's name, read before the shared one
        bool loads;
    };
    const Case cases[] = {
        // UTF-8: a kana takes three bytes of the table and two of the
        // multibyte area. With one kana first, the shared name's second copy
        // finds 12 bytes: five of its ten kana fit, and the "a" after them
        // would.
        {"UTF-8, multibyte copies past the table's size", 1, kanaUtf8, false},
        {"UTF-8, a table wide enough for both copies", 1, Repeat(kanaUtf8, 30), true},
        // Shift-JIS: "xy" and two UTF-16 copies need 54 bytes of a 52-byte
        // wide area.
        {"Shift-JIS, wide copies past twice the table's size", 0, "xy", false},
        {"Shift-JIS, a table wide enough for both copies", 0, Repeat(kanaCp932, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& kana = c.encoding == 0 ? kanaCp932 : kanaUtf8;
        Mv1Builder b;
        b.encoding = c.encoding;
        b.shareStrings = true;
        b.frames.resize(3);
        b.frames[0].name = c.first;
        b.frames[1].name = b.frames[2].name = Repeat(kana, 10) + "a";
        ReadModel m;
        Read(b.File(), m);
        ASSERT_EQ(m.ok(), c.loads) << m.error;
        if (!c.loads) continue;
        for (size_t f : {1, 2}) {
            EXPECT_EQ(std::string(m.base->Multibyte(m.base->frames[f].name)), Repeat(kanaCp932, 10) + "a");
            EXPECT_EQ(Utf8(*m.base, m.base->frames[f].name), Repeat(kanaUtf8, 10) + "a");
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

// A texture's name is the file's own text. The kit's line that quotes it
// (and mv1dump, which says a refusal through that line alone) moves no
// cursor, sets no title and stays one line; the names mv1dump prints of a
// model that loads carry no control character either.
TEST_F(LoadModelFileTest, NamesFromTheFileReachTheTerminalEscaped) {
    Mv1Builder b = MakeTriangleModel();
    b.encoding = 1;   // UTF-8 names, which can hold C1 controls
    b.textures.push_back(TextureSpec{});
    b.textures[0].name = "\x1B]2;owned\x07\x1B[2J\x1B[31mred\nnext\xC2\x9B" "1m\x7F";
    b.textures[0].colorPath = "colour.png";
    Write("colour.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    const std::string path = Write("Named.mv1", b.File());
    const std::string line = "kit: " + path + " is not a model the kit reads: textures: texture 0 ("
                             "\\x1B]2;owned\\x07\\x1B[2J\\x1B[31mred\\x0Anext\\xC2\\x9B1m\\x7F) cannot be loaded\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadModelFile(path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
#ifdef MV1DUMP_PATH
    const Mv1dumpRun refused = RunMv1dump(path);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, line);
    EXPECT_EQ(refused.out, "");

    std::filesystem::remove(dir_ / "colour.png");   // the kit's white image stands in: the model loads
    const Mv1dumpRun loaded = RunMv1dump(path);
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("\"name\":\"\\u001b]2;owned\\u0007\\u001b[2J\\u001b[31mred\\u000anext\\u009b1m\\u007f\""),
              std::string::npos)
        << loaded.out;
    for (size_t i = 0; i + 1 < loaded.out.size(); ++i) {   // the last byte is the line's end
        const unsigned char c = static_cast<unsigned char>(loaded.out[i]);
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << i << " is " << int(c);
    }
#endif
}

TEST_F(LoadModelFileTest, FailsForMissingAndForeignFiles) {
    EXPECT_EQ(LoadModelFile((dir_ / "missing.mv1").string().c_str()), -1);
    EXPECT_EQ(LoadModelFile(Write("image.png", {0x89, 'P', 'N', 'G'}).c_str()), -1);
    EXPECT_EQ(LoadModelFile(nullptr), -1);
}

}  // namespace
