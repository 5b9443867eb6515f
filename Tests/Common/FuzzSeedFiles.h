#pragma once
// The checked-in seeds of a fuzz target (Tests/Fuzz/seeds/<target>/<name>) are made by a test:
// each must be exactly the bytes the test builds. With ORVEL_WRITE_FUZZ_SEEDS set the test writes
// them instead.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void CheckOrWriteFuzzSeed(const std::string& target, const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = std::string(ORVEL_SOURCE_DIR) + "/Tests/Fuzz/seeds/" + target + "/" + name;
    if (std::getenv("ORVEL_WRITE_FUZZ_SEEDS") != nullptr)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file) << path;
        EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file) << path << " is missing: run this test with ORVEL_WRITE_FUZZ_SEEDS=1";
    std::vector<unsigned char> stored(bytes.size() + 1);
    stored.resize(std::fread(stored.data(), 1, stored.size(), file));
    std::fclose(file);
    EXPECT_EQ(bytes, stored) << path << " differs: run this test with ORVEL_WRITE_FUZZ_SEEDS=1";
}
