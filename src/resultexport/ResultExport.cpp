#include "resultexport/ResultExport.h"

#include "core/AtomicFile.h"
#include "resultexport/ExportColumns.h"
#include "resultexport/LogTextReading.h"
#include "resultexport/XlsxResultWriter.h"
#include "resultset/ResultSet.h"

namespace qir::resultexport {
namespace {

// Every row in the presented order into `writer`; false when cancelled
// (the writer is then left unfinished).
bool writeRows(rs::ResultSet& set, ResultTableWriter& writer, const ExportProgress& progress) {
    const std::vector<int> columns = exportColumnIndexes(set);
    std::vector<QString> titles;
    for (const char* name : kExportColumns)
        titles.push_back(QString::fromLatin1(name));
    writer.titles(titles);
    LogTextReader texts(set, columns.back()); // LOG is the last export column
    const int total = set.recordCount();
    for (int recNo = 1; recNo <= total; ++recNo) {
        writer.row(rowCells(set, columns, recNo, texts));
        if (progress && !progress(recNo, total))
            return false;
    }
    writer.finish();
    return true;
}

} // namespace

bool exportResult(rs::ResultSet& set, ResultFileFormat format, const QString& fileName,
                  const ExportProgress& progress) {
    if (format == ResultFileFormat::Xlsx) {
        if (set.recordCount() > XlsxResultWriter::kMaxRows)
            throwCannotCreate(fileName,
                              QStringLiteral("The result has %1 rows; a worksheet holds at most %2")
                                  .arg(set.recordCount())
                                  .arg(XlsxResultWriter::kMaxRows));
        XlsxResultWriter writer(fileName);
        return writeRows(set, writer, progress);
    }
    AtomicFile file(fileName);
    const bool done =
        writeResultCsv(set,
                       format == ResultFileFormat::CsvUtf8WithBom ? CsvEncoding::Utf8WithBom
                                                                  : CsvEncoding::Windows1252,
                       file.device(), fileName, progress);
    if (done)
        file.commit();
    return done;
}

bool writeResultCsv(rs::ResultSet& set, CsvEncoding encoding, QIODevice& out, const QString& name,
                    const ExportProgress& progress) {
    CsvResultWriter writer(out, name, encoding);
    return writeRows(set, writer, progress);
}

} // namespace qir::resultexport
