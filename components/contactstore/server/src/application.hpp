#pragma once
// The one creatable class, "Outlook.Application", and the namespace it opens.

#include "com/object.hpp"
#include "outlook/object_model.hpp"

namespace contactstore::server {

class ApplicationObject final : public com::Object<ApplicationObject, outlook::_Application> {
public:
    // "MAPI" (letter case ignored) is the only namespace; another name raises err::BadArgument.
    com::ComPtr<outlook::_NameSpace> GetNamespace(const std::string& type) override;
};

}  // namespace contactstore::server
