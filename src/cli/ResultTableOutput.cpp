/*
 * Writes a search result as CSV (to a file or to stdout) and/or as an xlsx workbook, according to
 * the command options. Each writer gets a progress callback when the progress line is enabled, and
 * the line is cleared at the end.
 */
#include "cli/ResultTableOutput.h"

#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "core/Error.h"
#include "resultexport/ResultExport.h"
#include "resultset/ResultSet.h"

#include <QFile>
#include <cstdio>

namespace qir::cli {
namespace {

exports::Progress progressOn(ProgressLine& progress, const QString& what) {
    if (!progress.enabled())
        return {};
    return [&progress, what](int done, int total) {
        // The line updates every 500 rows and on the last one. Example: with 1200 rows it shows at
        // rows 1, 501, 1001 and 1200. The callback always returns true and holds the ProgressLine
        // by reference, so that line must outlive the export.
        if (done % 500 == 1 || done == total)
            progress.show(QStringLiteral("%1: %2 of %3 rows").arg(what).arg(done).arg(total));
        return true;
    };
}

bool utf8Asked(const CommandOptions& options) {
    return options.csvEncoding == QLatin1String("utf-8");
}

} // namespace

bool resultGoesToStdout(const CommandOptions& options) {
    return options.csvFile == QLatin1String("-");
}

void writeResultTables(rs::ResultSet& set, const CommandOptions& options, ProgressLine& progress) {
    if (options.csvFile) {
        const QString& file = *options.csvFile;
        if (resultGoesToStdout(options)) {
            // Flushes earlier stdio output so that it reaches stdout before the CSV bytes written
            // through the QFile wrapper.
            std::fflush(stdout);
            QFile out;
            if (!out.open(stdout, QIODevice::WriteOnly))
                throw Error(QStringLiteral("Cannot write to standard output: ") +
                            out.errorString());
            // On stdout only "windows-1252" selects that encoding; any other value, or none, gives
            // UTF-8. For a file (below), only "utf-8" gives UTF-8 with a byte-order mark, and
            // everything else gives Windows-1252.
            const auto encoding = options.csvEncoding == QLatin1String("windows-1252")
                                      ? resultexport::CsvEncoding::Windows1252
                                      : resultexport::CsvEncoding::Utf8;
            resultexport::writeResultCsv(set, encoding, out, QStringLiteral("-"),
                                         progressOn(progress, QStringLiteral("writing the CSV")));
            out.flush();
        } else {
            resultexport::exportResult(
                set,
                utf8Asked(options) ? resultexport::ResultFileFormat::CsvUtf8WithBom
                                   : resultexport::ResultFileFormat::CsvWindows1252,
                file, progressOn(progress, QStringLiteral("writing ") + file));
        }
    }
    // Checked independently of the CSV branch, so this function would write both if both were set.
    if (options.xlsxFile)
        resultexport::exportResult(
            set, resultexport::ResultFileFormat::Xlsx, *options.xlsxFile,
            progressOn(progress, QStringLiteral("writing ") + *options.xlsxFile));
    progress.clear();
}

} // namespace qir::cli
