/*
 * Writes CSV records into a byte buffer, which goes to the device once it reaches 1 MiB and again
 * in finish. Each record joins its quoted fields with ";", ends with CR LF and is encoded as
 * Windows-1252 or UTF-8. Titles and rows take the same path; rows are first turned to text by
 * cellText.
 */
#include "resultexport/CsvResultWriter.h"

#include "core/AtomicFile.h"
#include "core/Windows1252.h"
#include "formats/CsvField.h"
#include "resultexport/ExportColumns.h"

#include <QIODevice>

namespace qir::resultexport {
namespace {

constexpr qsizetype kFlushBytes = 1 << 20;

QString field(QString text) {
    return exports::csvField(std::move(text), u";");
}

} // namespace

CsvResultWriter::CsvResultWriter(QIODevice& out, QString nameForErrors, CsvEncoding encoding)
    : out_(out), name_(std::move(nameForErrors)), encoding_(encoding) {
    // The mark goes into the buffer rather than the device, so the first flush writes it as the
    // file's first bytes.
    if (encoding_ == CsvEncoding::Utf8WithBom)
        buffer_.append("\xEF\xBB\xBF");
}

void CsvResultWriter::titles(const std::vector<QString>& titles) {
    record(titles);
}

void CsvResultWriter::row(const std::vector<rs::FieldValue>& cells) {
    std::vector<QString> texts;
    texts.reserve(cells.size());
    for (const rs::FieldValue& v : cells)
        texts.push_back(cellText(v));
    record(texts);
}

void CsvResultWriter::record(const std::vector<QString>& fields) {
    QString line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += QLatin1Char(';');
        line += field(fields[i]);
    }
    line += QLatin1String("\r\n");
    buffer_ += encoding_ == CsvEncoding::Windows1252 ? cp1252::fromUnicode(line) : line.toUtf8();
    if (buffer_.size() >= kFlushBytes)
        flush();
}

void CsvResultWriter::flush() {
    // A short write throws with the device's error message, and the buffer is left uncleared.
    if (out_.write(buffer_) != buffer_.size())
        throwCannotCreate(name_, out_.errorString());
    buffer_.clear();
}

void CsvResultWriter::finish() {
    flush();
}

} // namespace qir::resultexport
