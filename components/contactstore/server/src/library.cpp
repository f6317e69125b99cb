// The server's type library "Outlook": its classes, and the server exports. Only the
// application is creatable; the other objects are handed out by it and its descendants.

#include "application.hpp"
#include "com/server.hpp"
#include "contact_item_object.hpp"

namespace {

using namespace contactstore::server;

const com::TypeLibrary library{
    "Outlook",
    com::guid("{53BADA7E-D55C-4DC4-A691-3652802609C4}"),
    1,
    0,
    0x409,
    {com::classEntry<outlook::Application, ApplicationObject>(), com::handedOutClassEntry<outlook::NameSpace>(),
     com::handedOutClassEntry<outlook::MAPIFolder>(), com::handedOutClassEntry<outlook::Folders>(), com::handedOutClassEntry<outlook::Items>(),
     com::handedOutClassEntry<outlook::ContactItem>([] { return &contactItemTypeInfo(); })}};

}  // namespace

COM_SERVER_EXPORTS(library)
