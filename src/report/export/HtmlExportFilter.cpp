#include "report/export/HtmlExportFilter.h"

#include "core/AtomicFile.h"

#include <QTextStream>

namespace qir::exports {
namespace {

QString px(double value) { return QString::number(value, 'f', 2) + QStringLiteral("px"); }

QString borderCss(const char* side, const GridLine& line) {
    if (!line.present)
        return {};
    return QStringLiteral("border-%1:%2 solid %3;")
        .arg(QLatin1String(side), px(std::max(line.width, 1.0)), line.color.name());
}

QString cellText(const QString& text) {
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // Runs of spaces keep their width, as on the page.
    html.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    return html;
}

QString memoCss(const ExportObject& memo, bool background) {
    static const char* const h[] = {"left", "right", "center", "justify"};
    static const char* const v[] = {"top", "bottom", "middle"};
    const ObjectFont& f = memo.font;
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;text-align:%4;"
                                 "vertical-align:%5;padding:%6 %7;")
                      .arg(f.family.toHtmlEscaped())
                      .arg(f.pointSize)
                      .arg(f.color.name(), QLatin1String(h[int(memo.hAlign)]),
                           QLatin1String(v[int(memo.vAlign)]), px(memo.gapY), px(memo.gapX));
    if (f.bold)
        css += QStringLiteral("font-weight:bold;");
    if (f.italic)
        css += QStringLiteral("font-style:italic;");
    if (f.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (!memo.wordWrap)
        css += QStringLiteral("white-space:nowrap;");
    if (background && memo.fill.isValid() && memo.fill.alpha() > 0)
        css += QStringLiteral("background-color:%1;").arg(memo.fill.name());
    return css;
}

} // namespace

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
    const EdgeSet columns = documentColumns(document, pages);

    AtomicFile out(fileName);
    QString html;
    QTextStream ts(&html);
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
       << "</style>\n</head>\n<body" << (s.boolValue(QStringLiteral("Print")) ? " onload=\"window.print()\"" : "")
       << ">\n";
    double tableWidth = 0;
    for (int c = 0; c + 1 < columns.count(); ++c)
        tableWidth += columns.at(c + 1) - columns.at(c);

    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        const QSizeF pageSize = document.pageSize(pages[p]);
        ts << "<div class=\"page\" id=\"page" << pages[p] + 1 << "\"";
        if (fixedWidth)
            ts << " style=\"width:" << px(pageSize.width()) << (centered ? ";margin:0 auto" : "") << "\"";
        ts << ">\n<table class=\"page\" style=\"width:" << px(tableWidth)
           << (columns.count() > 0 && !centered ? ";margin-left:" + px(columns.at(0)) : QString())
           << "\">\n<colgroup>";
        for (int c = 0; c + 1 < columns.count(); ++c)
            ts << "<col style=\"width:" << px(columns.at(c + 1) - columns.at(c)) << "\">";
        ts << "</colgroup>\n";
        for (int r = 0; r < m.rowCount(); ++r) {
            if (!emptyLines && m.rowIsEmpty(r))
                continue;
            ts << "<tr style=\"height:" << px(m.rowHeight(r)) << "\">";
            for (const PageMatrix::Slot& slot : m.rowSlots(r)) {
                if (slot.continued)
                    continue;
                const int rowSpan = slot.cell ? slot.cell->rowSpan : 1;
                QString css = borderCss("top", m.topLine(r, slot.column)) +
                              borderCss("bottom", m.topLine(r + rowSpan, slot.column)) +
                              borderCss("left", m.leftLine(r, slot.column)) +
                              borderCss("right", m.leftLine(r, slot.column + slot.columnSpan));
                ts << "<td";
                if (slot.columnSpan > 1)
                    ts << " colspan=\"" << slot.columnSpan << "\"";
                if (rowSpan > 1)
                    ts << " rowspan=\"" << rowSpan << "\"";
                if (slot.cell)
                    css += memoCss(slot.cell->object, background);
                else
                    css += QStringLiteral("padding:0;");
                ts << " style=\"" << css << "\">";
                if (slot.cell)
                    ts << cellText(slot.cell->object.text);
                ts << "</td>";
            }
            ts << "</tr>\n";
        }
        ts << "</table>\n</div>\n";
        flush();
        pageWritten();
    }
    ts << "</body>\n</html>\n";
    flush();
    out.commit();
}

} // namespace qir::exports
