/*
 * Turns the engine's prepared pages into export pages: each band's objects are moved from
 * band-relative places onto the paper in screen pixels, tagged with a band kind taken from the
 * band's class name, and described as a memo, picture or line. Three detail levels share one
 * builder: Full adds the memo lines the engine's renderer would draw, WithoutLines leaves them
 * out, Geometry keeps only kind, band and rectangle. Memo style colours are resolved once per
 * built page. Drawing is handed to the engine's PageRenderer, either onto a QPainter or onto any
 * page canvas.
 */
#include "report/export/PreparedReportDocument.h"

#include "report/engine/TbndReport.h"
#include "report/export/MemoLayout.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/render/PageRenderer.h"
#include "report/render/PainterCanvas.h"
#include "report/template/ReportUnits.h"
#include "report/text/MemoData.h"
#include "report/text/TextLayout.h"

#include <QPainter>

namespace qir::exports {
namespace {

// Exact page header and footer names are checked first because they also end in "Header" or
// "Footer"; a name ending in "Data" is tested before the header and footer suffixes, and anything
// else is Other.
BandKind bandKind(const QString& className) {
    if (className == QLatin1String("TbndPageHeader"))
        return BandKind::PageHeader;
    if (className == QLatin1String("TbndPageFooter"))
        return BandKind::PageFooter;
    if (className.endsWith(QLatin1String("Data")))
        return BandKind::Data; // master, detail, sub-detail
    if (className.endsWith(QLatin1String("Header")))
        return BandKind::Header;
    if (className.endsWith(QLatin1String("Footer")))
        return BandKind::Footer;
    return BandKind::Other;
}

// A value outside the listed enumerators falls back to Left; the VAlign overload below falls back
// to Top likewise.
HorizontalAlignment alignment(report::HAlign a) {
    switch (a) {
    case report::HAlign::Left:
        return HorizontalAlignment::Left;
    case report::HAlign::Right:
        return HorizontalAlignment::Right;
    case report::HAlign::Center:
        return HorizontalAlignment::Center;
    case report::HAlign::Block:
        return HorizontalAlignment::Block;
    }
    return HorizontalAlignment::Left;
}

VerticalAlignment alignment(report::VAlign a) {
    switch (a) {
    case report::VAlign::Top:
        return VerticalAlignment::Top;
    case report::VAlign::Bottom:
        return VerticalAlignment::Bottom;
    case report::VAlign::Center:
        return VerticalAlignment::Center;
    }
    return VerticalAlignment::Top;
}

struct StyleColours {
    QColor font;
    QColor frame;
    QColor fill;
};

// The colours of the page's memo styles, each resolved from its name once
// per page rather than for every memo.
class PageStyleColours {
public:
    // Linear search keyed only by index: after the first call for an index, the style passed in is
    // not read again. The colours are returned as a copy.
    StyleColours of(int styleIndex, const report::MemoTextStyle& style) {
        for (const auto& [index, colours] : known_) {
            if (index == styleIndex)
                return colours;
        }
        known_.push_back(
            {styleIndex,
             {report::resolveColor(style.font.color), report::resolveColor(style.frame.color),
              report::resolveColor(style.fillColor)}});
        return known_.back().second;
    }

private:
    std::vector<std::pair<int, StyleColours>> known_;
};

// `measurer` null: the memo's lines are left out.
void describeMemo(ExportObject& o, const report::PreparedObject& prepared,
                  const report::MemoTextStyle& style, const StyleColours& colours, int totalPages,
                  report::TextMeasurer* measurer) {
    o.kind = ObjectKind::Memo;
    // The page-count macro is replaced only for styles with expressions allowed; other text keeps
    // it as written.
    QString text = style.allowExpressions ? report::replacePageCountMacro(prepared.text, totalPages)
                                          : prepared.text;
    // The lines the engine's renderer draws: the same text, style and width.
    if (measurer)
        o.lines = engineLines(*measurer, style, text, prepared.width);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    o.text = text;
    o.font.family = style.font.name;
    o.font.pointSize = style.font.points();
    o.font.bold = style.font.bold;
    o.font.italic = style.font.italic;
    o.font.underline = style.font.underline;
    o.font.color = colours.font;
    o.hAlign = alignment(style.hAlign);
    o.vAlign = alignment(style.vAlign);
    o.wordWrap = style.wordWrap;
    o.gapX = style.gapX;
    o.gapY = style.gapY;
    o.lineSpacing = style.lineSpacing;
    o.charSpacing = style.charSpacing;
    o.paragraphGap = style.paragraphGap;
    o.frame.left = style.frame.has(report::FrameLine::Left);
    o.frame.right = style.frame.has(report::FrameLine::Right);
    o.frame.top = style.frame.has(report::FrameLine::Top);
    o.frame.bottom = style.frame.has(report::FrameLine::Bottom);
    o.frame.width = style.frame.width;
    o.frame.color = colours.frame;
    o.fill = colours.fill;
}

} // namespace

// The renderer measures with the report's own measurer, so its output matches the preview's.
PreparedReportDocument::PreparedReportDocument(report::TbndReport& report)
    : report_(report), renderer_(std::make_unique<report::PageRenderer>(report.measurer())) {}

PreparedReportDocument::~PreparedReportDocument() = default;

int PreparedReportDocument::pageCount() const {
    return report_.previewPages().count();
}

// Millimetres times kScreenPixelsPerMm gives the page size in screen pixels, the unit every object
// rectangle uses.
QSizeF PreparedReportDocument::pageSize(int index) const {
    const auto page = report_.previewPages().page(index);
    return {page->paperWidth * report::kScreenPixelsPerMm,
            page->paperHeight * report::kScreenPixelsPerMm};
}

ExportPage PreparedReportDocument::page(int index) const {
    return buildPage(index, Detail::Full);
}

ExportPage PreparedReportDocument::pageWithoutLines(int index) const {
    return buildPage(index, Detail::WithoutLines);
}

ExportPage PreparedReportDocument::pageGeometry(int index) const {
    return buildPage(index, Detail::Geometry);
}

ExportPage PreparedReportDocument::buildPage(int index, Detail detail) const {
    const report::TbndPreviewPages& pages = report_.previewPages();
    const auto prepared = pages.page(index);
    const int total = pages.count();
    // Only Full gets a measurer; a null one makes describeMemo skip the lines.
    report::TextMeasurer* measurer = detail == Detail::Full ? &report_.measurer() : nullptr;
    // A fresh cache per call, so colours are resolved at most once per style per page.
    PageStyleColours colours;
    ExportPage page;
    page.size = QSizeF(prepared->paperWidth * report::kScreenPixelsPerMm,
                       prepared->paperHeight * report::kScreenPixelsPerMm);
    // Bands are placed relative to the data area inside the margins and objects relative to their
    // band, so an object's x is left margin in pixels plus band.left plus object.left.
    const QPointF dataArea(prepared->leftMargin * report::kScreenPixelsPerMm,
                           prepared->topMargin * report::kScreenPixelsPerMm);
    for (const report::PreparedBand& band : prepared->bands) {
        const QPointF bandTopLeft = dataArea + QPointF(band.left, band.top);
        const BandKind kind = bandKind(band.className);
        for (const report::PreparedObject& object : band.objects) {
            ExportObject o;
            o.band = kind;
            o.rect = QRectF(bandTopLeft + QPointF(object.left, object.top),
                            QSizeF(object.width, object.height));
            if (detail == Detail::Geometry) {
                // A style index of zero or more marks a memo; otherwise picture or line, the same
                // test the full branch below uses.
                o.kind = object.style >= 0    ? ObjectKind::Memo
                         : object.isPicture() ? ObjectKind::Picture
                                              : ObjectKind::Line;
                page.objects.push_back(std::move(o));
                continue;
            }
            o.name = object.name;
            if (object.style >= 0) {
                const report::MemoTextStyle& style = pages.style(object.style);
                describeMemo(o, object, style, colours.of(object.style, style), total, measurer);
            } else if (object.isPicture()) {
                o.kind = ObjectKind::Picture;
                o.picture = object.picture;
                o.pictureScale = object.pictureScale;
            } else {
                o.kind = ObjectKind::Line;
                o.frame.width = object.lineWidth;
                o.frame.color = report::resolveColor(object.lineColor);
            }
            page.objects.push_back(std::move(o));
        }
    }
    return page;
}

// Subject is left empty.
DocumentInfo PreparedReportDocument::info() const {
    DocumentInfo info;
    info.title = report_.reportOptions.name;
    info.author = report_.reportOptions.author;
    info.creator = defaultCreator();
    return info;
}

void PreparedReportDocument::render(int index, QPainter& painter, const QRectF& target) const {
    // The scale comes from the width alone: a 397-pixel target for a 794-pixel page draws at 0.5;
    // the target's height is not read.
    const double scale = target.width() / pageSize(index).width();
    renderer_->drawPage(painter, report_.previewPages(), index, target.topLeft(), scale, false);
}

void PreparedReportDocument::renderTo(int index, report::PageCanvas& canvas) const {
    // Scale 1 at the origin hands the canvas page pixels, the units PdfPageContent maps onto
    // points.
    renderer_->drawPage(canvas, report_.previewPages(), index, QPointF(0, 0), 1.0, false);
}

} // namespace qir::exports
