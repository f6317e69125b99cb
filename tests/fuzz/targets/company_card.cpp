// A company file's cards through staging and the export onto contact items: the read phase's
// staging of one Cards row with its address row (transfer/myob_link.hpp) into a real workspace,
// then the export (rule "2", no per-type folders) into an empty address book, twice over.
//
// Input: up to four cards separated by 0x1E, each made of fields separated by 0x1F, in this
// order (missing fields are empty): CardTypeID, CardIdentification, LastName, FirstName,
// IsIndividual, IsInactive, Notes, IdentifierID, ChangeControl, flags, WWW, State, Country,
// Street, City, Postcode, Phone1, Phone2, Email, ContactName, Salutation. Flags: 'n' the card
// has no address row; 'j' its contact number is the previous card's plus 1000, so the two share
// their User3 when their names begin alike. Every field is made text the company-file reader
// could deliver: bytes that are not UTF-8 are read as Latin-1 and NUL is left out.
//
// Properties: every card stages; after the first export the book holds one contact per active
// card and each contact's values are exactly the card's (the packed fields read back whole);
// the second export saves every active card again, creates nothing and leaves the same values.

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "com/create.hpp"
#include "com/unknown.hpp"
#include "dao/dao.hpp"
#include "fuzz_support.hpp"
#include "seam/clock.hpp"
#include "state/globals.hpp"
#include "tessaline/workspace_password.hpp"
#include "transfer/myob_link.hpp"
#include "transfer/outlook_access.hpp"
#include "transfer/outlook_export.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"
#include "workspace/create_workspace.hpp"
#include "workspace/load_workspace_objects.hpp"

namespace {

namespace fs = std::filesystem;
using Dispatch = com::ComPtr<com::IDispatch>;

enum Field {
    CardTypeID, CardIdentification, LastName, FirstName, IsIndividual, IsInactive, Notes, IdentifierID,
    ChangeControl, Flags, WWW, State, Country, Street, City, Postcode, Phone1, Phone2, Email, ContactName,
    Salutation, kFieldCount
};
constexpr std::size_t kMaxCards = 4;
constexpr int kInputsPerWorkspace = 500;

// Valid UTF-8 without NUL: each byte that starts no well-formed sequence is taken as Latin-1.
std::string asText(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        if (const auto cp = vb::utf8::decode(bytes, i)) {
            if (*cp != 0) out.append(bytes.substr(start, i - start));
        } else {
            vb::utf8::append(out, static_cast<unsigned char>(bytes[i++]));
        }
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char separator, std::size_t most) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < most) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

class NoDisplay final : public transfer::TransferDisplay {
public:
    void SetCaption(const std::string&) override {}
    void SetProgress(float) override {}
    void SetProgressRange(int, int) override {}
    void Repaint() override {}
    void ShowPage() override {}
};

// The process's private world: a folder holding the registry the two servers are registered
// in, the program folder with its workspace, and one address book per input.
class World {
public:
    World() {
        std::string pattern = (fs::temp_directory_path() / "fuzz-company-card-XXXXXX").string();
        fuzz::require(::mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        root_ = pattern;
        fs::create_directories(root_ / "program");
        ::setenv("TESSALINE_REGISTRY", (root_ / "registry.reg").c_str(), 1);
        ::setenv("TESSALINE_PROGRAM_DIR", (root_ / "program").c_str(), 1);
        ::setenv("TESSALINE_WINDIR", (root_ / "windows").c_str(), 1);
        const fs::path binaries = fs::read_symlink("/proc/self/exe").parent_path();
        for (const char* server : {"libtessadeck.so", "libcontactstore.so"}) registerServer(binaries / server);
        seam::setSleepHandler([](std::uint32_t) {});
        globals::LoggingEnabled = false;
        globals::IsAOWorkspace = false;
        globals::CardTypeFilter = "15";
        globals::UseOutlookFolders = "0";
    }
    // The workspace objects stay with the program-wide state, as in the program, until exit.
    ~World() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A new workspace every so many inputs, so that it does not grow without end.
    void freshWorkspaceNowAndThen() {
        if (inputs_++ % kInputsPerWorkspace != 0) return;
        globals::ReleaseObjects();
        fuzz::require(workspace::CreateWorkSpace(), "the workspace cannot be created");
        workspace::LoadWorkspaceObjects();
    }

    // An empty address book of its own for this input.
    fs::path freshBook() {
        const fs::path book = root_ / "contacts";
        std::error_code ec;
        fs::remove_all(book, ec);
        ::setenv("TESSALINE_CONTACTS", book.c_str(), 1);
        return book;
    }

private:
    static void registerServer(const fs::path& server) {
        void* module = ::dlopen(server.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) std::fprintf(stderr, "fuzz: %s\n", ::dlerror());
        fuzz::require(module != nullptr, "a server cannot be loaded");
        const auto registerIt = reinterpret_cast<com::HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
        fuzz::require(registerIt != nullptr && registerIt() == com::S_OK, "a server cannot be registered");
    }

    fs::path root_;
    int inputs_ = 0;
};

// Makes the workspace number its next contact `next`: numbers never go back, so one row added
// and removed moves them on.
void numberNextContact(std::int32_t next) {
    auto db = dao::engine().OpenDatabase(globals::WorkspacePath, false, false,
                                         "MS Access;pwd=" + tessaline::workspacePassword());
    db->Execute("INSERT INTO Contacts (ContactID, LastName) VALUES (" + std::to_string(next - 1) + ", 'placeholder')");
    db->Execute("DELETE FROM Contacts WHERE ContactID = " + std::to_string(next - 1));
    db->Close();
}

// A property of a record set as the company file's reader sets it: a value the setter refuses
// stays unset.
void let(com::IDispatch* record, const char* name, const std::string& value) {
    try {
        com::let(record, name, vb::Variant(value));
    } catch (const vb::Error&) {
    }
}

struct Card {
    std::vector<std::string> f;
    bool hasAddress = true;
    bool jump = false;
};

// The properties compared, in this order; Categories last (see below).
const std::vector<std::string> kCompared = {
    "User1", "User2", "WebPage", "Email1Address", "FullName", "CompanyName", "FirstName", "LastName",
    "HomeAddressStreet", "HomeAddressCity", "HomeAddressState", "HomeAddressCountry", "HomeAddressPostalCode",
    "BusinessAddressStreet", "BusinessAddressCity", "BusinessAddressState", "BusinessAddressCountry",
    "BusinessAddressPostalCode", "HomeTelephoneNumber", "BusinessTelephoneNumber", "MobileTelephoneNumber",
    "SelectedMailingAddress", "Body", "Categories"};

using Values = std::map<std::string, std::string>;

// The identifier letters as categories: each character upper-cased, joined by ", ".
std::string letters(const std::string& text) {
    std::string out;
    for (std::int64_t i = 1; i <= vb::Len(text); ++i) {
        if (!out.empty()) out += ", ";
        out += vb::UCase(vb::Mid(text, i, 1));
    }
    return out;
}

// What the contact of `card`, staged as `staged`, must hold: the source's values, the packed
// ones whole, and the names as staged.
Values expectedOf(const Card& card, _clsLyrCard& staged) {
    const auto& f = card.f;
    const bool individual = staged.get_IsIndividual();
    const std::string first = staged.get_FirstName().text(), last = staged.get_LastName().text();
    Values v;
    for (const std::string& name : kCompared) v[name] = "";
    v["User1"] = f[CardIdentification];
    v["User2"] = "MYOB" + f[CardTypeID];
    const std::string prefix = individual ? "HomeAddress" : "BusinessAddress";
    v[prefix + "Street"] = card.hasAddress && !f[Street].empty() ? f[Street] : "N/A";
    v[(individual ? "Home" : "Business") + std::string("TelephoneNumber")] =
        card.hasAddress && !f[Phone1].empty() ? f[Phone1] : "(none)";
    v["SelectedMailingAddress"] = individual ? "1" : "2";
    if (card.hasAddress) {
        v["WebPage"] = f[WWW];
        v["Email1Address"] = f[Email];
        v[prefix + "City"] = f[City];
        v[prefix + "State"] = f[State];
        const bool foreign = !f[Country].empty() && vb::UCase(vb::Left(f[Country], 2)) != "AU";
        v[prefix + "Country"] = foreign ? " " + f[Country] : "";
        v[prefix + "PostalCode"] = f[Postcode];
        v["MobileTelephoneNumber"] = f[Phone2];
    }
    if (individual) {
        v["FirstName"] = first;
        v["LastName"] = last;
        v["FullName"] = vb::Trim(first + " " + last);
    } else {
        v["CompanyName"] = last;
        v["FullName"] = first.empty() || first == "n/a" ? last : first;
    }
    if (!f[Notes].empty()) v["Body"] = std::string("\r\n") + "-!MYOB NOTES!-" + "\r\n" + f[Notes];
    v["Categories"] = letters(f[IdentifierID]);
    return v;
}

// The values of every contact in the default contacts folder, sorted.
std::vector<Values> storedContacts() {
    const Dispatch application = com::CreateObject("Outlook.Application");
    const Dispatch mapi = transfer::objectOrNothing(com::call(application.get(), "GetNamespace", {vb::Variant("MAPI")}));
    const Dispatch contacts = transfer::objectOrNothing(com::call(mapi.get(), "GetDefaultFolder", {vb::Variant(std::int32_t{10})}));
    const Dispatch items = transfer::objectOrNothing(com::get(contacts.get(), "Items"));
    std::vector<Values> stored;
    for (const vb::Variant& entry : com::enumerate(items.get())) {
        Values v;
        for (const std::string& name : kCompared) v[name] = com::get(entry.object(), name).text();
        stored.push_back(std::move(v));
    }
    std::sort(stored.begin(), stored.end());
    return stored;
}

// Categories rebuilt on a contact that holds some already keep those that are not single
// letters, so only the first export's are compared.
std::vector<Values> withoutCategories(std::vector<Values> all) {
    for (Values& v : all) v.erase("Categories");
    std::sort(all.begin(), all.end());
    return all;
}

void printDifference(const std::vector<Values>& expected, const std::vector<Values>& stored) {
    const auto print = [](const char* what, const std::vector<Values>& list) {
        std::fprintf(stderr, "%s (%zu):\n", what, list.size());
        for (const Values& v : list) {
            for (const auto& [name, value] : v) std::fprintf(stderr, "  %s=%s", name.c_str(), fuzz::printable(value).c_str());
            std::fprintf(stderr, "\n");
        }
    };
    print("expected", expected);
    print("stored", stored);
}

}  // namespace

void fuzz::run(std::string_view input) {
    static World world;
    world.freshWorkspaceNowAndThen();
    world.freshBook();

    std::vector<Card> cards;
    for (const std::string_view raw : split(input, '\x1E', kMaxCards + 1)) {
        if (cards.size() == kMaxCards) break;
        Card card;
        for (const std::string_view field : split(raw, '\x1F', kFieldCount)) card.f.push_back(asText(field));
        card.f.resize(kFieldCount);
        card.hasAddress = card.f[Flags].find('n') == std::string::npos;
        card.jump = card.f[Flags].find('j') != std::string::npos;
        cards.push_back(std::move(card));
    }

    // A deck and kind collections of this input's own, so that the export sees its cards alone.
    globals::CardDeck = com::createInstance<_clsLyrCardColl>(clsLyrCardColl::clsid);
    globals::TenantCards = com::createInstance<_clsLyrTenantColl>(clsLyrTenantColl::clsid);
    globals::OwnerCards = com::createInstance<_clsLyrOwnerColl>(clsLyrOwnerColl::clsid);
    globals::TradesCards = com::createInstance<_clsLyrTradesColl>(clsLyrTradesColl::clsid);
    globals::OtherCards = com::createInstance<_clsLyrOtherColl>(clsLyrOtherColl::clsid);

    std::vector<Values> expected;
    std::int32_t previousId = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card& card = cards[i];
        const auto& f = card.f;
        if (card.jump && previousId > 0) numberNextContact(previousId + 1000);
        auto row = com::createInstance<_clsCards>(clsCards::clsid);
        com::IDispatch* c = transfer::asDispatch(row);
        let(c, "CardRecordID", std::to_string(i + 1));
        for (const auto& [name, field] : {std::pair{"CardTypeID", CardTypeID}, {"CardIdentification", CardIdentification},
                                          {"LastName", LastName}, {"FirstName", FirstName}, {"IsIndividual", IsIndividual},
                                          {"IsInactive", IsInactive}, {"Notes", Notes}, {"IdentifierID", IdentifierID},
                                          {"ChangeControl", ChangeControl}})
            let(c, name, f[field]);
        com::ComPtr<_clsAddress> address;
        if (card.hasAddress) {
            address = com::createInstance<_clsAddress>(clsAddress::clsid);
            com::IDispatch* a = transfer::asDispatch(address);
            let(a, "CardRecordID", std::to_string(i + 1));
            let(a, "Location", "1");
            for (const auto& [name, field] : {std::pair{"WWW", WWW}, {"State", State}, {"Country", Country},
                                              {"Street", Street}, {"City", City}, {"Postcode", Postcode},
                                              {"Phone1", Phone1}, {"Phone2", Phone2}, {"Email", Email},
                                              {"ContactName", ContactName}, {"Salutation", Salutation}})
                let(a, name, f[field]);
        }
        transfer::ReadProgress progress;
        try {
            transfer::stageMyobCard(*row, address, progress);
        } catch (const vb::Error& e) {
            std::fprintf(stderr, "fuzz: staging card %zu failed while %s: %d %s\n", i + 1, progress.step.c_str(),
                         e.number(), e.description().c_str());
            fuzz::require(false, "a card does not stage");
        }
        const com::ComPtr<_clsLyrCard> staged = globals::CurrentCard;
        globals::CurrentCard = nullptr;
        previousId = staged->get_ContactID().toLong();
        if (staged->get_IsActive()) expected.push_back(expectedOf(card, *staged));
    }
    std::sort(expected.begin(), expected.end());

    globals::DuplicateRule = "2";
    NoDisplay display;
    bool cancelled = false;
    transfer::TransferSession session{cancelled, display};
    const auto active = static_cast<std::int32_t>(expected.size());

    fuzz::require(transfer::Export2Outlook(session), "the first export fails");
    fuzz::require(globals::CardsTransferred.value() == active, "the first export does not save every active card");
    std::vector<Values> stored = storedContacts();
    if (stored != expected) printDifference(expected, stored);
    fuzz::require(stored == expected, "the book does not hold one exact contact per active card");

    fuzz::require(transfer::Export2Outlook(session), "the second export fails");
    fuzz::require(globals::CardsTransferred.value() == active, "the second export does not save every active card");
    stored = withoutCategories(storedContacts());
    expected = withoutCategories(std::move(expected));
    if (stored != expected) printDifference(expected, stored);
    fuzz::require(stored == expected, "the second export leaves other contacts than the first");
    globals::CurrentCard = nullptr;
}
