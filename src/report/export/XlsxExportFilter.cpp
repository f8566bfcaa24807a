#include "report/export/XlsxExportFilter.h"

#include "report/export/AtomicOutput.h"
#include "report/export/LookKey.h"


#include <xlsxwriter.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

namespace qir::exports {
namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const { workbook_close(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

lxw_color_t rgb(const QColor& c) { return static_cast<lxw_color_t>(c.rgb() & 0xFFFFFF); }

uint8_t borderStyle(const GridLine& line) {
    if (!line.present)
        return LXW_BORDER_NONE;
    if (line.width >= 2.5)
        return LXW_BORDER_THICK;
    if (line.width >= 1.5)
        return LXW_BORDER_MEDIUM;
    return LXW_BORDER_THIN;
}

struct CellBorders {
    GridLine top, bottom, left, right;
};

// Formats are made once per distinct look and reused: a workbook holds a
// few dozen, however many cells use them.
class FormatCache {
public:
    FormatCache(lxw_workbook* wb, bool background) : wb_(wb), background_(background) {}

    lxw_format* get(const ExportObject* memo, const CellBorders& b) {
        LookKey& key = key_;
        key.clear();
        if (memo) {
            key.addFont(memo->font);
            key.add(memo->font.color.rgb());
            key.add(memo->hAlign);
            key.add(memo->vAlign);
            key.add(memo->wordWrap);
            key.add(background_ && memo->fill.isValid() && memo->fill.alpha() > 0
                        ? memo->fill.rgb()
                        : 0u);
        }
        for (const GridLine* l : {&b.top, &b.bottom, &b.left, &b.right}) {
            key.add(borderStyle(*l));
            key.add(l->color.rgb());
        }
        if (const auto it = cache_.find(key.bytes()); it != cache_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (memo)
            describe(f, *memo);
        format_set_top(f, borderStyle(b.top));
        format_set_bottom(f, borderStyle(b.bottom));
        format_set_left(f, borderStyle(b.left));
        format_set_right(f, borderStyle(b.right));
        if (b.top.present)
            format_set_top_color(f, rgb(b.top.color));
        if (b.bottom.present)
            format_set_bottom_color(f, rgb(b.bottom.color));
        if (b.left.present)
            format_set_left_color(f, rgb(b.left.color));
        if (b.right.present)
            format_set_right_color(f, rgb(b.right.color));
        cache_.emplace(key.bytes(), f);
        return f;
    }

private:
    void describe(lxw_format* f, const ExportObject& memo) {
        const QByteArray family = memo.font.family.toUtf8();
        format_set_font_name(f, family.constData());
        format_set_font_size(f, memo.font.pointSize);
        if (memo.font.bold)
            format_set_bold(f);
        if (memo.font.italic)
            format_set_italic(f);
        if (memo.font.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        format_set_font_color(f, rgb(memo.font.color));
        switch (memo.hAlign) {
        case HorizontalAlignment::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case HorizontalAlignment::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case HorizontalAlignment::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case HorizontalAlignment::Block: format_set_align(f, LXW_ALIGN_JUSTIFY); break;
        }
        switch (memo.vAlign) {
        case VerticalAlignment::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        case VerticalAlignment::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case VerticalAlignment::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
        }
        if (memo.wordWrap)
            format_set_text_wrap(f);
        if (background_ && memo.fill.isValid() && memo.fill.alpha() > 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(memo.fill));
        }
    }

    lxw_workbook* wb_;
    bool background_;
    LookKey key_;
    std::unordered_map<std::string, lxw_format*> cache_;
};

CellBorders bordersAt(const PageMatrix& m, int row, int column) {
    return {m.topLine(row, column), m.topLine(row + 1, column), m.leftLine(row, column),
            m.leftLine(row, column + 1)};
}

void check(lxw_error error, const QString& fileName) {
    if (error != LXW_NO_ERROR)
        throwCannotCreate(fileName, QString::fromUtf8(lxw_strerror(error)));
}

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

    ScratchFile scratch(fileName);
    const QByteArray scratchPath = scratch.path().toLocal8Bit();
    lxw_workbook_options options{};
    WorkbookPtr wb(workbook_new_opt(scratchPath.constData(), &options));
    if (!wb)
        throwCannotCreate(fileName, QStringLiteral("The workbook could not be started"));

    const DocumentInfo info = document.info();
    // libxlsxwriter copies the texts; its struct just lacks const.
    QByteArray title = info.title.toUtf8(), author = info.author.toUtf8(),
               subject = info.subject.toUtf8(),
               comments = (info.creator.isEmpty() ? defaultCreator() : info.creator).toUtf8();
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.author = author.data();
    properties.subject = subject.data();
    properties.comments = comments.data();
    check(workbook_set_properties(wb.get(), &properties), fileName);

    const QByteArray sheetName = worksheetName(info.title).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheetName.constData());
    if (!ws)
        throwCannotCreate(fileName, QStringLiteral("The worksheet could not be added"));
    worksheet_set_paper(ws, 9); // A4
    worksheet_set_portrait(ws);
    for (int c = 0; c + 1 < columns.count(); ++c) {
        const double width = columns.at(c + 1) - columns.at(c);
        check(worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                          static_cast<uint32_t>(std::max(1L, std::lround(width))),
                                          nullptr),
              fileName);
    }

    FormatCache formats(wb.get(), s.boolValue(QStringLiteral("Background")));
    std::vector<lxw_row_t> breaks;
    lxw_row_t sheetRow = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        if (p > 0 && pageBreaks && breaks.size() < std::size_t(kMaxWorksheetPageBreaks))
            breaks.push_back(sheetRow);
        // Grid rows of this page -> worksheet rows (empty rows may be dropped).
        std::vector<long> rowMap(static_cast<std::size_t>(m.rowCount()), -1);
        for (int r = 0; r < m.rowCount(); ++r) {
            if (!emptyLines && m.rowIsEmpty(r))
                continue;
            rowMap[static_cast<std::size_t>(r)] = sheetRow;
            check(worksheet_set_row_pixels(ws, sheetRow,
                                           std::max(1.0, std::round(m.rowHeight(r))), nullptr),
                  fileName);
            // Borders of grid cells that no memo covers.
            for (int c = 0; c < m.columnCount(); ++c) {
                const CellBorders b = bordersAt(m, r, c);
                if (b.top.present || b.bottom.present || b.left.present || b.right.present)
                    worksheet_write_blank(ws, sheetRow, static_cast<lxw_col_t>(c),
                                          formats.get(nullptr, b));
            }
            ++sheetRow;
        }
        for (const MatrixCell& cell : m.cells()) {
            const long first = rowMap[static_cast<std::size_t>(cell.row)];
            long last = first;
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                last = std::max(last, rowMap[static_cast<std::size_t>(r)]);
            const auto r0 = static_cast<lxw_row_t>(first);
            const auto r1 = static_cast<lxw_row_t>(last);
            const auto c0 = static_cast<lxw_col_t>(cell.column);
            const auto c1 = static_cast<lxw_col_t>(cell.column + cell.columnSpan - 1);
            lxw_format* topLeft = formats.get(&cell.object, bordersAt(m, cell.row, cell.column));
            const QByteArray text = cell.object.text.toUtf8();
            double number = 0;
            if (r0 != r1 || c0 != c1) {
                check(worksheet_merge_range(ws, r0, c0, r1, c1, "", topLeft), fileName);
                // Each covered cell keeps the borders of its own edges.
                for (int r = cell.row; r < cell.row + cell.rowSpan; ++r) {
                    const long row = rowMap[static_cast<std::size_t>(r)];
                    for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
                        if (row >= 0 && (row != first || c != cell.column))
                            worksheet_write_blank(ws, static_cast<lxw_row_t>(row),
                                                  static_cast<lxw_col_t>(c),
                                                  formats.get(&cell.object, bordersAt(m, r, c)));
                    }
                }
            }
            if (!asText && plainNumber(cell.object.text, &number))
                check(worksheet_write_number(ws, r0, c0, number, topLeft), fileName);
            else if (!text.isEmpty())
                check(worksheet_write_string(ws, r0, c0, text.constData(), topLeft), fileName);
            else
                worksheet_write_blank(ws, r0, c0, topLeft);
        }
        pageWritten();
    }
    if (!breaks.empty()) {
        breaks.push_back(0);
        check(worksheet_set_h_pagebreaks(ws, breaks.data()), fileName);
    }
    const lxw_error closed = workbook_close(wb.release());
    check(closed, fileName);
    scratch.publish();
}

} // namespace qir::exports
