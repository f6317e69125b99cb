#include "transfer/ao_link.hpp"

#include <string>

#include "state/globals.hpp"
#include "transfer/outlook_access.hpp"
#include "transfer/packed_fields.hpp"
#include "transfer/staging.hpp"
#include "vb/strings.hpp"

namespace transfer {

namespace {

std::string trimmed(const vb::Variant& value) { return vb::Trim(value.text()); }
std::string trimmedName(const vb::Variant& value) { return vb::Trim(quotesToApostrophes(value.text())); }

// Trim of the three parts joined by two blanks each: an empty middle part keeps its separators. The whole region is the
// address's first packed field, the state; there is no country field.
std::string packedRegion(const vb::Variant& line3, const vb::Variant& state, const vb::Variant& country) {
    return packed::pack({vb::Trim(trimmed(line3) + "  " + trimmed(state) + "  " + trimmed(country))});
}

// A status flag read as a Boolean: True or False, or a number, non-zero meaning true. A flag the client database holds
// as Null (the client record keeps it as the empty text) is False, as an unset flag is.
bool statusFlag(const vb::Variant& value, const char* column, ReadProgress& progress) {
    progress.step = std::string("reading the field ") + column;
    if (vb::isEmptyValue(value)) return false;
    return value.toBool();
}

// The client's status: "Prospect", "Client, Tax" or "Client, NoTax", then the partner code. Tax_client is read only for
// a client who is no prospect.
std::string accountName(_clsAOClients& k, ReadProgress& progress) {
    std::string name;
    if (statusFlag(k.get_Non_client(), "Non_client", progress)) name = "Prospect, ";
    else if (statusFlag(k.get_Tax_client(), "Tax_client", progress)) name = "Client, Tax, ";
    else name = "Client, NoTax, ";
    if (const std::string partner = trimmed(k.get_Partnercd()); !partner.empty()) name += partner + ", ";
    return vb::Left(name, vb::Len(name) - 2);
}

void fillAddress(_clsCAddress& address, int tag, const vb::Variant& street,
                 const vb::Variant& city, const std::string& region, const vb::Variant& zip, const char* mailing) {
    tagAddress(address, tag);
    address.let_Street(vb::Variant(trimmed(street)));
    address.let_City(vb::Variant(trimmed(city)));
    address.let_Country(vb::Variant(region));
    address.let_Zip(vb::Variant(trimmed(zip)));
    address.let_Mailing(vb::Variant(mailing));
}

// One client as a staged card, built in globals::CurrentCard.
void stageClient(_clsAOClients& k, ReadProgress& progress) {
    progress.step = "filling the staged card";
    globals::CurrentCard = newCard();
    com::ComPtr<_clsLyrCard>& card = globals::CurrentCard;
    card->let_AccountBSB(vb::Variant(packed::pack({"0000", trimmed(k.get_Busstruct())})));
    card->let_AccountName(vb::Variant(accountName(k, progress)));
    progress.step = "filling the staged card";
    card->let_IsActive(true);
    card->let_IsIndividual(k.get_Busstruct().text() == "I");
    const bool individual = card->get_IsIndividual();
    card->let_LastName(vb::Variant(trimmedName(individual ? k.get_Surname() : k.get_Fullname())));
    card->let_FirstName(vb::Variant(trimmedName(individual ? k.get_FirstName() : k.get_Addressee())));
    card->let_MiddleName(vb::Variant(trimmed(k.get_Email())));
    card->let_Identification(vb::Variant(packed::pack({trimmed(k.get_Clientcode()), trimmed(k.get_U_website())})));
    card->let_Salutation(vb::Variant(trimmed(k.get_Salutation())));

    progress.step = "filling the client's addresses and phones";
    auto addresses = newAddressColl();
    auto phones = newPhoneColl();

    auto postal = newAddress();
    fillAddress(*postal, kWorkTag, k.get_Addr_1(), k.get_Addr_2(),
                packedRegion(k.get_Addr_3(), k.get_State(), k.get_Country()), k.get_Postcode(), "YES");
    card->let_MailAddress(postal->get_AddressTag());
    card->let_PrefAddress(postal->get_AddressTag());
    addresses->Add(postal);

    auto residential = newAddress();
    fillAddress(*residential, individual ? kHomeTag : kOtherTag, k.get_R_addr_1(), k.get_R_addr_2(),
                packedRegion(k.get_R_addr_3(), k.get_R_state(), k.get_R_country()), k.get_R_postcode(), "NO");
    addresses->Add(residential);

    const std::string home = trimmed(k.get_Tel_home());
    addPhone(*phones, kHomeTag, home.empty() ? std::string("(none)") : home);
    const std::string work = trimmed(k.get_Tel_bus());
    addPhone(*phones, kWorkTag, work.empty() ? std::string("(none)") : work);
    addPhone(*phones, kHeadOfficeOrMobileTag, trimmed(k.get_Tel_mob()));
    if (const std::string fax = trimmed(k.get_Tel_fax()); !fax.empty()) addPhone(*phones, kPostBoxOrFaxTag, fax);

    const vb::Variant preferred = phoneTagText(individual ? kHomeTag : kWorkTag);
    card->let_PrefPhone(preferred);
    card->let_DispPhone(preferred);

    stageCard(CardKind::Tenant, card, addresses, phones, progress);
}

class AoRead final : public ReadPhase {
public:
    const Texts& texts() const override {
        static constexpr Texts kTexts{"Opening Accountants Office Client file",
                                      "Preparing Client ",
                                      "client",
                                      ".  User Cancel or Check ODBC setup and AO DBC version.",
                                      kAoReadMethod,
                                      kAoReadFailure,
                                      false};
        return kTexts;
    }
    void open() override { globals::AOClientsColl = com::createInstance<_clsAOClientsColl>(clsAOClientsColl::clsid); }
    // The caption "Opening ..." stays up while the table is read (the collection yields once per row); "Reading
    // Clients" is shown once the rows are held.
    std::vector<TableRead> reads() override {
        return {{nullptr, "reading the table clients", [] { globals::AOClientsColl->Refresh(); }},
                {"Reading Clients", nullptr, {}}};
    }
    std::int64_t count() override { return globals::AOClientsColl->get_Count(); }
    com::IDispatch* rows() override { return asDispatch(globals::AOClientsColl); }
    void stage(const vb::Variant& row, std::int32_t number, ReadProgress& progress) override {
        globals::CurrentAOClient = objectAs<_clsAOClients>(row);
        _clsAOClients& k = *globals::CurrentAOClient;
        progress.row = "client " + std::to_string(number) + " (" + trimmed(k.get_Clientcode()) + ")";
        stageClient(k, progress);
    }
    void release() noexcept override {
        globals::CurrentAOClient = nullptr;
        globals::AOClientsColl = nullptr;
    }
};

}  // namespace

bool AOLink(TransferSession& session) {
    AoRead phase;
    return StageEveryRow(phase, session);
}

}  // namespace transfer
