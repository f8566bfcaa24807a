#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace qir::exports {

// A filter's settings by name, in the order the filter declares them. Names
// match without regard to letter case; a value keeps the type of its
// default (bool, int, QString, QStringList).
class ExportSettings {
public:
    using Entry = std::pair<QString, QVariant>;

    void declare(const QString& name, const QVariant& defaultValue);

    bool contains(const QString& name) const;
    QVariant value(const QString& name) const; // throws qir::Error for an unknown name
    bool boolValue(const QString& name) const { return value(name).toBool(); }
    int intValue(const QString& name) const { return value(name).toInt(); }
    QString textValue(const QString& name) const { return value(name).toString(); }
    QStringList listValue(const QString& name) const { return value(name).toStringList(); }

    // Throws qir::Error for an unknown name or a value of another kind.
    void set(const QString& name, const QVariant& value);
    // Reads the value from text as a command line gives it: "true"/"false"
    // (or 1/0) for switches, digits for numbers, a comma-separated list for
    // sets of flags.
    void setFromText(const QString& name, const QString& text);

    const std::vector<Entry>& entries() const { return entries_; }

private:
    Entry& entry(const QString& name);
    const Entry* find(const QString& name) const;

    std::vector<Entry> entries_;
};

} // namespace qir::exports
