/*
 * Builds one tab-separated line from the current row's export columns, quoting fields as the CSV
 * export does but with a tab delimiter.
 */
#include "resultexport/RowClipboardText.h"

#include "formats/CsvField.h"
#include "resultexport/ExportColumns.h"
#include "resultset/ResultSet.h"

#include <QStringList>

namespace qir::resultexport {
namespace {

QString field(QString text) {
    return exports::csvField(std::move(text), u"\t");
}

} // namespace

QString currentRowClipboardText(rs::ResultSet& set) {
    // Record number 0 means there is no current row.
    if (set.recNo() == 0)
        return {};
    QStringList fields;
    for (const int column : exportColumnIndexes(set))
        fields << field(cellText(set.fieldValue(column)));
    return fields.join(QLatin1Char('\t'));
}

} // namespace qir::resultexport
