// Runs a test inside its own working folder, where pricing dumps land.
#pragma once

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "Utilities/TempFolder.h"

namespace TessrinTest {

class InTempFolder {
public:
    InTempFolder() : previous_(getcwd(nullptr, 0)) { EXPECT_EQ(chdir(dir_.file("").c_str()), 0); }
    ~InTempFolder() {
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
    }
    InTempFolder(const InTempFolder&) = delete;
    InTempFolder& operator=(const InTempFolder&) = delete;
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    char* previous_;
};

}  // namespace TessrinTest
