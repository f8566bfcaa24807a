#include "resultexport/RowClipboardText.h"

#include "resultexport/ExportColumns.h"
#include "resultset/ResultSet.h"

#include <QStringList>

namespace qir::resultexport {
namespace {

QString field(QString text) {
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString currentRowClipboardText(rs::ResultSet& set) {
    if (set.recNo() == 0)
        return {};
    QStringList fields;
    for (const int column : exportColumnIndexes(set))
        fields << field(cellText(set.fieldValue(column)));
    return fields.join(QLatin1Char('\t'));
}

} // namespace qir::resultexport
