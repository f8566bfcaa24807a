/*
 * Builds the mark that follows one column title from the set's list of sort fields.
 */
#include "ui/grid/SortMarks.h"

#include "resultset/ResultSet.h"

namespace qir::ui {

QString sortMark(const rs::ResultSet* set, const QString& fieldName) {
    if (!set || rs::isPlainOrder(set->sortFields()))
        return {};
    const rs::SortFields& fields = set->sortFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Names match case-insensitively, and the number is the field's 1-based position among the
        // sort keys.
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return QStringLiteral(" %1%2")
                .arg(fields[i].descending ? QChar(0x25BC) : QChar(0x25B2))
                .arg(i + 1);
    }
    return {};
}

} // namespace qir::ui
