#pragma once
// A real contacts workspace for each test: built by the program's workspace builder in a
// private folder, with the registry (and so the workspace password) in that folder too. The
// library's workspace path points at it, and every statement the library sends is recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dao/dao.hpp"
#include "dbcreate/db_create.hpp"
#include "globals.hpp"
#include "tessaline/workspace_password.hpp"
#include "test_env.hpp"
#include "vb/hooks.hpp"

namespace recordlibtest {

class WorkspaceTest : public ::testing::Test {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::string path = (dir / "myContacts.wks").string();

    void SetUp() override {
        ASSERT_FALSE(dbcreate::CreateContactsDB(path)) << "the workspace could not be built";
        tessadeck::Globals::gsDatabaseName = path;
        dao::setStatementObserver([this](const std::string& s) {
            if (observing_) sent_.push_back(s);
        });
    }
    void TearDown() override {
        dao::setStatementObserver({});
        vb::setDoEventsHook({});
        tessadeck::Globals::gsDatabaseName.clear();
    }

    // The statements sent since the last call, and forgets them.
    std::vector<std::string> sent() { return std::exchange(sent_, {}); }

    // Rows of a query run directly on the workspace (not recorded), each field as text
    // ("<Null>" for Null).
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        observing_ = false;
        auto db = dao::engine().OpenDatabase(path, false, false, "MS Access;pwd=" + tessaline::workspacePassword());
        auto rs = db->OpenRecordset(sql);
        std::vector<std::vector<std::string>> out;
        while (!rs->get_Eof()) {
            std::vector<std::string> row;
            for (int16_t i = 0; i < rs->get_Fields()->get_Count(); ++i) {
                const vb::Variant v = rs->get_Collect(vb::Variant(static_cast<int32_t>(i)));
                row.push_back(v.isNull() ? "<Null>" : v.text());
            }
            out.push_back(std::move(row));
            rs->MoveNext();
        }
        rs->Close();
        db->Close();
        observing_ = true;
        return out;
    }
    // Runs a statement directly on the workspace (not recorded).
    void execute(const std::string& sql) {
        observing_ = false;
        auto db = dao::engine().OpenDatabase(path, false, false, "MS Access;pwd=" + tessaline::workspacePassword());
        db->Execute(sql);
        db->Close();
        observing_ = true;
    }

private:
    std::vector<std::string> sent_;
    bool observing_ = true;
};

}  // namespace recordlibtest
