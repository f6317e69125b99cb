/*
 * Reads the MYOB tables Address and Cards through two record-library collections and turns each
 * Cards row into a staged workspace card. MyobRead supplies the hooks that StageEveryRow drives:
 * open creates both collections, the two table reads refresh them, rowsReady indexes the address
 * rows, and stage builds and hands on one card per row. stageMyobCard packs identification, custom
 * fields, names, one address and up to four phones into the card, then passes it to the collection
 * of its card type's kind. Each step shares its objects through the program-wide globals, and
 * release clears them again.
 */
#include "transfer/myob_link.hpp"

#include <charconv>
#include <optional>
#include <unordered_map>
#include <string>

#include "state/globals.hpp"
#include "transfer/outlook_access.hpp"
#include "transfer/packed_fields.hpp"
#include "transfer/staging.hpp"
#include "vb/strings.hpp"

namespace transfer {

namespace {

// The address row a card uses: the first row, in held order, of that card at location 1; indexed once per table read
// instead of walking the rows for every card.
class AddressLookup {
public:
    // Enumerates the address rows once. try_emplace keeps the first row per key, so a later
    // location-1 row of the same card never replaces it.
    explicit AddressLookup(_clsAddressColl& addresses) {
        for (const vb::Variant& entry : com::enumerate(static_cast<com::IDispatch*>(&addresses))) {
            auto row = objectAs<_clsAddress>(entry);
            // Location is compared with sameValue, so a location held as 1, 1.0 or the text "1"
            // all count as location 1.
            if (!sameValue(row->get_Location(), vb::Variant(std::int32_t{1}))) continue;
            firstAtLocation1_.try_emplace(keyOf(row->get_CardRecordID()), row);
        }
    }
    // The card's address row, or null.
    com::ComPtr<_clsAddress> find(const vb::Variant& cardRecordId) const {
        // Uses the same key as the constructor, so a card id 5 finds an address stored under the
        // text "5", since both become "n5".
        const auto it = firstAtLocation1_.find(keyOf(cardRecordId));
        return it == firstAtLocation1_.end() ? com::ComPtr<_clsAddress>() : it->second;
    }

private:
    // Ids that compare equal (sameValue) share a key: numbers by value (0 and -0 alike, the shortest text that reads
    // back as the same number), other texts as text.
    static std::string keyOf(const vb::Variant& id) {
        // Empty ids also take this branch and share the key of 0.
        if (comparesAsNumber(id)) {
            double value = id.toDouble();
            // Assigning 0 turns -0 into +0, so to_chars never writes "-0" and both zeros share
            // "n0".
            if (value == 0) value = 0;
            // The leading 'n', "null" and 't' keep number, Null and text keys apart: a text id
            // "null" becomes "tnull".
            char text[32] = {'n'};
            const auto end = std::to_chars(text + 1, text + sizeof text, value).ptr;
            return std::string(text, end);
        }
        if (id.isNull()) return "null";
        return "t" + id.text();
    }
    std::unordered_map<std::string, com::ComPtr<_clsAddress>> firstAtLocation1_;
};

// The state packed in front of a foreign country: the state alone for an Australian or missing country, else the state
// and the country. The blank after the separator belongs to the country field, which the mapping writes as it stands.
std::string stateAndCountry(const std::string& state, const std::string& country) {
    // Country "Australia" gives "AU" and packs the state alone. "New Zealand" packs the state and
    // " New Zealand".
    if (country.empty() || vb::UCase(vb::Left(country, 2)) == "AU") return packed::pack({state});
    return packed::pack({state, " " + country});
}

}  // namespace

void stageMyobCard(_clsCards& c, const com::ComPtr<_clsAddress>& a, ReadProgress& progress) {
    progress.step = "filling the staged card";
    // The new card replaces CurrentCard first, so a raise while filling leaves the partly built
    // card there.
    globals::CurrentCard = newCard();
    com::ComPtr<_clsLyrCard>& card = globals::CurrentCard;
    const std::string cardType = c.get_CardTypeID().text();
    const std::string identification = c.get_CardIdentification().text();
    card->let_Identification(vb::Variant(packed::pack({cardType, identification})));
    card->let_AccountBSB(vb::Variant(packed::pack({c.get_ChangeControl().text(), c.get_IdentifierID().text()})));
    for (const vb::Variant& custom : {c.get_CustomField1(), c.get_CustomField2(), c.get_CustomField3()}) {
        if (custom.text().empty()) continue;
        card->let_AccountName(vb::Variant(card->get_AccountName().text() + custom.text() + ", "));
    }
    if (const std::string name = card->get_AccountName().text(); !name.empty())
        card->let_AccountName(vb::Variant(vb::Left(name, vb::Len(name) - 2)));
    // Only an exact "Y" makes the card inactive, and only an exact "N" makes it a company, so an
    // empty flag counts as active and individual.
    card->let_IsActive(c.get_IsInactive().text() != "Y");
    const std::string last = c.get_LastName().text();
    const std::string first = c.get_FirstName().text();
    card->let_LastName(vb::Variant(last.empty() ? std::string("(none)") : quotesToApostrophes(last)));
    card->let_FirstName(vb::Variant(first.empty() ? std::string("n/a") : quotesToApostrophes(first)));
    card->let_IsIndividual(c.get_IsIndividual().text() != "N");
    card->let_ClientNotes(c.get_Notes());

    progress.step = "filling the card's address and phones";
    auto address = newAddress();
    auto addresses = newAddressColl();
    auto phone = newPhone();
    auto phones = newPhoneColl();
    // Must follow the IsIndividual assignment: individuals get the home tag, companies the work
    // tag.
    const int tag = card->get_IsIndividual() ? kHomeTag : kWorkTag;
    tagAddress(*address, tag);
    tagPhone(*phone, tag);

    if (a) {
        const std::string contactName = a->get_ContactName().text();
        // A company card with no first name takes the address row's contact name. It tests the
        // "n/a" placeholder set above.
        if (!card->get_IsIndividual() && !contactName.empty() && card->get_FirstName().text() == "n/a")
            card->let_FirstName(vb::Variant(quotesToApostrophes(contactName)));

        const std::string phone1 = a->get_Phone1().text();
        phone->let_PhoneNum(vb::Variant(phone1.empty() ? std::string("(none)") : phone1));
        // The first phone is always added, as "(none)" when empty. Each extra number is added only
        // when non-empty, so a card has one to four phones.
        phones->Add(phone);
        const std::pair<vb::Variant, int> extraPhones[] = {
            {a->get_Phone2(), kHeadOfficeOrMobileTag}, {a->get_Phone3(), kOtherTag}, {a->get_Fax(), kPostBoxOrFaxTag}};
        for (const auto& [number, position] : extraPhones)
            if (std::string text = number.text(); !text.empty()) addPhone(*phones, position, std::move(text));

        const std::string street = a->get_Street().text();
        address->let_Street(vb::Variant(street.empty() ? std::string("N/A") : street));
        address->let_City(vb::Variant(a->get_City().text()));
        address->let_Country(vb::Variant(stateAndCountry(a->get_State().text(), a->get_Country().text())));
        address->let_Zip(vb::Variant(a->get_Postcode().text()));
    } else {
        address->let_Street(vb::Variant("N/A"));
        phone->let_PhoneNum(vb::Variant("(none)"));
        phones->Add(phone);
    }
    // Every card gets exactly one address, marked for mailing and used as both mail and preferred
    // address.
    address->let_Mailing(vb::Variant("YES"));
    addresses->Add(address);
    card->let_MailAddress(address->get_AddressTag());
    card->let_PrefAddress(address->get_AddressTag());
    // The first phone's tag is taken after the phone is added to its collection, and it serves as
    // both preferred and displayed phone.
    const vb::Variant firstPhoneTag = phone->get_PhoneTag();
    card->let_PrefPhone(firstPhoneTag);
    card->let_DispPhone(firstPhoneTag);
    if (a) {
        card->let_MiddleName(vb::Variant(a->get_Email().text()));
        card->let_Identification(vb::Variant(packed::pack({cardType, identification, a->get_WWW().text()})));
        card->let_Salutation(vb::Variant(a->get_Salutation().text()));
    }

    // The card type text chooses the kind collection that receives the card.
    stageCard(kindOfCardType(cardType), card, addresses, phones, progress);
}

namespace {

class MyobRead final : public ReadPhase {
public:
    const Texts& texts() const override {
        static constexpr Texts kTexts{"Opening MYOB Company file",
                                      "Preparing Contact ",
                                      "card",
                                      ".  User Cancel or Check ODBC setup and MYOB Companyfile version.",
                                      kMyobReadMethod,
                                      kMyobReadFailure,
                                      true};
        return kTexts;
    }
    void open() override {
        // Both collections must exist before the reads, whose Refresh calls dereference them.
        globals::MYOBCardsColl = com::createInstance<_clsCardsColl>(clsCardsColl::clsid);
        globals::MYOBAddressColl = com::createInstance<_clsAddressColl>(clsAddressColl::clsid);
    }
    std::vector<TableRead> reads() override {
        // The Address table is read before Cards.
        return {{"Reading Addresses from ", "reading the table Address", [] { globals::MYOBAddressColl->Refresh(); }},
                {"Reading Cards from ", "reading the table Cards", [] { globals::MYOBCardsColl->Refresh(); }}};
    }
    // Only Cards rows are counted; address rows add nothing to the count.
    std::int64_t count() override { return globals::MYOBCardsColl->get_Count(); }
    void rowsReady(ReadProgress& progress) override {
        progress.step = "finding each card's address";
        // Builds the index once, after both tables are read. stage dereferences lookup_, so it
        // needs rowsReady to have run first.
        lookup_.emplace(*globals::MYOBAddressColl);
    }
    com::IDispatch* rows() override { return asDispatch(globals::MYOBCardsColl); }
    void stage(const vb::Variant& row, std::int32_t number, ReadProgress& progress) override {
        globals::CurrentMYOBCard = objectAs<_clsCards>(row);
        _clsCards& c = *globals::CurrentMYOBCard;
        progress.name = c.get_LastName().text() + "," + c.get_FirstName().text();
        progress.row = "card " + std::to_string(number) + " (" + progress.name + ")";
        // The address row, or null, is kept in the global while the card is built.
        globals::CurrentMYOBAddress = lookup_->find(c.get_CardRecordID());
        stageMyobCard(c, globals::CurrentMYOBAddress, progress);
    }
    void release() noexcept override {
        // The company information variables, never given an object, are cleared with the rest.
        lookup_.reset();
        globals::CurrentMYOBCard = nullptr;
        globals::MYOBCardsColl = nullptr;
        globals::CurrentMYOBAddress = nullptr;
        globals::MYOBAddressColl = nullptr;
        globals::DataFileInfoRec = nullptr;
        globals::DataFileInfoColl = nullptr;
    }

private:
    std::optional<AddressLookup> lookup_;
};

}  // namespace

bool MYOBLink(TransferSession& session) {
    // A fresh phase per call, so lookup_ starts empty on every transfer.
    MyobRead phase;
    return StageEveryRow(phase, session);
}

}  // namespace transfer
