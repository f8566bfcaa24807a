#pragma once

#include "resultexport/ResultTableWriter.h"

#include <memory>

namespace qir::resultexport {

// One worksheet "Log": bold titles in the first row, then a row per entry;
// dates and times as the spreadsheet's own date and time values. Written in
// libxlsxwriter's constant-memory mode (one row held at a time) to a scratch
// file that finish() copies into place, so the target is whole or untouched.
class XlsxResultWriter : public ResultTableWriter {
public:
    // Rows a worksheet holds below its title row.
    static constexpr int kMaxRows = 1048575;
    // Characters a cell holds; longer log texts are cut there.
    static constexpr int kMaxCellChars = 32767;

    explicit XlsxResultWriter(const QString& fileName);
    ~XlsxResultWriter() override;

    void titles(const std::vector<QString>& titles) override;
    void row(const std::vector<rs::FieldValue>& cells) override;
    void finish() override;

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

} // namespace qir::resultexport
