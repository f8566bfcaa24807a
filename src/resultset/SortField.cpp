/*
 * Converts a sort order between its comma-separated text and a list of keys, and derives a new
 * list from an old one for a title click. The functions share no state, and every name comparison
 * ignores letter case.
 */
#include "resultset/SortField.h"

#include "core/Error.h"

#include <QStringList>

namespace qir::rs {

SortFields parseSortFields(const QString& text) {
    SortFields fields;
    for (const QString& part : text.split(QLatin1Char(','))) {
        QString name = part.trimmed();
        SortField field;
        if (name.startsWith(QLatin1Char('-'))) {
            field.descending = true;
            // Trimming again after the minus lets " - DATA " read as DATA, descending.
            name = name.mid(1).trimmed();
        }
        // This also catches a lone "-", and an empty order text, which splits into one empty part.
        if (name.isEmpty())
            throw Error(QStringLiteral("Empty field name in sort order '%1'").arg(text));
        for (const SortField& earlier : fields) {
            if (earlier.name.compare(name, Qt::CaseInsensitive) == 0)
                throw Error(QStringLiteral("Field '%1' named twice in sort order").arg(name));
        }
        field.name = name;
        fields.push_back(field);
    }
    return fields;
}

// The list is taken by value and returned edited. For example, [DATA] toggled with "hora" gives
// [DATA, hora ascending], and toggled again gives [DATA, hora descending].
SortFields withKeyToggled(SortFields fields, const QString& name) {
    for (SortField& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            f.descending = !f.descending;
            return fields;
        }
    }
    fields.push_back(SortField{name, false});
    return fields;
}

bool isPlainOrder(const SortFields& fields) {
    return fields.empty() || (fields.size() == 1 && !fields.front().descending);
}

QString sortFieldsText(const SortFields& fields) {
    QStringList parts;
    for (const SortField& f : fields)
        parts << (f.descending ? QStringLiteral("-") : QString()) + f.name;
    return parts.join(QLatin1Char(','));
}

} // namespace qir::rs
