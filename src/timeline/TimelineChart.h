#pragma once

#include "timeline/Timeline.h"

#include <QRect>
#include <QSize>
#include <optional>

class QPainter;

namespace qir::timeline {

// The bar chart of a timeline: a title naming the period ("Registros por
// dia"), one bar per period scaled to the largest count, the largest count
// on the left and period texts below. The same drawing serves the viewer's
// panel and the PNG file of the command line.
class TimelineChart {
public:
    explicit TimelineChart(const Timeline& timeline) : timeline_(timeline) {}

    // Bars `selectedFirst`..`selectedLast` (indexes into counts, either order)
    // get a highlighted background.
    void paint(QPainter& painter, const QRect& area,
               std::optional<int> selectedFirst = std::nullopt,
               std::optional<int> selectedLast = std::nullopt) const;

    // The bar index whose column holds `x` in a chart painted in `area`;
    // the nearest bar for x beyond the ends when `clamp`, otherwise nullopt.
    std::optional<int> barAt(const QRect& area, int x, bool clamp = false) const;

    // The rectangle the bars are drawn in.
    static QRect plotArea(const QRect& area);

    static QString title(Period period);

private:
    const Timeline& timeline_;
};

// The chart drawn on a white picture of `size`, saved as PNG to `fileName`
// whole or not at all. Throws qir::FileWriteError ("Cannot create file ...").
void saveTimelinePng(const Timeline& timeline, const QString& fileName,
                     QSize size = QSize(1000, 320));

} // namespace qir::timeline
