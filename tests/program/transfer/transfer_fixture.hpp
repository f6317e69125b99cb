#pragma once
// Whole transfers in a private world of the test's own (transfer_world.hpp), with message
// boxes, sleeps, the clock and the page's display recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "com/create.hpp"
#include "seam/message_box.hpp"
#include "test_env.hpp"
#include "transfer/transfer_session.hpp"
#include "transfer_world.hpp"

namespace transfertest {

using Dispatch = com::ComPtr<com::IDispatch>;

class RecordingDisplay final : public transfer::TransferDisplay {
public:
    void SetCaption(const std::string& text) override {
        captions.push_back(text);
        if (onCaption) onCaption(text);
    }
    void SetProgress(float value) override { progress.push_back(value); }
    void SetProgressRange(int minimum, int maximum) override { range = {minimum, maximum}; }
    void Repaint() override {}
    void ShowPage() override { ++shown; }

    std::function<void(const std::string&)> onCaption;  // runs as a caption is shown
    std::vector<std::string> captions;
    std::vector<float> progress;
    std::pair<int, int> range{-1, -1};
    int shown = 0;
};

class TransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    TransferWorld world;
    const testenv::TempDir& dir = world.dir;
    const std::filesystem::path& contactsDir = world.contactsDir;
    const std::string& companyFile = world.companyFile;

    std::vector<seam::MessageBoxRequest> boxes;
    std::vector<std::uint32_t> sleeps;
    RecordingDisplay display;
    transfer::WorkspaceObjects objects;
    bool cancelled = false;
    transfer::TransferSession session{objects, cancelled, display};

    void SetUp() override;
    void TearDown() override;

    // The world's source files (transfer_world.hpp).
    void makeCompanyFile(int cards, bool windows1252Names = false) { world.makeCompanyFile(cards, windows1252Names); }
    void makeClientDatabase(int clients, const std::string& path) { world.makeClientDatabase(clients, path); }
    void sourceSql(const std::string& sql, const std::string& file = "") { world.sourceSql(sql, file); }
    int sourceCount(const std::string& sql, const std::string& file = "") { return world.sourceCount(sql, file); }
    std::string sourceText(const std::string& sql, const std::string& file = "") { return world.sourceText(sql, file); }
    std::vector<std::vector<std::string>> sourceRows(const std::string& sql, const std::string& file = "") {
        return world.sourceRows(sql, file);
    }

    // What Connect does before the transfer page runs: a new workspace, loaded, its objects
    // handed to the session; the choices set.
    void connect(const std::string& filter = "15", const std::string& rule = "2", const std::string& folders = "0");
    // One whole transfer as the page runs it.
    void runTransfer(const std::string& path = "");

    // The Outlook stand-in, opened afresh: the contacts folder, or one of its sub-folders.
    Dispatch contactsFolder();
    Dispatch subFolder(const std::string& name);
    // The items stored in `folder`, in its order.
    std::vector<Dispatch> items(const Dispatch& folder);
    std::string prop(const Dispatch& item, const std::string& name);
    // The stored item whose `key` property equals `value` (exactly one expected).
    Dispatch itemWhere(const Dispatch& folder, const std::string& key, const std::string& value);

    std::vector<std::string> logLines() const;
    std::vector<std::string> prompts() const;
    std::string setting(const std::string& name) const;

private:
    seam::MessageBoxHandler previousBox_;
    Dispatch app_;
};

}  // namespace transfertest
