/*
 * Copies the grid's current row to the clipboard, either when called directly or when the copy
 * keys reach the grid. A missing, inactive or unpositioned result set calls the optional
 * whenNothingToCopy callback instead.
 */
#include "ui/RowCopy.h"

#include "core/ErrorReport.h"
#include "resultexport/RowClipboardText.h"
#include "resultset/ResultSet.h"
#include "ui/grid/LogGrid.h"
#include "ui/grid/LogGridModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace qir::ui {

RowCopy::RowCopy(LogGrid& grid) : QObject(&grid), grid_(grid) {
    // The filter sees the grid's key presses before the grid's own handler does.
    grid_.installEventFilter(this);
}

void RowCopy::copyCurrentRow() {
    rs::ResultSet* set = grid_.logModel()->resultSet();
    // A recNo() of 0 counts as no current row.
    if (!set || !set->isActive() || set->recNo() == 0) {
        if (whenNothingToCopy)
            whenNothingToCopy();
        return;
    }
    QGuiApplication::clipboard()->setText(resultexport::currentRowClipboardText(*set));
}

bool RowCopy::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        runReported([this] { copyCurrentRow(); }, grid_.window());
        // Returning true consumes the key press, so the item view's single-cell copy never runs.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qir::ui
