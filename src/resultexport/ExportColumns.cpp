/*
 * Maps the seven export columns to the set's column numbers. It reads a row's values with the log
 * column going through a LogTextReader, and turns each value variant into text by the type it
 * holds.
 */
#include "resultexport/ExportColumns.h"

#include "core/Windows1252.h"
#include "resultexport/LogTextReading.h"
#include "resultset/ResultSet.h"

#include <QTime>

namespace qir::resultexport {
namespace {

struct CellVisitor {
    QString operator()(std::monostate) const { return {}; }
    // Numbers use "." and up to 15 significant digits, whatever the region.
    QString operator()(double v) const { return QString::number(v, 'g', 15); }
    QString operator()(rs::DayNumber day) const {
        return rs::dateFromDayNumber(day).toString(QStringLiteral("dd/MM/yyyy"));
    }
    QString operator()(rs::TimeOfDay time) const {
        // Milliseconds are truncated to whole seconds: 3725999 ms prints "01:02:05".
        const int seconds = static_cast<int>(time.ms / 1000);
        return QTime(seconds / 3600, seconds / 60 % 60, seconds % 60)
            .toString(QStringLiteral("hh:mm:ss"));
    }
    QString operator()(const QByteArray& text) const { return cp1252::toUnicode(text); }
};

} // namespace

std::vector<int> exportColumnIndexes(const rs::ResultSet& set) {
    std::vector<int> columns;
    for (const char* name : kExportColumns)
        columns.push_back(set.fieldByName(QString::fromLatin1(name)));
    return columns;
}

QString cellText(const rs::FieldValue& value) {
    return std::visit(CellVisitor{}, value);
}

std::vector<rs::FieldValue> rowCells(rs::ResultSet& set, const std::vector<int>& columns, int recNo,
                                     LogTextReader& texts) {
    std::vector<rs::FieldValue> cells;
    cells.reserve(columns.size());
    for (const int column : columns) {
        // Blob columns are read through the reader in blocks; the others come from the set
        // directly.
        const bool blob = set.fields().at(static_cast<std::size_t>(column)).isBlob();
        cells.push_back(blob ? texts.text(recNo) : set.value(recNo, column));
    }
    return cells;
}

} // namespace qir::resultexport
