/*
 * Writes the chosen pages into one worksheet of an xlsx workbook, each page's rows below those of
 * the page before. write() first takes the column edges of all the pages and sets every worksheet
 * column's width from them. For each page it then builds a grid matrix, maps its grid rows to
 * worksheet rows, and writes each slot as a number, text or blank cell. After a page's rows are
 * written, it merges the cells of memos that span several grid cells, using the row map.
 * StyleCache turns a memo's look and the four borders of a grid cell into a workbook style number.
 */
#include "report/export/XlsxExportFilter.h"

#include "core/AtomicFile.h"
#include "formats/XlsxWorkbook.h"
#include "report/export/LookKey.h"

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

namespace qir::exports {
namespace {

// Maps a present line's pixel width to a border weight: below 1.5 is thin, 1.5 up to 2.5 is
// medium, and 2.5 or more is thick, so a width of 2 gives Medium. An absent line gives None
// whatever its width.
XlsxLine lineOf(const GridLine& line) {
    if (!line.present)
        return XlsxLine::None;
    if (line.width >= 2.5)
        return XlsxLine::Thick;
    if (line.width >= 1.5)
        return XlsxLine::Medium;
    return XlsxLine::Thin;
}

XlsxEdge edgeOf(const GridLine& line) {
    // An absent line is given opaque black (0xff000000) as its colour, not the colour stored in
    // the GridLine.
    return {lineOf(line), line.present ? line.color.rgb() : 0xff000000u};
}

struct CellBorders {
    GridLine top, bottom, left, right;
    bool any() const { return top.present || bottom.present || left.present || right.present; }
};

// A grid cell's bottom is the top line of the row below, and its right is the left line of the
// column to its right. The matrix thus needs lines at row + 1 and column + 1 as well.
CellBorders bordersAt(const PageMatrix& m, int row, int column) {
    return {m.topLine(row, column), m.topLine(row + 1, column), m.leftLine(row, column),
            m.leftLine(row, column + 1)};
}

// Styles are made once per distinct look and reused: a workbook holds a
// few dozen, however many cells use them.
class StyleCache {
public:
    StyleCache(WorkbookWriter& book, bool background) : book_(book), background_(background) {}

    // Returns a workbook style number. The key is built from the memo's font, colour, alignments
    // and wrap, plus its fill (0 when no fill is drawn), then each border's weight and colour. A
    // cell without a memo adds only the border part.
    int get(const ExportObject* memo, const CellBorders& b) {
        // key_ is reused on every call, so its storage is kept from cell to cell.
        LookKey& key = key_;
        key.clear();
        if (memo) {
            key.addFont(memo->font);
            key.add(memo->font.color.rgb());
            key.add(memo->hAlign);
            key.add(memo->vAlign);
            key.add(memo->wordWrap);
            key.add(hasFill(*memo) ? memo->fill.rgb() : 0u);
        }
        for (const GridLine* l : {&b.top, &b.bottom, &b.left, &b.right}) {
            key.add(lineOf(*l));
            key.add(l->color.rgb());
        }
        // A look already seen returns its number without adding anything to the workbook.
        if (const auto it = cache_.find(key.bytes()); it != cache_.end())
            return it->second;
        XlsxStyle style;
        if (memo)
            describe(style, *memo);
        style.top = edgeOf(b.top);
        style.bottom = edgeOf(b.bottom);
        style.left = edgeOf(b.left);
        style.right = edgeOf(b.right);
        // The number the workbook gives is cached under the key bytes just built. Any later cell
        // with the same bytes gets this number.
        const int number = book_.addStyle(style);
        cache_.emplace(key.bytes(), number);
        return number;
    }

private:
    // A fill is drawn only when the Background setting is on, the colour is valid and it is not
    // fully transparent.
    bool hasFill(const ExportObject& memo) const {
        return background_ && memo.fill.isValid() && memo.fill.alpha() > 0;
    }

    void describe(XlsxStyle& style, const ExportObject& memo) const {
        style.font = XlsxFont{memo.font.family, double(memo.font.pointSize), memo.font.bold,
                              memo.font.italic, memo.font.underline,         memo.font.color.rgb()};
        switch (memo.hAlign) {
        case HorizontalAlignment::Left:
            style.horizontal = XlsxHorizontal::Left;
            break;
        case HorizontalAlignment::Right:
            style.horizontal = XlsxHorizontal::Right;
            break;
        case HorizontalAlignment::Center:
            style.horizontal = XlsxHorizontal::Center;
            break;
        // The report's block alignment is written as Excel's justify.
        case HorizontalAlignment::Block:
            style.horizontal = XlsxHorizontal::Justify;
            break;
        }
        switch (memo.vAlign) {
        case VerticalAlignment::Top:
            style.vertical = XlsxVertical::Top;
            break;
        case VerticalAlignment::Bottom:
            style.vertical = XlsxVertical::Bottom;
            break;
        case VerticalAlignment::Center:
            style.vertical = XlsxVertical::Center;
            break;
        }
        style.wrap = memo.wordWrap;
        if (hasFill(memo))
            style.solidFill = memo.fill.rgb();
    }

    WorkbookWriter& book_;
    bool background_;
    LookKey key_;
    std::unordered_map<std::string, int> cache_;
};

} // namespace

QString worksheetName(const QString& title) {
    QString name = title;
    for (const QChar ch : QStringLiteral("[]:*?/\\"))
        name.replace(ch, QLatin1Char(' '));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

XlsxExportFilter::XlsxExportFilter() {
    ExportSettings& s = settings();
    s.declare(QStringLiteral("ExportEMF"), true); // pictures only; reports of text have none
    s.declare(QStringLiteral("AsText"), false);
    s.declare(QStringLiteral("Background"), true);
    s.declare(QStringLiteral("FastExport"), true);
    s.declare(QStringLiteral("PageBreaks"), true);
    s.declare(QStringLiteral("EmptyLines"), true);
    s.declare(QStringLiteral("SuppressPageHeadersFooters"), false);
}

// By default our own XlsxWorkbook with shared texts. A subclass overriding this changes the writer
// only for reports without pictures.
std::unique_ptr<WorkbookWriter> XlsxExportFilter::openWorkbook(QIODevice& device,
                                                               const QString& fileName,
                                                               const QString& sheetName) const {
    return std::make_unique<XlsxWorkbook>(device, fileName, sheetName, XlsxWorkbook::Texts::Shared);
}

bool XlsxExportFilter::suppressHeadersFooters() const {
    return settings().boolValue(QStringLiteral("SuppressPageHeadersFooters"));
}

void XlsxExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                             const QString& fileName) {
    const ExportSettings& s = settings();
    const bool asText = s.boolValue(QStringLiteral("AsText"));
    const bool emptyLines = s.boolValue(QStringLiteral("EmptyLines"));
    const bool pageBreaks = s.boolValue(QStringLiteral("PageBreaks"));
    const EdgeSet columns = documentColumns(document, pages);

    // The outer loop stops at the first page found to hold a picture.
    bool withPictures = false;
    for (std::size_t p = 0; p < pages.size() && !withPictures; ++p) {
        for (const ExportObject& o : pageGeometry(document, pages, p))
            withPictures = withPictures || o.kind == ObjectKind::Picture;
    }

    AtomicFile out(fileName);
    const DocumentInfo info = document.info();
    // Only our writer carries pictures: a report that has any is written by it.
    std::unique_ptr<WorkbookWriter> opened;
    XlsxWorkbook* pictureBook = nullptr;
    // pictureBook is set only on this path. The picture call further down goes through it.
    if (withPictures) {
        auto ours = std::make_unique<XlsxWorkbook>(
            out.device(), fileName, worksheetName(info.title), XlsxWorkbook::Texts::Shared, true);
        pictureBook = ours.get();
        opened = std::move(ours);
    } else {
        opened = openWorkbook(out.device(), fileName, worksheetName(info.title));
    }
    WorkbookWriter& book = *opened;
    book.setProperties({info.title, info.subject, info.author,
                        info.creator.isEmpty() ? defaultCreator() : info.creator});
    book.setPageA4Portrait();
    // Column c is as wide as the gap between edges c and c + 1, rounded and at least 1 pixel. Thus
    // n edges give n - 1 columns.
    for (int c = 0; c + 1 < columns.count(); ++c)
        book.setColumnWidthPixels(c, std::max(1L, std::lround(columns.at(c + 1) - columns.at(c))));

    StyleCache styles(book, s.boolValue(QStringLiteral("Background")));
    int breaks = 0;
    int sheetRow = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        // A break goes before each page after the first, until 1023 have been placed. Later pages
        // get no break.
        if (p > 0 && pageBreaks && breaks < kMaxWorksheetPageBreaks) {
            book.pageBreakBefore(sheetRow);
            ++breaks;
        }
        // Grid rows of this page -> worksheet rows (empty rows may be
        // dropped, rows a memo covers never are).
        std::vector<int> rowMap(static_cast<std::size_t>(m.rowCount()), -1);
        for (int r = 0; r < m.rowCount(); ++r) {
            if (!emptyLines && m.rowIsEmpty(r))
                continue;
            rowMap[static_cast<std::size_t>(r)] = sheetRow;
            // The row height in pixels is rounded, with 1 as its minimum.
            book.startRow(sheetRow, std::max(1.0, std::round(m.rowHeight(r))));
            for (const PageMatrix::Slot& slot : m.rowSlots(r)) {
                if (!slot.cell) {
                    // A grid cell no memo covers: written for its borders.
                    const CellBorders b = bordersAt(m, r, slot.column);
                    if (b.any())
                        book.blank(slot.column, styles.get(nullptr, b));
                    continue;
                }
                const ExportObject& memo = slot.cell->object;
                int c = slot.column;
                if (!slot.continued && memo.kind == ObjectKind::Picture) {
                    const QRectF shown = memo.pictureRect();
                    // The picture is anchored at this cell, offset by its distance from the
                    // column's left edge and the row's top.
                    pictureBook->picture({sheetRow, c, shown.left() - columns.at(c),
                                          shown.top() - m.rowTop(r), shown.width(), shown.height(),
                                          memo.picture});
                }
                // Only the slot where the memo starts carries its value. When AsText is off, a
                // text that plainNumber() accepts is written as a number. Continued slots get only
                // styled blanks.
                if (!slot.continued) {
                    const int style = styles.get(&memo, bordersAt(m, r, c));
                    double number = 0;
                    if (!asText && plainNumber(memo.text, &number))
                        book.number(c, number, style);
                    else if (!memo.text.isEmpty())
                        book.text(c, memo.text, style);
                    else
                        book.blank(c, style);
                    // Steps past the value's column, so the loop below styles just the rest of the
                    // span.
                    ++c;
                }
                // Each covered cell keeps the borders of its own edges.
                for (; c < slot.column + slot.columnSpan; ++c)
                    book.blank(c, styles.get(&memo, bordersAt(m, r, c)));
            }
            ++sheetRow;
        }
        // Merges are made after all of the page's rows exist, because they need the worksheet rows
        // of both the first and the last grid row. For example, a cell at row 2, column 1,
        // spanning 3 rows and 2 columns, merges rowMap[2]..rowMap[4] over columns 1..2.
        for (const MatrixCell& cell : m.cells()) {
            if (cell.rowSpan == 1 && cell.columnSpan == 1)
                continue;
            const int first = rowMap[static_cast<std::size_t>(cell.row)];
            const int last = rowMap[static_cast<std::size_t>(cell.row + cell.rowSpan - 1)];
            book.mergeCells(first, cell.column, last, cell.column + cell.columnSpan - 1);
        }
        pageWritten();
    }
    // The workbook is finished before commit, so the target gets the complete package.
    book.finish();
    out.commit();
}

} // namespace qir::exports
