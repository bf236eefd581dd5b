// scratch_dir.h - a fresh temporary folder per test, removed afterwards, so
// file tests never touch the game's data/ folder or each other, even when
// ctest runs them side by side.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_scratch_XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a scratch folder under " << pattern;
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Path of a file inside the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

    // Writes bytes exactly as given (binary: no line-end conversion).
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = File(name);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) {
            ADD_FAILURE() << "cannot write " << file;
            return file;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return file;
    }

private:
    std::filesystem::path path_;
};

// The whole file's bytes, or "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}
