// The server's type library "Outlook": its classes, and the server exports.

#include "application.hpp"
#include "com/server.hpp"
#include "contact_item_object.hpp"

namespace {

using namespace contactstore::server;

// Classes that are only handed out by other objects: described and listed like the rest,
// but creating one by class id raises 429, as for any class that is not creatable.
template <class Class>
com::ClassEntry handedOutOnly(const com::InterfaceInfo* (*describe)()) {
    return com::ClassEntry{Class::className, Class::clsid, Class::typeFlags, describe,
                           []() -> com::ComPtr<com::IDispatch> { vb::raise(vb::err::CantCreateObject); }};
}

template <class Class>
com::ClassEntry handedOutOnly() {
    return handedOutOnly<Class>([] { return &Class::Interface::typeInfo(); });
}

const com::TypeLibrary library{
    "Outlook",
    com::guid("{53BADA7E-D55C-4DC4-A691-3652802609C4}"),
    1,
    0,
    0x409,
    {com::classEntry<outlook::Application, ApplicationObject>(), handedOutOnly<outlook::NameSpace>(),
     handedOutOnly<outlook::MAPIFolder>(), handedOutOnly<outlook::Folders>(), handedOutOnly<outlook::Items>(),
     handedOutOnly<outlook::ContactItem>([] { return &contactItemTypeInfo(); })}};

}  // namespace

COM_SERVER_EXPORTS(library)
