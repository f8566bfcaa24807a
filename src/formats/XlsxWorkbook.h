#pragma once

#include "formats/XlsxPictures.h"

#include <QRgb>
#include <QString>
#include <QStringView>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QIODevice;

namespace qir::exports {

class ZipWriter;

// The parts a cell's look is made of.
struct XlsxFont {
    QString name;
    double size = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = 0xff000000;
};

enum class XlsxLine : uint8_t { None, Thin, Medium, Thick };

struct XlsxEdge {
    XlsxLine line = XlsxLine::None;
    QRgb color = 0xff000000;
};

enum class XlsxHorizontal : uint8_t { General, Left, Right, Center, Justify };
enum class XlsxVertical : uint8_t { Bottom, Top, Center };

struct XlsxStyle {
    std::optional<XlsxFont> font;  // the workbook's default font without one
    std::optional<QRgb> solidFill; // no fill without one
    XlsxEdge left, right, top, bottom;
    XlsxHorizontal horizontal = XlsxHorizontal::General;
    XlsxVertical vertical = XlsxVertical::Bottom;
    bool wrap = false;
    QString numberFormat; // "General" when empty
};

// What writes a workbook of one worksheet, row by row: ours below, or a
// library's behind the same calls (the benchmark that chose between them
// runs both).
class WorkbookWriter {
public:
    struct Properties {
        QString title, subject, author, comments;
    };
    virtual ~WorkbookWriter() = default;

    virtual void setProperties(const Properties& properties) = 0;
    // The number cells give to have this look; the default look is 0.
    virtual int addStyle(const XlsxStyle& style) = 0;

    // Before the first row: widths in pixels or in characters of the
    // default font, and A4 portrait pages.
    virtual void setColumnWidthPixels(int column, double pixels) = 0;
    virtual void setColumnWidthCharacters(int column, double characters) = 0;
    virtual void setPageA4Portrait() = 0;

    // Rows in increasing order, each row's cells in increasing column order
    // (0-based). A row's height is in pixels; none keeps the default.
    virtual void startRow(int row, std::optional<double> heightPixels = std::nullopt) = 0;
    virtual void blank(int column, int style) = 0;
    virtual void number(int column, double value, int style) = 0;
    virtual void text(int column, QStringView text, int style) = 0;

    // At any time: a range shown as one cell, and a printed page that
    // starts at `row`.
    virtual void mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) = 0;
    virtual void pageBreakBefore(int row) = 0;

    // Completes the file.
    virtual void finish() = 0;
};

// An Excel workbook of one worksheet, written as it is made: the sheet's
// rows go into the file as they come, so memory holds one row and what
// must wait for the end (the styles, the merged ranges, the shared
// strings when the texts are shared). Dates and times are numbers in a
// style with a date or time format.
class XlsxWorkbook : public WorkbookWriter {
public:
    // Shared: each distinct text once, in a table the cells point into
    // (smaller files when texts repeat, the table held until the end); a
    // text longer than kLongestSharedText is rarely met twice and stays in
    // its cell, so the table does not grow with the document's long texts.
    // Inline: each cell holds its text (memory stays flat however many rows).
    enum class Texts { Shared, Inline };
    static constexpr int kLongestSharedText = 255;
    // Characters a cell holds; longer texts are cut there.
    static constexpr int kMaxCellChars = 32767;
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    // Writes onto `device`; `fileName` names the file in errors (every call
    // here throws qir::FileWriteError when the device fails).
    // `withPictures`: the sheet has a drawing, which picture() fills.
    XlsxWorkbook(QIODevice& device, QString fileName, const QString& sheetName, Texts texts,
                 bool withPictures = false);
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
    ~XlsxWorkbook() override;

    void setProperties(const Properties& properties) override { properties_ = properties; }
    int addStyle(const XlsxStyle& style) override;

    void setColumnWidthPixels(int column, double pixels) override;
    void setColumnWidthCharacters(int column, double characters) override;
    void setPageA4Portrait() override { pageA4Portrait_ = true; }

    void startRow(int row, std::optional<double> heightPixels = std::nullopt) override;
    void blank(int column, int style) override;
    void number(int column, double value, int style) override;
    void text(int column, QStringView text, int style) override;

    void mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) override;
    void pageBreakBefore(int row) override;
    // A picture over the cells. REQUIRES: made withPictures.
    void picture(XlsxPicture picture) { pictures_.push_back(std::move(picture)); }

    void finish() override;

private:
    // Distinct XML elements, each numbered by its first appearance.
    class ElementTable {
    public:
        int add(std::string xml);
        const std::vector<std::string>& elements() const { return elements_; }

    private:
        std::vector<std::string> elements_;
        std::unordered_map<std::string, int> numbers_;
    };

    void startSheet();
    void startCell(int column, int style);
    void flushSheet(bool always);
    std::string stylesPart() const;
    std::string sharedStringsPart() const;
    std::string corePropertiesPart() const;

    QString fileName_;
    Texts texts_;
    std::unique_ptr<ZipWriter> zip_;
    Properties properties_;
    std::map<int, double> columnWidths_;
    bool pageA4Portrait_ = false;

    ElementTable fonts_, fills_, borders_, cellFormats_;
    std::map<QString, int> numberFormats_;

    bool sheetStarted_ = false;
    int row_ = -1; // the row open, -1 before the first
    std::string rowNumber_;
    std::string sheet_;
    std::vector<std::string> columnNames_;
    std::string merges_;
    int mergeCount_ = 0;
    std::vector<int> pageBreaks_;
    bool withPictures_ = false;
    std::vector<XlsxPicture> pictures_;

    std::unordered_map<std::string, uint32_t> stringNumbers_;
    std::vector<const std::string*> strings_; // by number: the keys of stringNumbers_
    uint64_t sharedStringCells_ = 0;
    std::string scratch_;
};

} // namespace qir::exports
