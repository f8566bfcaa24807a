/*
 * Keeps settings as an ordered list of name and value pairs, searched one by one without regard to
 * case. The type of each declared default decides which values set() accepts and how setFromText()
 * parses text. A lookup of an unknown name throws through unknown(); a rejected value throws
 * through invalid().
 */
#include "report/export/ExportSettings.h"

#include "core/Error.h"

namespace qir::exports {
namespace {

[[noreturn]] void unknown(const QString& name) {
    throw Error(QStringLiteral("Unknown export setting \"%1\"").arg(name));
}

[[noreturn]] void invalid(const QString& name, const QString& text) {
    throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"%2\"").arg(text, name));
}

} // namespace

void ExportSettings::declare(const QString& name, const QVariant& defaultValue) {
    // Declaring a name again in any case replaces only the default, keeping the first spelling and
    // position.
    if (const Entry* e = find(name))
        const_cast<Entry*>(e)->second = defaultValue;
    else
        entries_.emplace_back(name, defaultValue);
}

const ExportSettings::Entry* ExportSettings::find(const QString& name) const {
    for (const Entry& e : entries_) {
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

ExportSettings::Entry& ExportSettings::entry(const QString& name) {
    const Entry* e = find(name);
    if (!e)
        unknown(name);
    return const_cast<Entry&>(*e);
}

bool ExportSettings::contains(const QString& name) const {
    return find(name) != nullptr;
}

QVariant ExportSettings::value(const QString& name) const {
    const Entry* e = find(name);
    if (!e)
        unknown(name);
    return e->second;
}

void ExportSettings::set(const QString& name, const QVariant& value) {
    Entry& e = entry(name);
    const QMetaType type = e.second.metaType();
    // Only an exact type match is taken: for example, set("DataOnly", 1) throws, as an int is not
    // a bool.
    if (value.metaType() == type) {
        e.second = value;
        return;
    }
    // One string given for a list is split as command-line text, so "a, b" becomes {"a", "b"}.
    if (type == QMetaType::fromType<QStringList>() &&
        value.metaType() == QMetaType::fromType<QString>()) {
        setFromText(name, value.toString());
        return;
    }
    invalid(e.first, value.toString());
}

void ExportSettings::setFromText(const QString& name, const QString& text) {
    Entry& e = entry(name);
    // Trimmed for matching only; errors report the untrimmed text, and string settings store it.
    const QString t = text.trimmed();
    const QMetaType type = e.second.metaType();
    if (type == QMetaType::fromType<bool>()) {
        // Accepts "true" or "false" in any case and exactly "1" or "0"; "yes" throws.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            e.second = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                 t == QLatin1String("0"))
            e.second = false;
        else
            invalid(e.first, text);
    } else if (type == QMetaType::fromType<int>()) {
        bool ok = false;
        // Empty or non-integer text fails, so "12" is taken and "1.5" throws.
        const int v = t.toInt(&ok);
        if (!ok)
            invalid(e.first, text);
        e.second = v;
    } else if (type == QMetaType::fromType<QStringList>()) {
        QStringList items;
        // Empty parts are skipped before trimming, so "a, ,b" gives {"a", "", "b"}.
        for (const QString& item : t.split(QLatin1Char(','), Qt::SkipEmptyParts))
            items << item.trimmed();
        e.second = items;
    } else {
        // Every other type, QString included, takes the raw text.
        e.second = text;
    }
}

} // namespace qir::exports
