#include "report/export/CsvExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "report/export/TextEncoding.h"

#include <map>

namespace qir::exports {
namespace {

QString field(QString text, const QString& separator, bool noSysSymbols, bool forcedQuotes) {
    if (noSysSymbols) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar& ch : text) {
            if (ch.unicode() < 0x20)
                ch = QLatin1Char(' ');
        }
    }
    const bool quote = forcedQuotes || text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

CsvExportFilter::CsvExportFilter() {
    ExportSettings& s = settings();
    s.declare(QStringLiteral("Separator"), QStringLiteral(";"));
    s.declare(QStringLiteral("OEMCodepage"), false);
    s.declare(QStringLiteral("NoSysSymbols"), true);
    s.declare(QStringLiteral("ForcedQuotes"), false);
}

void CsvExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                            const QString& fileName) {
    const ExportSettings& s = settings();
    const QString separator = s.textValue(QStringLiteral("Separator"));
    if (separator.isEmpty() || separator.contains(QLatin1Char('"')) ||
        separator.contains(QLatin1Char('\n')) || separator.contains(QLatin1Char('\r')))
        throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"Separator\"").arg(separator));
    const bool oem = s.boolValue(QStringLiteral("OEMCodepage"));
    const bool noSysSymbols = s.boolValue(QStringLiteral("NoSysSymbols"));
    const bool forcedQuotes = s.boolValue(QStringLiteral("ForcedQuotes"));
    const EdgeSet columns = documentColumns(document, pages);

    // Fields are the grid columns in which some memo starts.
    std::map<int, int> fieldOf;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        for (const MatrixCell& cell : m.cells())
            fieldOf.emplace(cell.column, 0);
    }
    int index = 0;
    for (auto& [column, fieldIndex] : fieldOf)
        fieldIndex = index++;

    AtomicFile out(fileName);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        QString text;
        const auto& cells = m.cells();
        for (std::size_t i = 0; i < cells.size();) {
            QStringList record(index, field(QString(), separator, noSysSymbols, forcedQuotes));
            const int row = cells[i].row;
            for (; i < cells.size() && cells[i].row == row; ++i)
                record[fieldOf.at(cells[i].column)] =
                    field(cells[i].object.text, separator, noSysSymbols, forcedQuotes);
            text += record.join(separator) + QStringLiteral("\r\n");
        }
        out.write(encodeText(text, oem));
        pageWritten();
    }
    out.commit();
}

} // namespace qir::exports
