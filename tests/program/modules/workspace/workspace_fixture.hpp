#pragma once
// A private world for the workspace step: registry (and so the workspace password and the
// default-manager settings), program folder, the record library registered by class id,
// recorded message boxes and mouse pointers, logging on. Everything installed is put back and
// every program-wide object released at the end of the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "seam/message_box.hpp"
#include "test_env.hpp"
#include "vb/hooks.hpp"

namespace workspacetest {

class WorkspaceStep : public ::testing::Test {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    testenv::ScopedEnv programFolder{"TESSALINE_PROGRAM_DIR", (dir / "program").string()};
    std::string path = (dir / "program" / "myContacts.wks").string();

    std::vector<seam::MessageBoxRequest> boxes;
    std::vector<int> pointers;  // every mouse pointer set, in order

    void SetUp() override;
    void TearDown() override;

    void registerLibrary();
    void setSetting(const std::string& name, const std::string& value);

    // Rows of a query run directly on the workspace at `file`, each field as text ("<Null>"
    // for Null).
    std::vector<std::vector<std::string>> rows(const std::string& sql, const std::string& file = "");
    void execute(const std::string& sql);

    static std::string read(const std::filesystem::path& file);
    // The texts of the log's lines, without their date and time.
    std::vector<std::string> logLines() const;
    std::vector<std::string> prompts() const;

private:
    seam::MessageBoxHandler previousBox_;
    bool previousLogging_ = false;
};

}  // namespace workspacetest
