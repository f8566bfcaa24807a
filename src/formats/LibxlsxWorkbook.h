#pragma once

#include "formats/AtomicOutput.h"
#include "formats/XlsxWorkbook.h"

#include <QByteArray>
#include <memory>
#include <vector>

class QIODevice;

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qir::exports {

// The workbook written by libxlsxwriter, behind the calls our own writer
// takes. Constant memory: each row goes to the library's temporary file as
// the next one starts, texts in their cells (the whole result's workbook);
// otherwise the library keeps the sheet until the end and shares the texts
// (the report's workbook). The library writes by path: the file is made
// beside in a scratch file and copied onto the device by finish().
class LibxlsxWorkbook : public WorkbookWriter {
public:
    enum class Memory { Constant, Default };

    LibxlsxWorkbook(QIODevice& device, QString fileName, const QString& sheetName, Memory memory);
    ~LibxlsxWorkbook() override;

    void setProperties(const Properties& properties) override;
    int addStyle(const XlsxStyle& style) override;
    void setColumnWidthPixels(int column, double pixels) override;
    void setColumnWidthCharacters(int column, double characters) override;
    void setPageA4Portrait() override;
    void startRow(int row, std::optional<double> heightPixels = std::nullopt) override;
    void blank(int column, int style) override;
    void number(int column, double value, int style) override;
    void text(int column, QStringView text, int style) override;
    void mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) override;
    void pageBreakBefore(int row) override;
    void finish() override;

private:
    void check(int error) const;
    lxw_format* format(int style) const { return formats_.at(std::size_t(style)); }

    QIODevice& device_;
    QString fileName_;
    ScratchFile scratch_;
    QByteArray path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<lxw_format*> formats_; // by style; 0: none
    Properties properties_;
    QByteArray propertyTexts_[4];
    std::vector<uint32_t> pageBreaks_;
    int row_ = -1;
    QByteArray utf8_;
};

} // namespace qir::exports
