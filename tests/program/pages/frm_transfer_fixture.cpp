/*
 * Builds and tears down the transfer-page fixture. The constructor swaps the clock, sleep and
 * message-box handlers for recording versions and keeps the old ones; the destructor restores them
 * in reverse order. It also routes each yield of the program's message loop through processEvents
 * and then the test's onYield step. It then creates the connection, transfer and summary pages,
 * registers them in one shared page set, and loads the transfer and summary pages. The helpers
 * read what a run left behind: shown prompts, contacts saved per folder, and registry settings.
 */
#include "frm_transfer_fixture.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include "com/create.hpp"
#include "controls/label_control.hpp"
#include "pages_fixture.hpp"
#include "registry/registry.hpp"
#include "state/globals.hpp"
#include "vb/hooks.hpp"

namespace pagestest {

namespace {

// The globals outlive a single test. They are reset in both the constructor and the destructor, so
// no test sees counts or a shutdown flag left by another.
void resetCounters() {
    globals::ShuttingDown = false;
    globals::CardsTotal = 0;
    globals::CardsTransferred = 0;
    globals::ContactsUpdated = 0;
    globals::CardsRejected = 0;
}

void clickCaptionOf(controls::LabelControl& command) {
    // The click lands at the middle of the caption label's rectangle inside the command control.
    QTest::mouseClick(&command, Qt::LeftButton, Qt::NoModifier, command.captionLabel().geometry().center());
}

}  // namespace

TransferPageTest::TransferPageTest() {
    ::tzset();
    resetCounters();
    previousNow_ = seam::setNowHandler([] { return at(2004, 3, 7); });
    // Sleeps are only recorded, never waited out; tests compare the recorded list in milliseconds.
    previousSleep_ = seam::setSleepHandler([this](std::uint32_t ms) { sleeps.push_back(ms); });
    // Answers are taken front first; once the queue is empty every box is answered OK.
    previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
        boxes.push_back(r);
        if (answers.empty()) return static_cast<int>(seam::vbOK);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    });
    // The program's own yield processes the pending events; a test's step runs there too.
    vb::setDoEventsHook([this] {
        // Processing pending events here is what delivers a test's queued click or key press while
        // a transfer is running.
        QCoreApplication::processEvents();
        if (onYield) onYield();
    });

    page = std::make_unique<pages::FrmTransfer>(pageSet);
    finish = std::make_unique<pages::FrmFinish>(pageSet);
    connect = std::make_unique<pages::FrmConnect>(pageSet, std::make_unique<ScriptedConnectSteps>());
    pageSet.connect = connect.get();
    pageSet.transfer = page.get();
    pageSet.finish = finish.get();
    // Counts how many times every page ended up unloaded; tests expect 0 or 1.
    pageSet.onAllUnloaded = [this] { ++programEnds; };
    // What start-up does: the transfer and summary pages are loaded, not shown.
    page->Load();
    finish->Load();
}

TransferPageTest::~TransferPageTest() {
    // The yield hook captures this and is cleared first, so no yield during teardown runs a step
    // on a fixture being destroyed. The pages go next, and the original handlers are restored
    // afterwards.
    vb::setDoEventsHook({});
    pageSet.onAllUnloaded = nullptr;
    connect.reset();
    finish.reset();
    page.reset();
    seam::setMessageBoxHandler(std::move(previousBox_));
    seam::setSleepHandler(std::move(previousSleep_));
    seam::setNowHandler(std::move(previousNow_));
    resetCounters();
}

void TransferPageTest::connectTo(int cards) {
    world.makeCompanyFile(cards);
    world.connect();
    connect->txtMYOBCompanyfile->setText(QString::fromStdString(world.companyFile));
}

int TransferPageTest::activeCards() const {
    // Counts rows whose IsInactive differs from 'Y'. In SQL a NULL IsInactive makes the comparison
    // unknown, so such rows are not counted.
    return world.sourceCount("SELECT COUNT(*) FROM Cards WHERE IsInactive <> 'Y'");
}

void TransferPageTest::clickCancel() { clickCaptionOf(*page->wcmdCancel); }

void TransferPageTest::clickHelp() { clickCaptionOf(*page->wcmdHelp); }

void TransferPageTest::atCaption(const std::string& caption, std::function<void()> step) {
    // Replaces any earlier step. pending is a mutable copy inside the lambda, so after the first
    // yield whose caption matches, the step is disarmed and later yields return at once.
    onYield = [this, caption, step = std::move(step), pending = true]() mutable {
        if (!pending || !page->lbProgress->text().startsWith(QString::fromStdString(caption))) return;
        pending = false;
        step();
    };
}

std::vector<std::string> TransferPageTest::prompts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.prompt);
    return texts;
}

int TransferPageTest::savedContacts() const {
    // Returns 0 before any contacts folder exists, without creating the automation object.
    if (!std::filesystem::exists(world.contactsDir)) return 0;
    using Dispatch = com::ComPtr<com::IDispatch>;
    const auto objectOf = [](const vb::Variant& v) { return Dispatch(v.object()); };
    const auto itemsIn = [&](const Dispatch& folder) {
        return com::get(objectOf(com::get(folder.get(), "Items")).get(), "Count").toLong();
    };
    const Dispatch app = com::CreateObject("Outlook.Application");
    const Dispatch mapi = objectOf(com::call(app.get(), "GetNamespace", {vb::Variant("MAPI")}));
    const Dispatch contacts = objectOf(com::call(mapi.get(), "GetDefaultFolder", {vb::Variant(int32_t{10})}));
    // The default folder's items plus those of its direct subfolders; folders nested deeper are
    // not counted.
    int count = itemsIn(contacts);
    for (const vb::Variant& folder : com::enumerate(objectOf(com::get(contacts.get(), "Folders")).get())) {
        count += itemsIn(objectOf(folder));
    }
    return count;
}

std::optional<std::string> TransferPageTest::setting(const std::string& name) const {
    // Read from the local-machine hive under kSettingsKey; std::nullopt when the value is absent.
    return registry::Registry().readValue(registry::HKEY_LOCAL_MACHINE, kSettingsKey, name);
}

}  // namespace pagestest
