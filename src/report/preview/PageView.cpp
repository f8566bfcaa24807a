/*
 * Draws one prepared page of a report at a zoom factor. showPage and setZoom change the shown page
 * and zoom, resize the widget to fit and repaint it; setHits stores find hits to mark. paintEvent
 * draws, in order: the dark background, the shadow, the page through PageRenderer, the hit
 * highlights and the focus ring. The page's text is also set as the accessible description for
 * screen readers.
 */
#include "report/preview/PageView.h"

#include "report/engine/TbndReport.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/render/PageRenderer.h"
#include "report/template/ReportUnits.h"
#include "report/text/TextMeasurer.h"

#include <QPaintEvent>
#include <QPainter>

namespace qir::preview {

PageView::PageView(report::TbndReport& report, QWidget* parent) : QWidget(parent), report_(report) {
    setObjectName(QStringLiteral("PageView"));
    // paintEvent fills its whole event rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The page takes the focus, so that a keyboard user lands on it and a
    // screen reader reads it.
    setFocusPolicy(Qt::StrongFocus);
    updateSize();
    updateSpokenText();
}

void PageView::updateSpokenText() {
    const int count = report_.previewPages().count();
    // page_ is zero-based: index 2 of 12 pages is announced as "Page 3 of 12".
    setAccessibleName(page_ < 0 || page_ >= count
                          ? QStringLiteral("Page")
                          : QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(count));
    // A page that cannot be read back (the cache file gone) has nothing to say.
    try {
        // For page −1, pageText returns an empty text.
        setAccessibleDescription(pageText(report_.previewPages(), page_));
    } catch (const std::exception&) {
        setAccessibleDescription(QString());
    }
}

void PageView::focusInEvent(QFocusEvent* event) {
    // A repaint is needed because the focus ring is drawn by paintEvent from hasFocus().
    QWidget::focusInEvent(event);
    update();
}

void PageView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QSizeF PageView::paperSize() const {
    if (page_ < 0 || page_ >= report_.previewPages().count())
        return {210 * report::kScreenPixelsPerMm, 297 * report::kScreenPixelsPerMm};
    const auto p = report_.previewPages().page(page_);
    return {p->paperWidth * report::kScreenPixelsPerMm,
            p->paperHeight * report::kScreenPixelsPerMm};
}

void PageView::showPage(int index) {
    page_ = index;
    updateSize();
    updateSpokenText();
    update();
}

void PageView::setZoom(double zoom) {
    zoom_ = zoom;
    updateSize();
    update();
}

// current indexes the whole hit list, which spans all pages, not just the hits on this page.
void PageView::setHits(std::vector<FindHit> hits, int current) {
    hits_ = std::move(hits);
    currentHit_ = current;
    update();
}

void PageView::updateSize() {
    const QSizeF paper = paperSize() * zoom_;
    // The zoomed paper is rounded up, and kPageViewMargin is added on each side at every zoom: at
    // zoom 2 the paper doubles but the margins stay 10 pixels.
    setFixedSize(qCeil(paper.width()) + 2 * kPageViewMargin,
                 qCeil(paper.height()) + 2 * kPageViewMargin);
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (page_ < 0 || page_ >= report_.previewPages().count())
        return;
    const QPointF origin(kPageViewMargin, kPageViewMargin);
    const QSizeF paper = paperSize() * zoom_;
    // The shadow is filled first and offset by 3 pixels, so the page drawn over it leaves a strip
    // visible at the right and bottom.
    painter.fillRect(QRectF(origin + QPointF(3, 3), paper), Qt::black); // shadow
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A page that cannot be drawn (a font gone, the cache file unreadable)
    // says so on the paper: a message box from a paint event would come back
    // with every repaint.
    try {
        report::PageRenderer renderer(report_.measurer());
        renderer.drawPage(painter, report_.previewPages(), page_, origin, zoom_);
    } catch (const std::exception& e) {
        // The error text is drawn in red on white paper, wrapped and inset 20 pixels, and it is
        // drawn again at each repaint.
        painter.fillRect(QRectF(origin, paper), Qt::white);
        painter.setPen(Qt::red);
        painter.drawText(QRectF(origin, paper).adjusted(20, 20, -20, -20), Qt::TextWordWrap,
                         QString::fromUtf8(e.what()));
    }
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        if (hits_[i].page != page_)
            continue;
        // Hit rectangles are in unzoomed pixels from the paper corner, so they are scaled by the
        // zoom and offset by the page origin.
        const QRectF r(origin + hits_[i].rect.topLeft() * zoom_, hits_[i].rect.size() * zoom_);
        const bool current = static_cast<int>(i) == currentHit_;
        // The current hit is orange with an outline; the other hits are a lighter yellow without
        // one.
        painter.fillRect(r, current ? QColor(255, 140, 0, 110) : QColor(255, 235, 0, 90));
        if (current)
            painter.setPen(QPen(QColor(255, 100, 0), 1.5));
        else
            painter.setPen(Qt::NoPen);
        painter.drawRect(r);
    }
    if (hasFocus()) {
        // The dashed ring sits 4 pixels outside the paper and is drawn without antialiasing so its
        // dashes stay crisp.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(origin, paper).adjusted(-4, -4, 4, 4));
    }
}

} // namespace qir::preview
