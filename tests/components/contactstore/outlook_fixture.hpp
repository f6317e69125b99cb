#pragma once
// The contact store's automation server as the program meets it: registered with regsvr into
// a private registry, created as "Outlook.Application" without linking the server, and driven
// only by name, over a private contacts directory (TESSALINE_CONTACTS).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "com/create.hpp"
#include "com/object.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace contactstore::outlook_test {

using Obj = com::ComPtr<com::IDispatch>;
using testenv::expectVbError;

// The store's "folder not found" (0x8004010F).
inline constexpr int32_t kFolderNotFound = -2147221233;

// The object a Variant holds (null for Nothing).
inline Obj objectOf(const vb::Variant& v) { return Obj(v.object()); }

inline Obj getObject(const Obj& o, std::string_view name, std::initializer_list<vb::Variant> args = {}) {
    return objectOf(com::get(o.get(), name, args));
}
inline Obj callObject(const Obj& o, std::string_view name, std::initializer_list<vb::Variant> args = {}) {
    return objectOf(com::call(o.get(), name, args));
}
inline std::string text(const Obj& o, std::string_view name) { return com::get(o.get(), name).toString(); }

// .vcf files directly inside `dir` (not in its sub-directories).
inline std::vector<std::filesystem::path> itemFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".vcf") files.push_back(entry.path());
    }
    return files;
}

class OutlookTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto r = testenv::run({testenv::binary("regsvr").string(), server});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        open();
    }
    void TearDown() override { release(); }

    // Application.GetNamespace("MAPI").GetDefaultFolder(10), as the program opens Outlook.
    void open() {
        app = com::CreateObject("Outlook.Application");
        ASSERT_TRUE(app);
        nameSpace = callObject(app, "GetNamespace", {"MAPI"});
        contacts = callObject(nameSpace, "GetDefaultFolder", {10});
        ASSERT_TRUE(contacts);
    }
    void release() {
        contacts.reset();
        nameSpace.reset();
        app.reset();
    }
    // A fresh start, as a new run of the program would make: every object of the server is
    // released (so the store lets go of its folders and their indexes) before a new
    // Application is created. The caller must have released its own references.
    void reopen() {
        release();
        ASSERT_EQ(com::liveObjects(), 0) << "an object of the server is still referenced";
        open();
    }

    // A new contact item of `folder` with these properties set, saved unless `save` is false.
    Obj addItem(const Obj& folder, const std::vector<std::pair<std::string, vb::Variant>>& values, bool save = true) {
        Obj item = callObject(getObject(folder, "Items"), "Add", {2});
        for (const auto& [name, value] : values) com::let(item.get(), name, value);
        if (save) com::call(item.get(), "Save");
        return item;
    }
    vb::Variant find(const Obj& folder, const std::string& filter) {
        return com::call(getObject(folder, "Items").get(), "Find", {filter});
    }

    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::filesystem::path contactsDir = dir / "contacts";
    testenv::ScopedEnv contactsLocation{"TESSALINE_CONTACTS", contactsDir.string()};
    std::string server = testenv::binary("libcontactstore.so").string();

    Obj app;
    Obj nameSpace;
    Obj contacts;
};

}  // namespace contactstore::outlook_test
