// model_fixture.h - loading writer-built models through the kit's real
// LoadModelFile, and comparing matrices and points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit_math.h"
#include "kit_model.h"
#include "mv1_writer.h"

// Writes the file under a name of the running test (tests of one program run
// in parallel as separate processes) and loads it; the handle is released at
// the end of the scope.
class LoadedModel {
public:
    // The file name joins the running test's suite, test name and suffix, so two models loaded in
    // one test need different suffixes (as "_a" and "_b"); outside a test both parts fall back to
    // "x". Slashes become underscores so the name stays a single path element under
    // kit_models_fixtures.
    explicit LoadedModel(const std::vector<uint8_t>& file, const char* suffix = "") {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "x") + "_" + (info ? info->name() : "x") + suffix;
        for (char& c : name)
            if (c == '/') c = '_';
        std::filesystem::create_directories("kit_models_fixtures");
        path_ = "kit_models_fixtures/" + name + ".mv1";
        // A failed open writes nothing, yet LoadModelFile is still called on the path, so callers
        // check handle() before using the model.
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        }
        handle_ = LoadModelFile(path_.c_str());
    }
    // Only a handle that loaded is released; the fixture file is removed either way.
    ~LoadedModel() {
        if (handle_ >= 0) ReleaseModel(handle_);
        std::remove(path_.c_str());
    }
    // Copying is deleted so that one handle is never released twice.
    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;

    ModelHandle handle() const { return handle_; }
    // The implicit conversion lets a LoadedModel be passed straight to the kit's functions that
    // take a ModelHandle.
    operator ModelHandle() const { return handle_; }

private:
    std::string path_;
    ModelHandle handle_ = -1;
};

// Takes the first three entries of a row: rows 0-2 are the frame's axes and row 3 its origin, so
// Row(m, 3) of a frame at (10, 0, 0) is (10, 0, 0).
inline KitVector Row(const Matrix4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Uses the largest difference of any one component, so (1, 2, 3.00005) is near (1, 2, 3) at the
// default tolerance of 1e-4.
inline ::testing::AssertionResult Near(KitVector actual, KitVector expected, float tolerance = 1e-4f) {
    float d = std::max({std::fabs(actual.x - expected.x), std::fabs(actual.y - expected.y),
                        std::fabs(actual.z - expected.z)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Rows 0-2 (the axes) and row 3 (the origin) against expected rows.
inline ::testing::AssertionResult NearMatrix(const Matrix4& actual, KitVector x, KitVector y, KitVector z,
                                             KitVector origin, float tolerance = 1e-4f) {
    const KitVector expected[4] = {x, y, z, origin};
    for (int row = 0; row < 4; ++row) {
        ::testing::AssertionResult r = Near(Row(actual, row), expected[row], tolerance);
        if (!r) return r << " in row " << row;
    }
    // Column 3 is not in the rows compared above, so it is checked on its own and exactly: 0 in
    // rows 0-2 and 1 at [3][3], as an affine matrix has.
    for (int row = 0; row < 3; ++row)
        if (actual.m[row][3] != 0.0f) return ::testing::AssertionFailure() << "column 3 of row " << row << " is not 0";
    if (actual.m[3][3] != 1.0f) return ::testing::AssertionFailure() << "m[3][3] is not 1";
    return ::testing::AssertionSuccess();
}

// The defaults give an unturned frame with rotation order 0 and unit scale.
inline FrameSpec MakeFrame(const char* name, int parent, Vec3f translation, Vec3f rotation = {}, int order = 0,
                           Vec3f scale = {1, 1, 1}) {
    FrameSpec f;
    f.name = name;
    f.parent = parent;
    f.translation = translation;
    f.rotation = rotation;
    f.rotationOrder = order;
    f.scale = scale;
    return f;
}

constexpr float kHalfPi = 1.57079632679f;
constexpr float kPi = 3.14159265359f;
