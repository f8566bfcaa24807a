/*
 * Writes the export as a one-sheet workbook through an AtomicFile. The constructor sets up the
 * bold, date and time styles and the column widths. titles takes row 0, each row call takes the
 * next row, and finish closes the workbook and commits the file. Dates become serial day numbers
 * with the date style, times become fractions of a day with the time style, texts are decoded from
 * Windows-1252, and null cells stay empty.
 */
#include "resultexport/XlsxResultWriter.h"

#include "core/AtomicFile.h"
#include "core/Windows1252.h"
#include "formats/LibxlsxWorkbook.h"
#include "formats/XlsxWorkbook.h"

#include <QDate>

namespace qir::resultexport {
namespace {

using exports::XlsxWorkbook;

// Days since the spreadsheet's day 0, which counts a 29 February 1900 that
// never was: days before March 1900 are one less.
std::optional<double> serialDay(const QDate& date) {
    static const QDate kDayZero(1899, 12, 30);
    static const QDate kFirstDay(1900, 1, 1);
    static const QDate kAfterMissingDay(1900, 3, 1);
    if (!date.isValid() || date < kFirstDay)
        return std::nullopt;
    // For example, 1 January 1900 is 2 days from day 0 and is written as 1, while 1 March 1900 is
    // 61 and stays unchanged.
    const qint64 days = kDayZero.daysTo(date);
    return double(date < kAfterMissingDay ? days - 1 : days);
}

} // namespace

// out is declared before workbook, so the file exists before the workbook takes its device and is
// destroyed after the workbook. bold, date and time hold the style ids the workbook returned.
struct XlsxResultWriter::Book {
    QString fileName;
    AtomicFile out;
    std::unique_ptr<exports::WorkbookWriter> workbook;
    int bold = 0;
    int date = 0;
    int time = 0;
    int nextRow = 0;

    // Without an opener, a constant-memory workbook with one sheet named "Log" is made.
    Book(const QString& name, const WorkbookOpener& open)
        : fileName(name), out(name),
          workbook(open ? open(out.device(), name)
                        : std::make_unique<exports::LibxlsxWorkbook>(
                              out.device(), name, QStringLiteral("Log"),
                              exports::LibxlsxWorkbook::Memory::Constant)) {}
};

XlsxResultWriter::XlsxResultWriter(const QString& fileName, const WorkbookOpener& open)
    : book_(std::make_unique<Book>(fileName, open)) {
    exports::WorkbookWriter& workbook = *book_->workbook;
    exports::XlsxStyle bold;
    bold.font = exports::XlsxFont{QStringLiteral("Calibri"), 11, true};
    book_->bold = workbook.addStyle(bold);
    exports::XlsxStyle date;
    date.numberFormat = QStringLiteral("dd/mm/yyyy");
    book_->date = workbook.addStyle(date);
    exports::XlsxStyle time;
    time.numberFormat = QStringLiteral("hh:mm:ss");
    book_->time = workbook.addStyle(time);
    // DATA, HORA, USUARIO, ACAO, TABELA, MODULO, LOG
    const double widths[] = {11, 9, 16, 10, 24, 20, 80};
    // Seven widths, one for each export column in order.
    for (int c = 0; c < 7; ++c)
        workbook.setColumnWidthCharacters(c, widths[c]);
}

XlsxResultWriter::~XlsxResultWriter() = default;

void XlsxResultWriter::titles(const std::vector<QString>& titles) {
    // Titles take row 0 in bold.
    book_->workbook->startRow(book_->nextRow++);
    for (std::size_t c = 0; c < titles.size(); ++c)
        book_->workbook->text(int(c), titles[c], book_->bold);
}

void XlsxResultWriter::row(const std::vector<rs::FieldValue>& cells) {
    // Titles hold row 0, so data rows run from 1 to kMaxRows.
    if (book_->nextRow > kMaxRows)
        throwCannotCreate(
            book_->fileName,
            QStringLiteral("A worksheet holds at most %1 rows below its titles").arg(kMaxRows));
    exports::WorkbookWriter& workbook = *book_->workbook;
    workbook.startRow(book_->nextRow++);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const int column = int(c);
        const rs::FieldValue& v = cells[c];
        if (const auto* day = std::get_if<rs::DayNumber>(&v)) {
            const QDate d = rs::dateFromDayNumber(*day);
            // Invalid dates and those before 1900 are written as text in the grid's form.
            if (const std::optional<double> serial = serialDay(d))
                workbook.number(column, *serial, book_->date);
            else
                workbook.text(column, d.toString(QStringLiteral("dd/MM/yyyy")), 0);
        } else if (const auto* t = std::get_if<rs::TimeOfDay>(&v)) {
            // Milliseconds are dropped: 45296500 ms is written as 45296 / 86400, which shows
            // 12:34:56.
            const qint64 seconds = t->ms / 1000;
            workbook.number(column, double(seconds) / 86400.0, book_->time);
        } else if (const auto* text = std::get_if<QByteArray>(&v)) {
            workbook.text(column, cp1252::toUnicode(*text), 0);
        } else if (const auto* number = std::get_if<double>(&v)) {
            workbook.number(column, *number, 0);
        }
    }
}

// The workbook must be complete before the file is put in place.
void XlsxResultWriter::finish() {
    book_->workbook->finish();
    book_->out.commit();
}

} // namespace qir::resultexport
