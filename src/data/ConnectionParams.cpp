/*
 * Keeps settings as an ordered vector of name/value pairs, searched linearly with a
 * case-insensitive name comparison. setValue is the only writer here, so a name appears at most
 * once whatever its case.
 */
#include "data/ConnectionParams.h"

#include <algorithm>

namespace qir {

// Each pair goes through setValue. A name repeated in the list keeps its first position and takes
// its last value.
ConnectionParams::ConnectionParams(std::initializer_list<std::pair<QString, QString>> entries) {
    for (const auto& [name, value] : entries)
        setValue(name, value);
}

QString ConnectionParams::value(const QString& name) const {
    for (const auto& [n, v] : entries_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool ConnectionParams::contains(const QString& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void ConnectionParams::setValue(const QString& name, const QString& value) {
    for (auto& [n, v] : entries_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

} // namespace qir
