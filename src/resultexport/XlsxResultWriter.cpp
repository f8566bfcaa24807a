#include "resultexport/XlsxResultWriter.h"

#include "core/AtomicFile.h"
#include "core/Windows1252.h"
#include "report/export/AtomicOutput.h"

#include <QDate>
#include <QDir>
#include <xlsxwriter.h>

namespace qir::resultexport {

struct XlsxResultWriter::Book {
    QString fileName;
    exports::ScratchFile scratch;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
    lxw_row_t nextRow = 0;

    explicit Book(const QString& name) : fileName(name), scratch(name) {}
    ~Book() {
        if (workbook)
            workbook_close(workbook); // an unfinished book: the scratch file goes with it
    }

    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            throwCannotCreate(fileName, QString::fromUtf8(lxw_strerror(error)));
    }
};

XlsxResultWriter::XlsxResultWriter(const QString& fileName)
    : book_(std::make_unique<Book>(fileName)) {
    const QByteArray path = book_->scratch.path().toLocal8Bit();
    const QByteArray tempDir = QDir::tempPath().toLocal8Bit();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    book_->workbook = workbook_new_opt(path.constData(), &options);
    if (!book_->workbook)
        throwCannotCreate(fileName, QStringLiteral("The workbook could not be started"));
    book_->sheet = workbook_add_worksheet(book_->workbook, "Log");
    if (!book_->sheet)
        throwCannotCreate(fileName, QStringLiteral("The worksheet could not be added"));
    book_->bold = workbook_add_format(book_->workbook);
    format_set_bold(book_->bold);
    book_->date = workbook_add_format(book_->workbook);
    format_set_num_format(book_->date, "dd/mm/yyyy");
    book_->time = workbook_add_format(book_->workbook);
    format_set_num_format(book_->time, "hh:mm:ss");
    // DATA, HORA, USUARIO, ACAO, TABELA, MODULO, LOG
    const double widths[] = {11, 9, 16, 10, 24, 20, 80};
    for (lxw_col_t c = 0; c < 7; ++c)
        book_->check(worksheet_set_column(book_->sheet, c, c, widths[c], nullptr));
}

XlsxResultWriter::~XlsxResultWriter() = default;

void XlsxResultWriter::titles(const std::vector<QString>& titles) {
    for (std::size_t c = 0; c < titles.size(); ++c)
        book_->check(worksheet_write_string(book_->sheet, book_->nextRow, static_cast<lxw_col_t>(c),
                                            titles[c].toUtf8().constData(), book_->bold));
    ++book_->nextRow;
}

void XlsxResultWriter::row(const std::vector<rs::FieldValue>& cells) {
    if (book_->nextRow > static_cast<lxw_row_t>(kMaxRows))
        throwCannotCreate(
            book_->fileName,
            QStringLiteral("A worksheet holds at most %1 rows below its titles").arg(kMaxRows));
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const rs::FieldValue& v = cells[c];
        lxw_error error = LXW_NO_ERROR;
        if (const auto* day = std::get_if<rs::DayNumber>(&v)) {
            const QDate d = rs::dateFromDayNumber(*day);
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            error = worksheet_write_datetime(book_->sheet, book_->nextRow, col, &dt, book_->date);
        } else if (const auto* t = std::get_if<rs::TimeOfDay>(&v)) {
            const int seconds = static_cast<int>(t->ms / 1000);
            lxw_datetime dt{0, 0, 0, seconds / 3600, seconds / 60 % 60, double(seconds % 60)};
            error = worksheet_write_datetime(book_->sheet, book_->nextRow, col, &dt, book_->time);
        } else if (const auto* text = std::get_if<QByteArray>(&v)) {
            QString s = cp1252::toUnicode(*text);
            if (s.size() > kMaxCellChars)
                s.truncate(kMaxCellChars);
            error = worksheet_write_string(book_->sheet, book_->nextRow, col,
                                           s.toUtf8().constData(), nullptr);
        } else if (const auto* number = std::get_if<double>(&v)) {
            error = worksheet_write_number(book_->sheet, book_->nextRow, col, *number, nullptr);
        }
        book_->check(error);
    }
    ++book_->nextRow;
}

void XlsxResultWriter::finish() {
    lxw_workbook* workbook = book_->workbook;
    book_->workbook = nullptr;
    book_->check(workbook_close(workbook));
    book_->scratch.publish();
}

} // namespace qir::resultexport
