/*
 * Exports the chosen pages as CSV in two passes over the document-wide column grid. The first pass
 * builds each page's matrix and spools its cells as a count followed by (row, grid column,
 * finished field) entries, while noting every grid column in which some cell starts. Those
 * columns, numbered left to right, become the CSV fields. The second pass reads each page back,
 * joins the cells of each grid row into one record with empty fields elsewhere, and appends the
 * encoded text page by page to the output, which is committed only after the last page.
 */
#include "report/export/CsvExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "formats/CsvField.h"
#include "formats/SpoolBuffer.h"
#include "formats/TextEncoding.h"

#include <QDataStream>
#include <map>

namespace qir::exports {
namespace {

QString field(QString text, const QString& separator, bool noSysSymbols, bool forcedQuotes) {
    if (noSysSymbols) {
        // CRLF is replaced before the per-character pass, so a Windows line break becomes one
        // space rather than two. Every remaining control character below 0x20, including a lone
        // CR, LF or tab, then becomes a space.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar& ch : text) {
            if (ch.unicode() < 0x20)
                ch = QLatin1Char(' ');
        }
    }
    return csvField(std::move(text), separator, forcedQuotes);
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
    // The separator is rejected when it is empty, because the fields would run together, or when
    // it contains a quote or a line break, which would clash with field quoting and record ends.
    if (separator.isEmpty() || separator.contains(QLatin1Char('"')) ||
        separator.contains(QLatin1Char('\n')) || separator.contains(QLatin1Char('\r')))
        throw Error(
            QStringLiteral("Invalid value \"%1\" for export setting \"Separator\"").arg(separator));
    const bool oem = s.boolValue(QStringLiteral("OEMCodepage"));
    const bool noSysSymbols = s.boolValue(QStringLiteral("NoSysSymbols"));
    const bool forcedQuotes = s.boolValue(QStringLiteral("ForcedQuotes"));
    const EdgeSet columns = documentColumns(document, pages);

    // Fields are the grid columns in which some memo starts, known after
    // every page: the pages' cells wait in a spool, as (row, grid column,
    // field) in the grid's order, rather than being built a third time.
    SpoolBuffer spool(s.boolValue(QStringLiteral("UseFileCache")), fileName);
    // The map is keyed by grid column, so iterating it gives the fields in left-to-right order.
    // emplace leaves an existing entry untouched.
    std::map<int, int> fieldOf;
    QByteArray spooled;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        // resize(0) keeps the buffer's capacity for the next page, and each new QDataStream writes
        // it from the start.
        spooled.resize(0);
        QDataStream cells(&spooled, QIODevice::WriteOnly);
        cells << qint32(m.cells().size());
        for (const MatrixCell& cell : m.cells()) {
            fieldOf.emplace(cell.column, 0);
            cells << qint32(cell.row) << qint32(cell.column)
                  << field(cell.object.text, separator, noSysSymbols, forcedQuotes);
        }
        writeWhole(spool.device(), spooled, fileName);
    }
    spool.rewind();
    int index = 0;
    // With cells starting in grid columns 0, 3 and 7, these columns become fields 0, 1 and 2, and
    // index ends as the field count.
    for (auto& [column, fieldIndex] : fieldOf)
        fieldIndex = index++;

    struct SpooledCell {
        qint32 row = 0;
        qint32 column = 0;
        QString field;
    };
    QDataStream cells(&spool.device());
    std::vector<SpooledCell> page;
    // The empty field goes through the same quoting as the others, so ForcedQuotes applies to
    // blank fields too.
    const QString emptyField = field(QString(), separator, noSysSymbols, forcedQuotes);
    AtomicFile out(fileName);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        qint32 count = 0;
        cells >> count;
        // A negative count is read as zero. The status check after the reads catches a spool that
        // was cut short.
        page.resize(std::size_t(std::max(count, 0)));
        for (SpooledCell& cell : page)
            cells >> cell.row >> cell.column >> cell.field;
        if (cells.status() != QDataStream::Ok)
            throwCannotCreate(fileName, spool.device().errorString());
        QString text;
        // The cells arrive sorted by row, then column, so each run of equal rows forms one record.
        // A grid row where no cell starts produces no record at all.
        for (std::size_t i = 0; i < page.size();) {
            QStringList record(index, emptyField);
            const qint32 row = page[i].row;
            for (; i < page.size() && page[i].row == row; ++i)
                record[fieldOf.at(page[i].column)] = page[i].field;
            text += record.join(separator) + QStringLiteral("\r\n");
        }
        // Each page is encoded and written as soon as it is read, so the whole text is never held
        // in memory at once.
        out.write(encodeText(text, oem));
        pageWritten();
    }
    out.commit();
}

} // namespace qir::exports
