#include "ui/MultiColumnSort.h"

#include "core/ErrorReport.h"
#include "resultset/ResultSet.h"
#include "ui/grid/LogGrid.h"
#include "ui/grid/LogGridModel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace qir::ui {

MultiColumnSort::MultiColumnSort(LogGrid& grid) : QObject(&grid), grid_(grid) {
    grid_.horizontalHeader()->viewport()->installEventFilter(this);
}

void MultiColumnSort::ctrlTitleClick(int column) {
    // As for a plain title click (LogGrid::DBGrid1TitleClick): let the
    // click's own painting finish before a long sort blocks the thread.
    QCoreApplication::processEvents();
    rs::ResultSet* set = grid_.logModel()->resultSet();
    if (!set)
        return;
    set->setSortFields(rs::withKeyToggled(set->sortFields(), LogGridModel::fieldName(column)));
    grid_.logModel()->refreshTitles();
    if (set->isActive())
        set->first();
}

bool MultiColumnSort::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier)) {
        pressedSection_ = -1;
        return QObject::eventFilter(watched, event);
    }
    QHeaderView* header = grid_.horizontalHeader();
    const int x = mouse->position().toPoint().x();
    const int section = header->logicalIndexAt(x);
    // Near a section's edge the press starts a resize: leave that alone.
    if (header->sectionResizeMode(std::max(section, 0)) == QHeaderView::Interactive &&
        section >= 0) {
        const int left = header->sectionViewportPosition(section);
        const int right = left + header->sectionSize(section);
        if (x - left < 4 || right - x < 4)
            return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        pressedSection_ = section;
    } else {
        if (section >= 0 && section == pressedSection_)
            runReported([&] { ctrlTitleClick(section); }, grid_.window());
        pressedSection_ = -1;
    }
    return true; // the grid's own title click does not see it
}

} // namespace qir::ui
