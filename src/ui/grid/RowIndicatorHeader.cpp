#include "ui/grid/RowIndicatorHeader.h"

#include <QPainter>
#include <QPolygon>

namespace qir::ui {

RowIndicatorHeader::RowIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // Every row has the same height; the header then keeps no per-row
    // sizes worth measuring, whatever the number of rows.
    setSectionResizeMode(QHeaderView::Fixed);
    // Clickable so that a click moves to the row (the grid listens to
    // sectionPressed); sections are never highlighted.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void RowIndicatorHeader::setCurrentRow(int row) {
    if (row == currentRow_)
        return;
    currentRow_ = row;
    viewport()->update();
}

QSize RowIndicatorHeader::sizeHint() const {
    return {kWidth, length()};
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    const QPalette& pal = palette();
    painter->fillRect(rect, pal.color(QPalette::Button));
    // A raised fixed cell: light top and left edges, dark bottom and right.
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());

    if (logicalIndex != currentRow_)
        return;
    // The mark points right, towards the current row's cells.
    const int midY = rect.top() + rect.height() / 2;
    const int left = rect.left() + 3;
    const QPolygon triangle(
        {QPoint(left, midY - 4), QPoint(left + 4, midY), QPoint(left, midY + 4)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::black);
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace qir::ui
