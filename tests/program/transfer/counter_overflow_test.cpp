// A deck too large for the export's 16-bit card position: a stand-in deck that stages and
// holds cards like the real one but reports 32767 cards. The export must end in its failure
// path (logged, no contact written) and the run must report the transfer as not completed.

#include <gmock/gmock.h>

#include "com/object.hpp"
#include "state/globals.hpp"
#include "transfer/int16.hpp"
#include "transfer/outlook_export.hpp"
#include "transfer/transfer_run.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Wraps the real deck and forwards every member to it except the count, so cards are staged into
// and read from the real deck while the export sees 32767 cards.
class OversizedDeck final : public com::Object<OversizedDeck, _clsLyrCardColl> {
public:
    explicit OversizedDeck(com::ComPtr<_clsLyrCardColl> real) : real_(std::move(real)) {}

    std::string get_Tag() override { return real_->get_Tag(); }
    void let_Tag(const std::string& v) override { real_->let_Tag(v); }
    std::string get_RefreshFilter() override { return real_->get_RefreshFilter(); }
    void let_RefreshFilter(const std::string& v) override { real_->let_RefreshFilter(v); }
    std::string get_SortOrder() override { return real_->get_SortOrder(); }
    void let_SortOrder(const std::string& v) override { real_->let_SortOrder(v); }
    // 32767 is the largest signed 16-bit value; Int16Arithmetic shows the progress computation
    // against this count raising overflow.
    int32_t get_Count() override { return 32767; }
    com::ComPtr<_clsLyrCard> get_Item(const vb::Variant& i) override { return real_->get_Item(i); }
    com::ComPtr<com::IEnumVariant> get_NewEnum() override { return real_->get_NewEnum(); }
    bool Add(com::ComPtr<_clsLyrCard>& card) override { return real_->Add(card); }
    void Refresh() override { real_->Refresh(); }
    bool Remove(const std::string& filter) override { return real_->Remove(filter); }

private:
    com::ComPtr<_clsLyrCardColl> real_;
};

// Pins the 16-bit helpers the export counts with: results up to 32767 pass, and anything past that
// raises error 6. progressPercent(1, 3) giving 25 fits 100 × 1 / (3 + 1), so a count of 32767
// already leaves the range.
TEST(Int16Arithmetic, RaisesOverflowOutsideTheRange) {
    EXPECT_EQ(transfer::toInteger16(32767), 32767);
    EXPECT_EQ(transfer::add16(32766, 1), 32767);
    EXPECT_EQ(transfer::progressPercent(1, 3), 25.0f);
    // The unary + turns each captureless lambda into a plain function pointer, giving the braced
    // list a single element type to loop over.
    for (auto call : {+[] { transfer::toInteger16(32768); }, +[] { transfer::add16(32767, 1); },
                      +[] { transfer::progressPercent(1, 32767); }}) {
        try {
            call();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "no overflow";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST_F(TransferTest, ADeckOf32767CardsEndsTheExportInItsFailurePathAndTheTransferFails) {
    makeCompanyFile(3);
    connect();
    // After connecting, the export's deck is replaced by a wrapper around the current global deck,
    // so staging still fills that deck while the count reads 32767.
    objects.CardDeck = com::make<OversizedDeck>(globals::CardDeck)->self();
    runTransfer();

    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    // The global deck is the wrapped one, so a count of 3 shows staging reached it through the
    // wrapper.
    EXPECT_EQ(globals::CardDeck->get_Count(), 3) << "the cards were staged through the stand-in deck";
    // Failure is reported at card 1: the export stops before writing any contact, which the empty
    // folder checked below confirms.
    EXPECT_THAT(display.captions, Contains("Transfer Failed at 1. Check OutLook then try again."));
    const auto log = logLines();
    EXPECT_THAT(log, Contains("Write Failed at Card (1) . Check OutLook then try again."));
    EXPECT_THAT(log, Contains("Error No: 6 - Error Msg: Overflow - Method Name: FrmTransfer.OutLookLink - Custom Msg: "
                              "Unable to Complete Write to Microsoft Outlook, Data Mapping Error."));
    EXPECT_TRUE(items(contactsFolder()).empty());
    EXPECT_EQ(setting("LastName"), "");
}

}  // namespace
}  // namespace transfertest
