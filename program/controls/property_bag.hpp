#pragma once
// The saved properties of a control, as a page keeps them: named values in the order written. Names
// compare without regard to letter case; writing a name again replaces its value where it stands.

#include <utility>
#include <vector>

#include <QString>
#include <QVariant>

namespace controls {

class PropertyBag {
public:
    using Entry = std::pair<QString, QVariant>;

    void WriteProperty(const QString& name, const QVariant& value);

    // The stored value, or `defaultValue` when the name is not held.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;

    // Every value, in writing order.
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace controls
