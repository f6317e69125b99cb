#pragma once
// A folder that another program (contactstore_edit_cards, driven line by line) writes while the
// store saves into it, and what a test looks at afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "peer_process.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"
#include "test_support.hpp"

namespace contactstore::test {

struct Stat {
    ino_t inode;
    std::int64_t modified;
};
inline Stat statOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return {st.st_ino, st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec};
}

class OthersEdits : public FolderTest {
protected:
    // What another program does to a stored contact, and when, while a save of it is under way;
    // and what the file says afterwards.
    enum class When { AfterTheReadBeforeTheSave, WhileTheSaveIsPending, RightBeforeTheRename };
    struct EditCase {
        const char* name;
        const char* property;  // what the save assigns
        const char* value;
        const char* request;   // what the other program does to the file
        When when;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each case on a contact of its own: the edit survives the save, beside what the save set.
    void expectEditsSurvive(const std::vector<EditCase>& cases) {
        int n = 0;
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string key = "K" + std::to_string(++n);
            const std::filesystem::path file = dir.path() / stored(key);
            std::string request = c.request;
            request.replace(request.find("{}"), 2, file.string());
            bool edited = false;
            const auto edit = [&] {
                if (edited) return;
                edited = true;
                EXPECT_EQ(peer.ask(request), "ok");
            };
            const testenv::ScopedSystemCallHook atTheFlush([&](const testenv::SystemCall& call) {
                if (testenv::isSync(call) && c.when == When::WhileTheSaveIsPending) edit();
                if (call.kind == testenv::SystemCall::RenameExchange && c.when == When::RightBeforeTheRename) edit();
                return 0;
            });
            ContactItem item = found(key);
            ASSERT_EQ(item.get("User3"), key);
            if (c.when == When::AfterTheReadBeforeTheSave) edit();
            item.set(c.property, c.value);
            item.save();
            folder->flush();
            ASSERT_TRUE(edited);
            const std::string text = readFile(file);
            for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
            for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << " in\n" << text;
            EXPECT_TRUE(folder->skippedFiles().empty());
            EXPECT_TRUE(folder->find("[User3] = \"" + key + "\"")) << "the index follows the file";
        }
    }

    // A stored contact, in place.
    std::string stored(const std::string& key) {
        ContactItem item = folder->addItem();
        item.set("FullName", "Stored " + key);
        item.set("User3", key);
        item.set("Email1Address", key + "@example.com");
        item.save();
        folder->flush();
        return item.fileName();
    }
    ContactItem found(const std::string& key) {
        std::optional<ContactItem> item = folder->find("[User3] = \"" + key + "\"");
        EXPECT_TRUE(item) << key;
        return item ? std::move(*item) : ContactItem();
    }

    testenv::PeerProcess peer{{testenv::binary("contactstore_edit_cards").string()}};
};

// The item files of `dir` by the UID each holds (files without one under ""): a UID in two files
// is a twin.
inline std::map<std::string, std::vector<std::string>> filesByUid(const std::filesystem::path& dir) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name.front() == '.' || e.path().extension() != ".vcf" || !e.is_regular_file()) continue;
        const std::string text = readFile(e.path());
        const std::size_t at = text.find("\r\nUID:");
        const std::size_t end = at == std::string::npos ? at : text.find("\r\n", at + 2);
        out[at == std::string::npos ? std::string() : text.substr(at + 6, end - at - 6)].push_back(name);
    }
    return out;
}

}  // namespace contactstore::test
