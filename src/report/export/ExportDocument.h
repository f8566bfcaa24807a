#pragma once

#include "report/template/ReportUnits.h"
#include "report/template/TemplateObjects.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace qir::report {
class TextMeasurer;
class PageCanvas;
} // namespace qir::report

// What every export filter reads: a finished report as pages of positioned
// objects. The report engine adapts its prepared pages to this; tests build
// documents of their own. All geometry is in pixels at 96 dpi
// (1 mm = 3.77953 px), object rectangles relative to the page's top-left
// corner (paper edge, not the margin).
namespace qir::exports {

enum class ObjectKind { Memo, Line, Picture };

// The band an object came from; filters drop page headers and footers on
// request (DataOnly, SuppressPageHeadersFooters).
enum class BandKind { PageHeader, PageFooter, Header, Data, Footer, Other };

enum class HorizontalAlignment { Left, Right, Center, Block };
enum class VerticalAlignment { Top, Bottom, Center };

struct ObjectFont {
    QString family = QStringLiteral("Arial");
    int pointSize = 10; // whole points; 96-dpi pixel heights 11/12/16 are 8/9/12 pt
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const ObjectFont&) const = default;
};

struct FrameLines {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 1.0; // pixels at 96 dpi
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameLines&) const = default;
};

// One line of a memo's text, broken where the report engine broke it.
struct TextLine {
    QString text;
    double width600 = 0;          // advance at 600 dpi, character spacing included
    bool startsParagraph = false; // takes the paragraph indent when left-aligned
    bool endsParagraph = false;   // stays unstretched when block-aligned

    bool operator==(const TextLine&) const = default;
};

// One drawable object of a page. A Line is a straight rule from the
// rectangle's top-left corner: horizontal along its top edge when it is
// wider than high, otherwise vertical along its left edge; its pen is
// frame.width / frame.color.
struct ExportObject {
    ObjectKind kind = ObjectKind::Memo;
    BandKind band = BandKind::Other;
    QString name;
    QRectF rect;
    // The text as drawn: paragraphs separated by '\n', the page-count macro
    // already replaced. Empty for lines.
    QString text;
    ObjectFont font;
    HorizontalAlignment hAlign = HorizontalAlignment::Left;
    VerticalAlignment vAlign = VerticalAlignment::Top;
    bool wordWrap = true;
    double gapX = 2.0;         // inner margin left and right, pixels
    double gapY = 1.0;         // inner margin top and bottom, pixels
    double lineSpacing = 2.0;  // extra pixels between lines
    double charSpacing = 0.0;  // extra pixels after every character
    double paragraphGap = 0.0; // indent of a paragraph's first line, pixels
    // The text as the engine laid it out; every export that breaks lines
    // takes them from here. Empty for lines and empty texts.
    std::vector<TextLine> lines;
    FrameLines frame;
    QColor fill; // invalid: transparent
    // Pictures: the PNG or JPEG file and how it fills the rectangle.
    QByteArray picture;
    report::PictureScale pictureScale = report::PictureScale::KeepAspect;

    // Where a picture shows inside its rectangle, cut at the rectangle.
    QRectF pictureRect() const {
        return report::pictureTarget(rect, report::pictureSize(picture), pictureScale, 1.0)
            .intersected(rect);
    }

    bool isHorizontalLine() const {
        return kind == ObjectKind::Line && rect.width() >= rect.height();
    }
};

struct ExportPage {
    QSizeF size{210.0 * report::kScreenPixelsPerMm, 297.0 * report::kScreenPixelsPerMm};
    std::vector<ExportObject> objects; // drawing order
};

// Texts filters write into document properties where a format has them.
struct DocumentInfo {
    QString title;
    QString author; // the report's Author option ("Auditel" for the log report)
    QString subject;
    QString creator; // the producing program
};

// An entry of a document's outline (bookmarks): its text and where it
// points, a page and a distance from the page's top in page pixels.
struct OutlineEntry {
    QString text;
    int page = 0;
    double top = 0;
};

// The product text the exports write as creator and producer.
QString defaultCreator();

class ExportDocument {
public:
    virtual ~ExportDocument() = default;

    virtual int pageCount() const = 0;
    // REQUIRES: 0 <= index < pageCount(). Returned by value: a page may come
    // back from a file cache and is not kept by the document.
    virtual ExportPage page(int index) const = 0;
    // The same page for readers that place whole texts and never read
    // `lines` (the table formats): a document may leave them empty, as
    // breaking every memo's text is most of what building a page costs.
    virtual ExportPage pageWithoutLines(int index) const { return page(index); }
    // Only where the objects are: their kind, band and rectangle, for a
    // first pass that finds the columns of a grid. A document may leave
    // everything else at its default.
    virtual ExportPage pageGeometry(int index) const { return pageWithoutLines(index); }
    virtual DocumentInfo info() const = 0;
    // In page order; none by default (the log report's prepared pages hold
    // none).
    virtual std::vector<OutlineEntry> outline() const { return {}; }
    // The size of page `index` without building its objects.
    virtual QSizeF pageSize(int index) const { return page(index).size; }

    // Draws page `index` so that the page fills `target` (device coordinates
    // of `painter`), text laid out at 600 dpi and scaled. The default draws
    // page(index)'s objects; an engine may draw its own snapshots instead.
    virtual void render(int index, QPainter& painter, const QRectF& target) const;
    // The same onto `canvas` in page pixels (96 dpi, the paper's top-left
    // corner at 0, 0), without the paper.
    virtual void renderTo(int index, report::PageCanvas& canvas) const;

protected:
    // The engine's measurer for documents that lay out or draw their own
    // memos: made on first use and shared by copies, as it only ever adds fonts.
    report::TextMeasurer& measurer() const;

private:
    mutable std::shared_ptr<report::TextMeasurer> measurer_;
};

// A document held whole in memory. Memos added without lines are laid out
// with the engine's breaker and measurer, as the engine would have.
class MemoryExportDocument : public ExportDocument {
public:
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    ExportPage page(int index) const override { return pages_.at(static_cast<std::size_t>(index)); }
    DocumentInfo info() const override { return info_; }
    QSizeF pageSize(int index) const override {
        return pages_.at(static_cast<std::size_t>(index)).size;
    }

    std::vector<OutlineEntry> outline() const override { return outline_; }
    void setInfo(const DocumentInfo& info) { info_ = info; }
    void setOutline(std::vector<OutlineEntry> outline) { outline_ = std::move(outline); }
    // Throws report::FontError when a memo's font is not installed.
    void addPage(ExportPage page);

private:
    std::vector<ExportPage> pages_;
    DocumentInfo info_;
    std::vector<OutlineEntry> outline_;
};

} // namespace qir::exports
