#pragma once
// A small workspace database with the shapes the real workspace uses: an auto-increment
// key, Text 50 and Memo columns, Long columns with the default "0", a field validation
// rule, a unique non-primary index, a table keyed on a plain Long, a name with a blank.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dao/dao.hpp"
#include "test_env.hpp"

namespace daotest {

inline constexpr const char* kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
inline constexpr const char* kPassword = "Secret#Pass12";
std::string connectString(const std::string& password = kPassword);

// Builds the test schema into a new file at `path` and sets kPassword on it.
void buildWorkspace(const std::string& path);

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<dao::Database> reopen();
    vb::Variant scalar(const std::string& sql);  // first column of the first row

    testenv::TempDir dir;
    std::string path;
    std::shared_ptr<dao::Database> db;
};

}  // namespace daotest
