/*
 * Writes the chosen pages as one HTML file: a head with title, author, generator and a style
 * sheet, then a div per page holding a table. The table's columns are the edges from
 * documentColumns, shared by all pages, and its rows, spans and cells come from each page's
 * pageMatrix. Each cell carries inline CSS for its borders, font, alignment and padding, and holds
 * either escaped text or an inline base64 picture. The head and tail go through a QTextStream and
 * are flushed as UTF-8, while each page is built in one reused std::string and written straight to
 * the AtomicFile, which is committed only after the closing tags.
 */
#include "report/export/HtmlExportFilter.h"

#include "core/AtomicFile.h"
#include "formats/ByteAppend.h"
#include "formats/XmlText.h"

#include <QTextStream>
#include <string>

namespace qir::exports {
namespace {

// Every length in the output is written through here with two fractional digits, so cell, column
// and picture sizes all share one format.
void appendPx(std::string& out, double value) {
    appendFixed(out, value, 2);
    out += "px";
}

// As QColor::name(): "#rrggbb".
void appendColour(std::string& out, const QColor& colour) {
    // Alpha is dropped and only red, green and blue are written, two lowercase digits each: a
    // channel of 200 gives 200 >> 4 = 12 ('c') and 200 & 0xF = 8 ('8'), so "c8".
    static const char hex[] = "0123456789abcdef";
    const QRgb rgb = colour.rgba();
    out += '#';
    for (const int channel : {qRed(rgb), qGreen(rgb), qBlue(rgb)}) {
        out += hex[channel >> 4];
        out += hex[channel & 0xF];
    }
}

void appendBorderCss(std::string& out, const char* side, const GridLine& line) {
    // A side with no line gets no declaration at all, not a zero-width border.
    if (!line.present)
        return;
    out += "border-";
    out += side;
    out += ':';
    // Thinner lines are raised to one pixel: a width of 0.3 is written as a 1px border.
    appendPx(out, std::max(line.width, 1.0));
    out += " solid ";
    appendColour(out, line.color);
    out += ';';
}

// The text with HTML's markup characters escaped, as QString::toHtmlEscaped()
// has it; in a cell also line breaks as <br> and each pair of spaces as
// "&nbsp; ", so that runs of spaces keep their width, as on the page.
enum class Spacing { AsIs, Kept };
void appendHtmlText(std::string& out, const QString& text, Spacing spacing) {
    appendXmlText(out, text, {true, XmlTextRules::Unfit::Kept, spacing == Spacing::Kept});
}

// A picture inline as a data URL, placed in its cell as on the page.
void appendPicture(std::string& out, const ExportObject& picture) {
    // The margins are the picture's offset inside its object's rectangle, so the img sits in the
    // cell where it was drawn on the page.
    const QRectF shown = picture.pictureRect();
    out += "<img alt=\"";
    appendHtmlText(out, picture.name, Spacing::Kept);
    out += "\" style=\"display:block;margin-left:";
    appendPx(out, shown.left() - picture.rect.left());
    out += ";margin-top:";
    appendPx(out, shown.top() - picture.rect.top());
    out += ";width:";
    appendPx(out, shown.width());
    out += ";height:";
    appendPx(out, shown.height());
    // The MIME subtype comes from report::pictureFormat, and the stored picture bytes are
    // base64-encoded after it.
    out += "\" src=\"data:image/";
    out += report::pictureFormat(picture.picture).toStdString();
    out += ";base64,";
    const QByteArray base64 = picture.picture.toBase64();
    out.append(base64.constData(), std::size_t(base64.size()));
    out += "\">";
}

void appendMemoCss(std::string& out, const ExportObject& memo, bool background) {
    // Indexed by int(memo.hAlign) and int(memo.vAlign), so the order of these names must follow
    // the enumerators' values.
    static const char* const h[] = {"left", "right", "center", "justify"};
    static const char* const v[] = {"top", "bottom", "middle"};
    const ObjectFont& f = memo.font;
    out += "font-family:'";
    appendHtmlText(out, f.family, Spacing::AsIs);
    out += "';font-size:";
    appendNumber(out, f.pointSize);
    out += "pt;color:";
    appendColour(out, f.color);
    out += ";text-align:";
    out += h[int(memo.hAlign)];
    out += ";vertical-align:";
    out += v[int(memo.vAlign)];
    // CSS padding shorthand takes the vertical gap first, so gapY pads the top and bottom and gapX
    // the left and right.
    out += ";padding:";
    appendPx(out, memo.gapY);
    out += ' ';
    appendPx(out, memo.gapX);
    out += ';';
    if (f.bold)
        out += "font-weight:bold;";
    if (f.italic)
        out += "font-style:italic;";
    if (f.underline)
        out += "text-decoration:underline;";
    if (!memo.wordWrap)
        out += "white-space:nowrap;";
    // A fill is written only with the Background setting and a valid colour with nonzero alpha,
    // and then without its alpha, as appendColour drops it.
    if (background && memo.fill.isValid() && memo.fill.alpha() > 0) {
        out += "background-color:";
        appendColour(out, memo.fill);
        out += ';';
    }
}

} // namespace

// write() reads these settings back by the same names.
HtmlExportFilter::HtmlExportFilter() {
    ExportSettings& s = settings();
    s.declare(QStringLiteral("FixedWidth"), true);
    s.declare(QStringLiteral("Background"), false);
    s.declare(QStringLiteral("Centered"), false);
    s.declare(QStringLiteral("EmptyLines"), true);
    s.declare(QStringLiteral("Print"), false);
    s.declare(QStringLiteral("PictureType"), QStringLiteral("gpPNG")); // pictures only
}

void HtmlExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                             const QString& fileName) {
    const ExportSettings& s = settings();
    const bool fixedWidth = s.boolValue(QStringLiteral("FixedWidth"));
    const bool background = s.boolValue(QStringLiteral("Background"));
    const bool centered = s.boolValue(QStringLiteral("Centered"));
    const bool emptyLines = s.boolValue(QStringLiteral("EmptyLines"));
    const DocumentInfo info = document.info();
    // One set of column edges for all the chosen pages, so every page's table gets the same
    // colgroup.
    const EdgeSet columns = documentColumns(document, pages);

    AtomicFile out(fileName);
    QString html;
    QTextStream ts(&html);
    // The head and tail text collects in `html`; each flush writes it as UTF-8 and clears it, so
    // the next flush writes only what was added since.
    auto flush = [&] {
        ts.flush();
        out.write(html.toUtf8());
        html.clear();
    };
    ts << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
       << info.title.toHtmlEscaped() << "</title>\n";
    if (!info.author.isEmpty())
        ts << "<meta name=\"author\" content=\"" << info.author.toHtmlEscaped() << "\">\n";
    ts << "<meta name=\"generator\" content=\""
       << (info.creator.isEmpty() ? defaultCreator() : info.creator).toHtmlEscaped() << "\">\n"
       << "<style>\n"
       << "table.page{border-collapse:collapse;border-spacing:0;"
       << (fixedWidth ? "table-layout:fixed;" : "") << (centered ? "margin:0 auto;" : "") << "}\n"
       << "table.page td{overflow:hidden;line-height:1.2;}\n"
       << "div.page{page-break-after:always;margin-bottom:1em;"
       << (background ? "background:#ffffff;" : "") << "}\n"
       << "</style>\n</head>\n<body"
       << (s.boolValue(QStringLiteral("Print")) ? " onload=\"window.print()\"" : "") << ">\n";
    // The sum of the column widths, the last edge less the first: edges 10, 60 and 150 give 50 +
    // 90 = 140. With fewer than two edges it is 0.
    double tableWidth = 0;
    for (int c = 0; c + 1 < columns.count(); ++c)
        tableWidth += columns.at(c + 1) - columns.at(c);

    // Pages are written to `out` directly, not through `ts`, so the head must reach the file
    // before the first page.
    flush();

    // One page's output; it keeps its storage from page to page.
    std::string page;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        const QSizeF pageSize = document.pageSize(pages[p]);
        page.clear();
        page += "<div class=\"page\" id=\"page";
        appendNumber(page, pages[p] + 1);
        page += '"';
        if (fixedWidth) {
            page += " style=\"width:";
            appendPx(page, pageSize.width());
            if (centered)
                page += ";margin:0 auto";
            page += '"';
        }
        page += ">\n<table class=\"page\" style=\"width:";
        appendPx(page, tableWidth);
        // Without centring, the table is moved right by the first column edge so its columns sit
        // where they are on the page; when centred the auto margin places it instead.
        if (columns.count() > 0 && !centered) {
            page += ";margin-left:";
            appendPx(page, columns.at(0));
        }
        page += "\">\n<colgroup>";
        for (int c = 0; c + 1 < columns.count(); ++c) {
            page += "<col style=\"width:";
            appendPx(page, columns.at(c + 1) - columns.at(c));
            page += "\">";
        }
        page += "</colgroup>\n";
        for (int r = 0; r < m.rowCount(); ++r) {
            // Rows marked empty are dropped only when EmptyLines is off.
            if (!emptyLines && m.rowIsEmpty(r))
                continue;
            page += "<tr style=\"height:";
            appendPx(page, m.rowHeight(r));
            page += "\">";
            for (const PageMatrix::Slot& slot : m.rowSlots(r)) {
                // A continued slot gets no td of its own; the colspan and rowspan written for the
                // cell that starts it cover it.
                if (slot.continued)
                    continue;
                // A slot with no cell is an empty td of one row; its column span still comes from
                // the slot.
                const int rowSpan = slot.cell ? slot.cell->rowSpan : 1;
                page += "<td";
                if (slot.columnSpan > 1) {
                    page += " colspan=\"";
                    appendNumber(page, slot.columnSpan);
                    page += '"';
                }
                if (rowSpan > 1) {
                    page += " rowspan=\"";
                    appendNumber(page, rowSpan);
                    page += '"';
                }
                page += " style=\"";
                // The bottom border is the top line of the row after the span and the right border
                // the left line of the column after it: a cell at column 2 spanning 3 columns
                // takes its right line from column 5.
                appendBorderCss(page, "top", m.topLine(r, slot.column));
                appendBorderCss(page, "bottom", m.topLine(r + rowSpan, slot.column));
                appendBorderCss(page, "left", m.leftLine(r, slot.column));
                appendBorderCss(page, "right", m.leftLine(r, slot.column + slot.columnSpan));
                // Pictures get zero padding and top alignment so their margins measure from the
                // cell's corner; an empty slot only gets zero padding.
                const bool picture = slot.cell && slot.cell->object.kind == ObjectKind::Picture;
                if (slot.cell && !picture)
                    appendMemoCss(page, slot.cell->object, background);
                else if (picture)
                    page += "padding:0;vertical-align:top;";
                else
                    page += "padding:0;";
                page += "\">";
                if (picture)
                    appendPicture(page, slot.cell->object);
                else if (slot.cell)
                    appendHtmlText(page, slot.cell->object.text, Spacing::Kept);
                page += "</td>";
            }
            page += "</tr>\n";
        }
        page += "</table>\n</div>\n";
        // Each page's bytes go to the file as soon as the page is built, and progress is told
        // after each one.
        out.write(QByteArrayView(page.data(), qsizetype(page.size())));
        pageWritten();
    }
    // The tail goes through the stream again and must be flushed before commit.
    ts << "</body>\n</html>\n";
    flush();
    out.commit();
}

} // namespace qir::exports
