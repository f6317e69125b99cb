/*
 * Each test gets a fresh folder made by mkdtemp under gtest's temporary directory, with file_
 * naming registry.reg inside it, not yet created; TearDown removes the folder and all it holds.
 * writeFile and fileText write and read that file's bytes unchanged, in binary mode.
 */
#pragma once
// A registry file in a fresh temporary folder, removed with the fixture.

#include "registry/registry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "tlregistry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "registry.reg";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void writeFile(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
    std::string fileText() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
};
