#pragma once

#include "resultexport/ResultTableWriter.h"

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace qir::exports {
class WorkbookWriter;
}

namespace qir::resultexport {

// One worksheet "Log": bold titles in the first row, then a row per entry;
// dates and times as the spreadsheet's own date and time values. Rows go
// into the file as they come (each cell holds its own text, so memory stays
// flat); log texts longer than a cell holds are cut there. The target is
// replaced only by finish(), whole.
class XlsxResultWriter : public ResultTableWriter {
public:
    // Rows a worksheet holds below its title row.
    static constexpr int kMaxRows = 1048575;

    // What writes the workbook onto the target's device: libxlsxwriter in
    // its constant-memory mode (texts in their cells, past 4 GiB with the
    // 64-bit ZIP extensions), unless another is given (the benchmark that
    // weighs our own writer against it).
    using WorkbookOpener = std::function<std::unique_ptr<exports::WorkbookWriter>(
        QIODevice& device, const QString& fileName)>;

    explicit XlsxResultWriter(const QString& fileName, const WorkbookOpener& open = {});
    ~XlsxResultWriter() override;

    void titles(const std::vector<QString>& titles) override;
    void row(const std::vector<rs::FieldValue>& cells) override;
    void finish() override;

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

} // namespace qir::resultexport
