#include "controls/property_bag.hpp"

#include <algorithm>
#include <string>

#include "vb/ascii.hpp"

namespace controls {

namespace {

// Property names are the controls' own (ASCII), so they compare as every such name of the runtime does.
auto sameName(const QString& name) {
    return [wanted = name.toStdString()](const PropertyBag::Entry& entry) {
        return vb::ascii::equalsIgnoringCase(entry.first.toStdString(), wanted);
    };
}

}  // namespace

void PropertyBag::WriteProperty(const QString& name, const QVariant& value) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), sameName(name));
    if (found != entries_.end()) {
        found->second = value;
    } else {
        entries_.emplace_back(name, value);
    }
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), sameName(name));
    return found != entries_.end() ? found->second : defaultValue;
}

}  // namespace controls
