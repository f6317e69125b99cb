#pragma once
// clsInitClients: the library-wide shared state; every instance reads and writes Globals and holds
// nothing of its own. The five deck references take only an object of their own class (asked for
// by interface; 13 "Type Mismatch" otherwise, the stored reference unchanged); an empty reference
// clears one. EditClientWizard yields once to the message loop, holding a reference to its object
// across the yield.

#include "com/object.hpp"
#include "tessadeck/init_clients.hpp"

namespace tessadeck {

class InitClientsImpl final : public com::Object<InitClientsImpl, _clsInitClients> {
public:
    void let_DefaultFeatures(const std::string& vData) override;
    std::string get_DefaultFeatures() override;
    // Stores the path unchanged; opens and tests nothing.
    void let_databaseName(const std::string& vData) override;
    std::string get_databaseName() override;
    void let_ContactID(const std::string& vData) override;
    std::string get_ContactID() override;
    void let_resultID(const std::string& vData) override;
    std::string get_resultID() override;

    void set_LyrCardDeck(com::ComPtr<com::IDispatch>& vData) override;
    com::ComPtr<com::IDispatch> get_LyrCardDeck() override;
    void set_LyrOtherCards(com::ComPtr<com::IDispatch>& vData) override;
    com::ComPtr<com::IDispatch> get_LyrOtherCards() override;
    void set_LyrTenantCards(com::ComPtr<com::IDispatch>& vData) override;
    com::ComPtr<com::IDispatch> get_LyrTenantCards() override;
    void set_LyrTradesCards(com::ComPtr<com::IDispatch>& vData) override;
    com::ComPtr<com::IDispatch> get_LyrTradesCards() override;
    void set_LyrOwnerCards(com::ComPtr<com::IDispatch>& vData) override;
    com::ComPtr<com::IDispatch> get_LyrOwnerCards() override;

    void HideClientWizard() override {}
    void CloseClientWizard() override {}
    void EditClientWizard(std::string lcontactID) override;
};

}  // namespace tessadeck
