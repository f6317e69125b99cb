// A server built only for the tests: it exercises every parameter form the runtime carries.

#include "com/server.hpp"
#include "echo_interface.hpp"

namespace {

// Keeps the only state, name_ and partner_; every other member works from its arguments alone.
class EchoImpl final : public com::Object<EchoImpl, _clsEcho> {
public:
    std::string get_Name() override { return name_; }
    void let_Name(const std::string& v) override { name_ = v; }
    int32_t Sum(int32_t a, int32_t b) override { return a + b; }
    bool Fail(int32_t number) override {
        // The lambda never returns normally, so the bool comes from vb::trapped, which also gets
        // the text " (clsEcho.Fail)".
        return vb::trapped(" (clsEcho.Fail)", [&]() -> bool { vb::RaiseError(number, "EchoInner", "it failed"); });
    }
    // Doubles in place: "ab" becomes "abab" for the caller.
    void Twice(std::string& text) override { text += text; }
    // Returns true and leaves the argument untouched when it is missing; otherwise it writes
    // "touched".
    bool Touch(vb::Variant& v) override {
        const bool missing = v.isMissing();
        if (!missing) v = std::string("touched");
        return missing;
    }
    vb::Variant get_Item(int32_t i) override {
        // Only 1 to 3 are valid: 2 gives 20, while 0 or 4 raises SubscriptOutOfRange.
        if (i < 1 || i > 3) vb::raise(vb::err::SubscriptOutOfRange);
        return i * 10;
    }
    com::ComPtr<com::IEnumVariant> get_NewEnum() override {
        return com::make<com::SnapshotEnum>(std::vector<vb::Variant>{10, 20, 30});
    }
    // Copies the name but not the partner.
    com::ComPtr<_clsEcho> Clone() override {
        auto c = com::make<EchoImpl>();
        c->name_ = name_;
        return c->self();
    }
    com::ComPtr<_clsEcho> get_Partner() override { return partner_; }
    void set_Partner(const com::ComPtr<_clsEcho>& p) override { partner_ = p; }

private:
    std::string name_;
    com::ComPtr<_clsEcho> partner_;
};

// Lists one class, clsEcho, built by EchoImpl; COM_SERVER_EXPORTS publishes this library.
const com::TypeLibrary library{"Tessatest", com::guid("{6A0B2C4E-3333-4E0B-9C3A-0123456789AB}"), 1, 0, 0x409,
                               {com::classEntry<clsEcho, EchoImpl>()}};

}  // namespace

COM_SERVER_EXPORTS(library)
