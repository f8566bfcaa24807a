/*
 * Draws a timeline as a bar chart and maps x positions back to bars. paint() and barAt() both take
 * the plot from plotArea() and the slot width from barSlot(), so a click lands on the bar drawn
 * under it. Bars sit in equal slots from the plot's left edge, each at most kMaxBarSlot wide.
 * saveTimelinePng() paints the same chart onto an image and writes it through AtomicFile.
 */
#include "timeline/TimelineChart.h"

#include "core/AtomicFile.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace qir::timeline {
namespace {

const QColor kBar(64, 128, 128);
const QColor kSelection(255, 255, 206);
const QColor kAxis(128, 128, 128);

// Margins around the plot, in pixels: kLeft holds the count labels, kTop the title and kBottom the
// period captions.
constexpr int kLeft = 48;
constexpr int kTop = 20;
constexpr int kRight = 8;
constexpr int kBottom = 18;
// A result of a few periods still looks like a chart, not a filled box.
constexpr double kMaxBarSlot = 48;

// The plot's width shared evenly among the bars, capped: 800 pixels for 4 bars gives 48, not 200,
// while 1000 bars in 800 pixels give 0.8. Callers pass a positive count.
double barSlot(const QRect& plot, int bars) {
    return std::min(kMaxBarSlot, double(plot.width()) / bars);
}

} // namespace

QRect TimelineChart::plotArea(const QRect& area) {
    return area.adjusted(kLeft, kTop, -kRight, -kBottom);
}

QString TimelineChart::title(Period period) {
    switch (period) {
    case Period::Hour:
        return QStringLiteral("Registros por hora");
    case Period::Day:
        return QStringLiteral("Registros por dia");
    case Period::Month:
        return QStringLiteral("Registros por mês");
    }
    return {};
}

std::optional<int> TimelineChart::barAt(const QRect& area, int x, bool clamp) const {
    const QRect plot = plotArea(area);
    const int n = static_cast<int>(timeline_.counts.size());
    if (n == 0 || plot.width() <= 0)
        return std::nullopt;
    const double width = barSlot(plot, n);
    // Floor rather than truncation, so x a little left of the plot gives -1 and counts as beyond
    // the start: with a slot of 8, x three pixels left gives floor(-0.375) = -1, not 0.
    const int bar = static_cast<int>(std::floor((x - plot.left()) / width));
    if (bar < 0 || bar >= n) {
        if (!clamp)
            return std::nullopt;
        return bar < 0 ? 0 : n - 1;
    }
    return bar;
}

void TimelineChart::paint(QPainter& painter, const QRect& area, std::optional<int> selectedFirst,
                          std::optional<int> selectedLast) const {
    painter.save();
    painter.fillRect(area, Qt::white);
    const QRect plot = plotArea(area);
    const QFontMetrics fm = painter.fontMetrics();
    painter.setPen(Qt::black);
    painter.drawText(QRect(area.left() + 4, area.top(), area.width() - 8, kTop),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     title(timeline_.period) + QStringLiteral(" (%1)").arg(timeline_.total()));
    const int n = static_cast<int>(timeline_.counts.size());
    const int maxCount = timeline_.maxCount();
    if (n == 0 || plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return;
    }
    const double width = barSlot(plot, n);
    // Rounds i * width to whole pixels, so fractional slots still meet edge to edge; barLeft(i +
    // 1) - 1 is the last pixel of bar i.
    const auto barLeft = [&](int i) {
        return plot.left() + static_cast<int>(std::lround(i * width));
    };

    if (selectedFirst && selectedLast) {
        // Ordering the two indexes gives the same rectangle for either selection order. The
        // rectangle spans from the lower bar's left edge to just before the bar after the higher
        // one.
        const int a = std::min(*selectedFirst, *selectedLast);
        const int b = std::max(*selectedFirst, *selectedLast);
        painter.fillRect(
            QRect(QPoint(barLeft(a), plot.top()), QPoint(barLeft(b + 1) - 1, plot.bottom())),
            kSelection);
    }
    // A one-pixel gap only when slots are at least 4 pixels wide; narrower bars would be mostly
    // gap.
    const int gap = width >= 4 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const int count = timeline_.counts[static_cast<std::size_t>(i)];
        // An empty period draws nothing but keeps its slot, so later bars stay in place.
        if (count == 0)
            continue;
        // Heights are scaled to the largest count, with at least one pixel so that small counts
        // still show. In a 200-pixel plot with a largest count of 300, a count of 3 gives 2
        // pixels, and a count of 1 gives round(0.67) = 1.
        const int height =
            std::max(1, static_cast<int>(std::lround(double(count) * plot.height() / maxCount)));
        const int left = barLeft(i);
        const int right = std::max(left, barLeft(i + 1) - 1 - gap);
        painter.fillRect(
            QRect(QPoint(left, plot.bottom() - height + 1), QPoint(right, plot.bottom())), kBar);
    }

    painter.setPen(kAxis);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(Qt::black);
    painter.drawText(QRect(area.left(), plot.top() - fm.height() / 2, kLeft - 4, fm.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(maxCount));
    painter.drawText(QRect(area.left(), plot.bottom() - fm.height() / 2, kLeft - 4, fm.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));

    // Period texts below the axis, as many as fit without touching.
    const int labelWidth =
        fm.horizontalAdvance(periodCaption(timeline_.period, timeline_.firstKey)) + 12;
    // How many slots one caption covers, measured on the first caption and used for every one. A
    // slot of 8 and a caption of 90 give ceil(11.25) = 12, so every twelfth bar is labelled.
    const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / width)));
    for (int i = 0; i < n; i += every) {
        // Stops before a caption would run past the right margin; the first caption is drawn even
        // in a chart too narrow for it.
        if (barLeft(i) + labelWidth > plot.right() + kRight && i != 0)
            break;
        const QString text = periodCaption(timeline_.period, timeline_.firstKey + i);
        painter.drawText(QRect(barLeft(i), plot.bottom() + 2, labelWidth, kBottom - 2),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.restore();
}

void saveTimelinePng(const Timeline& timeline, const QString& fileName, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so it has finished with the image before the image is
        // saved.
        QPainter painter(&image);
        TimelineChart(timeline).paint(painter, image.rect());
    }
    AtomicFile file(fileName);
    // commit() is reached only when the PNG was written; otherwise throwCannotCreate raises first.
    if (!image.save(&file.device(), "PNG"))
        throwCannotCreate(fileName, file.device().errorString());
    file.commit();
}

} // namespace qir::timeline
