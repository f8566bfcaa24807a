#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace qir {

// A connection's or component's settings: an ordered name=value list whose
// names match without regard to letter case. Setting a name that is there
// replaces its value in place; a new name goes to the end.
class ConnectionParams {
public:
    ConnectionParams() = default;
    ConnectionParams(std::initializer_list<std::pair<QString, QString>> entries);

    QString value(const QString& name) const; // empty when absent
    bool contains(const QString& name) const;
    void setValue(const QString& name, const QString& value);
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

private:
    std::vector<std::pair<QString, QString>> entries_;
};

} // namespace qir
