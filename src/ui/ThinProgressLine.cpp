/*
 * Keeps a done count and a total, both floored at zero, and derives the whole percent from them.
 * Each setter compares the percent before and after, so percentChanged fires only when the whole
 * number moves. A repaint is requested on every change.
 */
#include "ui/ThinProgressLine.h"

#include "ui/Skin.h"

#include <QPainter>
#include <algorithm>

namespace qir::ui {

ThinProgressLine::ThinProgressLine(QWidget* parent) : QWidget(parent) {}

int ThinProgressLine::percent() const {
    if (total_ <= 0)
        return 0;
    // qint64 keeps done*100 from overflowing int. For example, 3 of 7 parts gives 300/7 = 42, and
    // done above total is capped at 100.
    return static_cast<int>(std::clamp<qint64>(qint64(done_) * 100 / total_, 0, 100));
}

void ThinProgressLine::setTotalParts(int total) {
    const int before = percent();
    total_ = std::max(total, 0);
    announce(before);
}

void ThinProgressLine::setPartsDone(int done) {
    const int before = percent();
    done_ = std::max(done, 0);
    announce(before);
}

void ThinProgressLine::announce(int percentBefore) {
    update();
    if (percent() != percentBefore)
        emit percentChanged(percent());
}

void ThinProgressLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int inner = std::max(width() - 2, 0);
    // For example, a 434-pixel line has 432 inner pixels, and at 50 % the 216 pixels from x=1 are
    // lime.
    const int filled = inner * percent() / 100;
    // One pixel of white frame at each end; the line is too thin for more.
    if (filled > 0)
        p.fillRect(QRect(1, 0, filled, height()), colors::progressLime);
}

} // namespace qir::ui
