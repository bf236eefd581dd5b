// file_layer.cpp - the kit's file layer: CP932 paths, read handles, whole files.
#include "kit_file.h"
#include "handle_table.h"
#include "kit_guard.h"
#include "model_services.h"   // KitFiles_Count

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iconv.h>
#include <memory>
#include <system_error>
#include <vector>

namespace {

struct ReadFile {
    FILE* file = nullptr;
    ~ReadFile() { if (file) std::fclose(file); }
};

HandleTable<ReadFile> g_files;

struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
};
using OwnedFile = std::unique_ptr<FILE, CloseFile>;

// Converts between encodings; undecodable bytes become '?' so the result is
// always usable as a path or text. The room is taken before the converter
// is opened, so nothing between its opening and its closing can throw.
std::string Convert(const char* text, const char* to, const char* from) {
    std::string out;
    if (!text) return out;
    size_t inLeft = std::char_traits<char>::length(text);
    out.resize(inLeft * 4 + 4);
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return text;
    char* in = const_cast<char*>(text);
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        if (r != (size_t)-1) break;
        if (errno == E2BIG) break;  // cannot happen: 4 output bytes per input byte
        // EILSEQ / EINVAL: replace one byte and go on.
        if (outLeft == 0) break;
        *outPtr++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
    iconv_close(cd);
    return out;
}

FILE* OpenCp932(const char* path) {
    if (!path) return nullptr;
    return std::fopen(KitConvertCp932ToUtf8(path).c_str(), "rb");
}

// The content files that do not lie under folder, in list order.
std::vector<const char*> MissingContent(const std::filesystem::path& folder, const char* const* content, int count) {
    std::vector<const char*> missing;
    for (int i = 0; i < count; ++i) {
        std::error_code error;
        if (!content[i] || !std::filesystem::is_regular_file(folder / KitConvertCp932ToUtf8(content[i]), error))
            missing.push_back(content[i]);
    }
    return missing;
}

}  // namespace

std::string KitConvertCp932ToUtf8(const char* text) { return Convert(text, "UTF-8", "CP932"); }
std::string KitConvertUtf8ToCp932(const char* text) { return Convert(text, "CP932", "UTF-8"); }

std::string ConvertCp932ToUtf8(const char* text) {
    return GuardKitCall("ConvertCp932ToUtf8", std::string(), [&] { return KitConvertCp932ToUtf8(text); });
}
std::string ConvertUtf8ToCp932(const char* text) {
    return GuardKitCall("ConvertUtf8ToCp932", std::string(), [&] { return KitConvertUtf8ToCp932(text); });
}

std::string KitMakePrintablePath(const char* path) {
    return KitMakePrintableText(KitConvertCp932ToUtf8(path));
}

std::string MakePrintableText(std::string_view text, size_t maxBytes) {
    return GuardKitCall("MakePrintableText", std::string(), [&] { return KitMakePrintableText(text, maxBytes); });
}

// File handles are slot + 1, because 0 is the failure value. The record is
// made before the file is opened, so a file once open always has its owner.
FileHandle OpenReadFile(const char* path, int /*async*/) {
    return GuardKitCall("OpenReadFile", 0, [&] {
        auto rf = std::make_unique<ReadFile>();
        rf->file = OpenCp932(path);
        if (!rf->file) return 0;
        return g_files.Create(std::move(rf)) + 1;
    });
}

long long QueryFileSize(const char* path) {
    return GuardKitCall("QueryFileSize", -1LL, [&] {
        OwnedFile f(OpenCp932(path));
        if (!f) return -1LL;
        long long size = -1;
        if (std::fseek(f.get(), 0, SEEK_END) == 0) size = std::ftell(f.get());
        return size;
    });
}

long long ReadFileBytes(FileHandle file, void* buffer, long long size) {
    ReadFile* rf = g_files.Get(file - 1);
    if (!rf || !buffer || size < 0) return -1;
    return static_cast<long long>(std::fread(buffer, 1, static_cast<size_t>(size), rf->file));
}

int SeekReadFile(FileHandle file, long long offset) {
    ReadFile* rf = g_files.Get(file - 1);
    if (!rf || offset < 0) return -1;
    return std::fseek(rf->file, static_cast<long>(offset), SEEK_SET) == 0 ? 0 : -1;
}

int CloseReadFile(FileHandle file) { return g_files.Release(file - 1); }

int KitFiles_Count() { return g_files.Count(); }

int FindDataFolderFrom(const char* const* content, int count, const std::string& programFolder) {
    namespace fs = std::filesystem;
    if (!content || count <= 0) return -1;
    std::error_code error;
    const fs::path here = fs::current_path(error);
    const std::vector<const char*> hereLacks = MissingContent(".", content, count);
    if (hereLacks.empty()) return 0;
    const std::vector<const char*> programLacks =
        programFolder.empty() ? std::vector<const char*>(content, content + count)
                              : MissingContent(programFolder, content, count);
    // The folder with more of the content wins; the working folder keeps a tie.
    bool moved = false;
    if (programLacks.size() < hereLacks.size()) {
        fs::current_path(programFolder, error);
        moved = !error;
        if (moved && programLacks.empty()) return 0;
    }
    // What the folder taken lacks, so that a player knows what to put back.
    std::string lacks;
    for (const char* file : moved ? programLacks : hereLacks)
        lacks += (lacks.empty() ? "" : ", ") + (file ? KitMakePrintablePath(file) : std::string("?"));
    const std::string hereShown = KitMakePrintableText(here.string());
    const std::string programShown = programFolder.empty() ? "unknown" : KitMakePrintableText(programFolder);
    std::fprintf(stderr,
                 "kit: the game's files are not all in the working folder (%s: %d of %d) nor beside the program "
                 "(%s: %d of %d); running in %s, which lacks %s\n",
                 hereShown.c_str(), count - int(hereLacks.size()), count, programShown.c_str(),
                 count - int(programLacks.size()), count, moved ? "the program's folder" : "the working folder",
                 lacks.c_str());
    return -1;
}

int FindDataFolder(const char* const* content, int count) {
    return GuardKitCall("FindDataFolder", -1, [&] {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        return FindDataFolderFrom(content, count, error ? std::string() : program.parent_path().string());
    });
}

int KitReadWholeFile(const char* path, std::string& out) {
    OwnedFile f(OpenCp932(path));
    if (!f) return -1;
    out.clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) out.append(chunk, n);
    return std::ferror(f.get()) != 0 ? -1 : 0;
}

int ReadWholeFile(const char* path, std::string& out) {
    return GuardKitCall("ReadWholeFile", -1, [&] { return KitReadWholeFile(path, out); });
}
