#pragma once

#include "resultexport/ResultTableWriter.h"

#include <QByteArray>

class QIODevice;

namespace qir::resultexport {

// Utf8 has no byte-order mark: for a stream read by a terminal or a pipe.
enum class CsvEncoding { Windows1252, Utf8WithBom, Utf8 };

// CSV as the log report's CSV export writes it: ";" between fields, CR LF
// after each record, a field quoted (with doubled quotes inside) when it holds
// ";", a quote or a line break. Log texts keep their line breaks inside the
// quotes. Characters Windows-1252 lacks become "?" in that encoding.
//
// Writes through a bounded buffer to `out`; `nameForErrors` is the file named
// in "Cannot create file" when a write fails. Committing a file is the
// caller's.
class CsvResultWriter : public ResultTableWriter {
public:
    CsvResultWriter(QIODevice& out, QString nameForErrors, CsvEncoding encoding);

    void titles(const std::vector<QString>& titles) override;
    void row(const std::vector<rs::FieldValue>& cells) override;
    void finish() override;

private:
    void record(const std::vector<QString>& fields);
    void flush();

    QIODevice& out_;
    QString name_;
    CsvEncoding encoding_;
    QByteArray buffer_;
};

} // namespace qir::resultexport
