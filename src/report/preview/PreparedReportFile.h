#pragma once

#include <QString>

class QIODevice;

// Prepared report files: the finished pages of a run, saved from the
// preview and opened again later, without the data they came from.
//
// UTF-8 XML (format described in README.md next to this file). Saving goes
// through app/AtomicFile.h, so a failed save keeps the previous file. Opening reads
// the whole file once to check it before the report's pages are replaced,
// so a refused file leaves the shown report as it was; errors name the line.
namespace qir::report {
class TbndPreviewPages;
}

namespace qir::preview {

inline constexpr const char* kPreparedReportSuffix = "qrp";

// Throws qir::FileWriteError: Cannot create file "<name>". <reason>
void savePreparedReport(const report::TbndPreviewPages& pages, const QString& fileName);
void writePreparedReport(const report::TbndPreviewPages& pages, QIODevice& device);

// Throws qir::Error ("Cannot open the prepared report <file>: line N: ...")
// for a missing, unreadable or malformed file; `pages` is then unchanged.
void loadPreparedReport(report::TbndPreviewPages& pages, const QString& fileName);
// The same over bytes in memory; `origin` names them in errors.
void readPreparedReport(report::TbndPreviewPages& pages, const QByteArray& bytes,
                        const QString& origin);

} // namespace qir::preview
