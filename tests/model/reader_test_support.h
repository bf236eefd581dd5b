// reader_test_support.h - reading builder files through the MV1 reader and
// holding the result for one test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model_services.h"
#include "mv1_reader.h"
#include "mv1_writer.h"

// A read model base, released when the test is done with it.
struct ReadModel {
    ModelBaseHandle handle = -1;
    const ModelBase* base = nullptr;
    std::string error;

    ReadModel() = default;
    ReadModel(const ReadModel&) = delete;
    ReadModel& operator=(const ReadModel&) = delete;
    ~ReadModel() {
        if (handle >= 0) ReleaseHandle(HANDLE_KIND_MODEL_BASE, handle);
    }
    bool ok() const { return base != nullptr; }
};

struct ReadSettings {
    ModelLoadOptions options;
    const char* folder = nullptr;
    const char* path = "test.mv1";
    const char* fileName = "test";
    TextureReader textureReader = nullptr;
};

// A file as the kit hands it to the reader: its bytes, then a 0 byte that
// is not part of the file but may be read.
inline std::vector<uint8_t> KitImage(std::vector<uint8_t> file) {
    file.push_back(0);
    return file;
}

inline void Read(const std::vector<uint8_t>& file, ReadModel& out, const ReadSettings& settings = {}) {
    const std::vector<uint8_t> image = KitImage(file);
    ModelLoadRequest request;
    request.image = image.data();
    request.size = file.size();
    request.path = settings.path;
    request.fileName = settings.fileName;
    request.folder = settings.folder;
    request.textureReader = settings.textureReader;
    request.options = settings.options;
    out.handle = MV1ReadModelFile(request, 0);
    out.base = GetModelBase(out.handle);
    out.error = MV1LastReadError();
}

inline std::string Utf8(const ModelBase& base, ModelString s) { return ConvertWideToUtf8(base.Wide(s)); }

#ifdef MV1DUMP_PATH
// What `mv1dump FILE` printed, with its exit code (-1 when it did not exit).
struct Mv1dumpRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the tool on a file; its output goes to files beside it.
inline Mv1dumpRun RunMv1dump(const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".json", err = file.string() + ".err";
    const std::string command =
        std::string(MV1DUMP_PATH) + " '" + file.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}
#endif
