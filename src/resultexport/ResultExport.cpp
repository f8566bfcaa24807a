/*
 * Drives an export. writeResult feeds the titles to any ResultTableWriter, then each row in
 * record-number order. exportResult chooses the XLSX or CSV writer for a file. The CSV file is
 * committed here, only after a complete run, while the XLSX writer commits its own file in finish.
 */
#include "resultexport/ResultExport.h"

#include "core/AtomicFile.h"
#include "resultexport/ExportColumns.h"
#include "resultexport/LogTextReading.h"
#include "resultexport/XlsxResultWriter.h"
#include "resultset/ResultSet.h"

namespace qir::resultexport {

bool writeResult(rs::ResultSet& set, ResultTableWriter& writer, const exports::Progress& progress) {
    const std::vector<int> columns = exportColumnIndexes(set);
    std::vector<QString> titles;
    for (const char* name : kExportColumns)
        titles.push_back(QString::fromLatin1(name));
    writer.titles(titles);
    // One reader serves every row, so log texts are fetched in ascending blocks.
    LogTextReader texts(set, columns.back()); // LOG is the last export column
    const int total = set.recordCount();
    for (int recNo = 1; recNo <= total; ++recNo) {
        writer.row(rowCells(set, columns, recNo, texts));
        // Cancelling returns before finish, so nothing is committed.
        if (progress && !progress(recNo, total))
            return false;
    }
    writer.finish();
    return true;
}

bool exportResult(rs::ResultSet& set, ResultFileFormat format, const QString& fileName,
                  const exports::Progress& progress) {
    if (format == ResultFileFormat::Xlsx) {
        // A result with too many rows fails before any file is opened.
        if (set.recordCount() > XlsxResultWriter::kMaxRows)
            throwCannotCreate(fileName,
                              QStringLiteral("The result has %1 rows; a worksheet holds at most %2")
                                  .arg(set.recordCount())
                                  .arg(XlsxResultWriter::kMaxRows));
        XlsxResultWriter writer(fileName);
        return writeResult(set, writer, progress);
    }
    AtomicFile file(fileName);
    const bool done =
        writeResultCsv(set,
                       format == ResultFileFormat::CsvUtf8WithBom ? CsvEncoding::Utf8WithBom
                                                                  : CsvEncoding::Windows1252,
                       file.device(), fileName, progress);
    // Commits only when the run was neither cancelled nor failed.
    if (done)
        file.commit();
    return done;
}

bool writeResultCsv(rs::ResultSet& set, CsvEncoding encoding, QIODevice& out, const QString& name,
                    const exports::Progress& progress) {
    CsvResultWriter writer(out, name, encoding);
    return writeResult(set, writer, progress);
}

} // namespace qir::resultexport
