/*
 * Sets up and tears down the transfer test fixture and gives it helpers for reading back results.
 * SetUp replaces the message-box, sleep and clock seams with recorders and a fixed clock, and
 * TearDown releases the held application object and restores those seams. connect clears what was
 * recorded, so checks see only what runTransfer does afterwards. The folder helpers create the
 * application object once and keep it in app_ until runTransfer or TearDown resets it.
 */
#include "transfer_fixture.hpp"

#include <fstream>

#include "log/error_handler.hpp"
#include "registry/registry.hpp"
#include "seam/clock.hpp"
#include "tessaline/generated_setting.hpp"
#include "transfer/transfer_run.hpp"
#include "vb/hooks.hpp"

namespace transfertest {

void TransferTest::SetUpTestSuite() { TransferWorld::prepareOdbc(); }

void TransferTest::SetUp() {
    // Each box is recorded and answered as OK; the handler it replaces is kept so TearDown can put
    // it back.
    previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
        boxes.push_back(r);
        return int(seam::vbOK);
    });
    seam::setSleepHandler([this](std::uint32_t ms) { sleeps.push_back(ms); });
    // 7 March 2004, noon, local time.
    seam::setNowHandler([] {
        std::tm t{};
        t.tm_year = 104;
        t.tm_mon = 2;
        t.tm_mday = 7;
        t.tm_hour = 12;
        // A negative tm_isdst lets mktime work out daylight saving itself.
        t.tm_isdst = -1;
        return seam::Clock::from_time_t(std::mktime(&t));
    });
}

// The world releases the program-wide objects and resets the program's state after this.
void TransferTest::TearDown() {
    app_.reset();
    vb::setDoEventsHook({});
    seam::setSleepHandler({});
    seam::setNowHandler({});
    seam::setMessageBoxHandler(std::move(previousBox_));
}

// Clearing after world.connect drops any captions, boxes or sleeps that connecting produced.
void TransferTest::connect(const std::string& filter, const std::string& rule, const std::string& folders) {
    world.connect(filter, rule, folders);
    display = RecordingDisplay();
    boxes.clear();
    sleeps.clear();
}

void TransferTest::runTransfer(const std::string& path) {
    app_.reset();  // the stand-in lets go of its folders only when nothing of it is held
    transfer::RunTransfer(session, path.empty() ? companyFile : path);
}

namespace {
// A variant holding no object gives an empty Dispatch rather than failing.
Dispatch objectOf(const vb::Variant& v) { return v.isObject() ? Dispatch(v.object()) : Dispatch(); }
}  // namespace

Dispatch TransferTest::contactsFolder() {
    if (!app_) app_ = com::CreateObject("Outlook.Application");
    const Dispatch mapi = objectOf(com::call(app_.get(), "GetNamespace", {vb::Variant("MAPI")}));
    return objectOf(com::call(mapi.get(), "GetDefaultFolder", {vb::Variant(int32_t{10})}));
}

Dispatch TransferTest::subFolder(const std::string& name) {
    const Dispatch folders = objectOf(com::get(contactsFolder().get(), "Folders"));
    return objectOf(com::getDefault(folders.get(), {vb::Variant(name)}));
}

std::vector<Dispatch> TransferTest::items(const Dispatch& folder) {
    std::vector<Dispatch> out;
    const Dispatch all = objectOf(com::get(folder.get(), "Items"));
    for (const vb::Variant& v : com::enumerate(all.get())) out.push_back(objectOf(v));
    return out;
}

std::string TransferTest::prop(const Dispatch& item, const std::string& name) { return com::get(item.get(), name).text(); }

Dispatch TransferTest::itemWhere(const Dispatch& folder, const std::string& key, const std::string& value) {
    Dispatch found;
    int matches = 0;
    for (const Dispatch& item : items(folder))
        if (prop(item, key) == value) {
            found = item;
            ++matches;
        }
    // EXPECT rather than ASSERT: with zero or several matches the test is marked failed but goes
    // on, getting the last match or an empty Dispatch.
    EXPECT_EQ(matches, 1) << key << " = " << value;
    return found;
}

std::vector<std::string> TransferTest::logLines() const {
    std::ifstream in(merrorhandler::LogFilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Drops the carriage return of CRLF lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keeps only the text after the first " - ", so "X - Error No: 5" becomes "Error No: 5";
        // lines without it stay whole.
        const auto at = line.find(" - ");
        lines.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return lines;
}

std::vector<std::string> TransferTest::prompts() const {
    std::vector<std::string> out;
    for (const auto& box : boxes) out.push_back(box.prompt);
    return out;
}

std::string TransferTest::setting(const std::string& name) const {
    // An absent value reads as an empty string.
    return registry::Registry().readValue(registry::HKEY_LOCAL_MACHINE, tessaline::kSettingsKey, name).value_or("");
}

}  // namespace transfertest
