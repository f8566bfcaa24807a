/*
 * Adds the grid's tools: a context menu with copy row, export, records-around and timeline
 * commands, the timeline panel below the result area, row copying and Ctrl+click multi-column
 * sort. The event filter on the grid and on its viewport opens the context menu. showMenu then
 * sets each command's enabled state from the current result set, and the commands check that state
 * again when chosen. Commands run through runReported against the window, and a missing result is
 * reported through the notice signal, not a message box.
 */
#include "ui/ResultTools.h"

#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/StartupRules.h"
#include "resultset/ResultSet.h"
#include "ui/AroundWindow.h"
#include "ui/LogXmlExport.h"
#include "ui/MultiColumnSort.h"
#include "ui/ResultArea.h"
#include "ui/ResultExportAction.h"
#include "ui/RowCopy.h"
#include "ui/TimelinePanel.h"
#include "ui/grid/LogGrid.h"
#include "ui/grid/LogGridModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>

namespace qir::ui {

ResultTools::ResultTools(ResultArea& area, TdmLog* dm, FillDates fillDates, QWidget* window)
    : QObject(&area), area_(area), grid_(*area.DBGrid1()), dm_(dm), window_(window) {
    // The link is dereferenced without a check, so the grid's model must already have a data link.
    rs::DataLink& link = *grid_.logModel()->dataLink();
    // Made inside the area: a widget without a parent would be a window, and
    // a screen reader told so once keeps calling it one.
    timeline_ = new TimelinePanel(link, std::move(fillDates), &area);
    area.addPanelBelow(timeline_);
    rowCopy_ = new RowCopy(grid_);
    // A copy with nothing to copy raises a notice only when no result is open; an open result with
    // no current row stays silent.
    rowCopy_->whenNothingToCopy = [this] {
        if (!hasResult())
            emit notice(noResultNotice());
    };
    link.addObserver(this);
    multiSort_ = new MultiColumnSort(grid_);

    menu_ = new QMenu(&grid_);
    menu_->setObjectName(QStringLiteral("pmGrid"));
    // A disabled command tells why in its tooltip.
    menu_->setToolTipsVisible(true);
    const auto reported = [this](auto handler) {
        return [this, handler] { runReported([&] { handler(); }, window_); };
    };
    copy_ = menu_->addAction(QStringLiteral("&Copiar linha"));
    copy_->setShortcut(QKeySequence::Copy); // shown; the grid's key filter does the copying
    connect(copy_, &QAction::triggered, this, reported([this] { rowCopy_->copyCurrentRow(); }));
    export_ = menu_->addAction(QStringLiteral("&Exportar resultado..."));
    connect(export_, &QAction::triggered, this, reported([this] { exportResult(); }));
    around_ = menu_->addAction(QStringLiteral("&Registros próximos a este..."));
    connect(around_, &QAction::triggered, this, reported([this] { openAround(); }));
    menu_->addSeparator();
    // Owned by the window and added to it, so Ctrl+T works anywhere in the window, not only while
    // the menu is open.
    timelineToggle_ = new QAction(QStringLiteral("&Linha do tempo"), window);
    timelineToggle_->setCheckable(true);
    timelineToggle_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    timelineToggle_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(timelineToggle_);
    menu_->addAction(timelineToggle_);
    connect(timelineToggle_, &QAction::triggered, this, reported([this] { toggleTimeline(); }));

    grid_.installEventFilter(this);
    grid_.viewport()->installEventFilter(this);
}

QString ResultTools::noResultNotice() {
    return QStringLiteral("Nenhum resultado aberto (a impressão fecha o resultado): "
                          "pesquise novamente para copiar ou exportar.");
}

bool ResultTools::hasResult() const {
    const rs::ResultSet* set = grid_.logModel()->resultSet();
    return set && set->isActive();
}

bool ResultTools::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    std::optional<QPoint> pos;
    if (menuEvent->reason() == QContextMenuEvent::Mouse)
        pos = watched == grid_.viewport() ? menuEvent->pos()
                                          : grid_.viewport()->mapFrom(&grid_, menuEvent->pos());
    runReported([&] { showMenu(pos); }, window_);
    // Context menu events are always consumed, so the grid's own menu handling never runs.
    return true;
}

void ResultTools::showMenu(std::optional<QPoint> viewportPos) {
    rs::ResultSet* set = grid_.logModel()->resultSet();
    // Without a mouse position the menu opens just under the current cell, 8 pixels in, or at (4,
    // 4) when there is no current cell.
    QPoint at = viewportPos.value_or(QPoint(4, 4));
    if (viewportPos) {
        // A right click on a row makes it the current row first, as in a list.
        const QModelIndex under = grid_.indexAt(*viewportPos);
        if (under.isValid())
            grid_.setCurrentIndex(under);
    } else if (grid_.currentIndex().isValid()) {
        const QRect cell = grid_.visualRect(grid_.currentIndex());
        at = QPoint(cell.left() + 8, cell.bottom());
    }
    // A recNo of 0 means no current row. Copying and the records-around window need a current row;
    // export needs only an open set.
    const bool hasRow = set && set->isActive() && set->recNo() > 0;
    copy_->setEnabled(hasRow);
    export_->setEnabled(set && set->isActive());
    around_->setEnabled(hasRow && dm_);
    const QString why = hasResult() ? QString() : noResultNotice();
    for (QAction* a : {copy_, export_, around_})
        a->setToolTip(a->isEnabled() ? QString() : why);
    if (!why.isEmpty())
        emit notice(why);
    timelineToggle_->setChecked(timeline_->isVisible());
    menu_->popup(grid_.viewport()->mapToGlobal(at));
}

void ResultTools::exportResult() {
    rs::ResultSet* set = grid_.logModel()->resultSet();
    if (!set || !set->isActive()) {
        emit notice(noResultNotice());
        return;
    }
    // Confirmed as "&Exportar XML" confirms its file.
    if (const std::optional<QString> written = exportWholeResult(*set, window_))
        dialogs().showMessage(window_, startup::kApplicationTitle, logXmlGeneratedMessage(*written),
                              MessageIcon::Information);
}

AroundWindow* ResultTools::openAround() {
    rs::ResultSet* set = grid_.logModel()->resultSet();
    // Returns null, with no notice, unless a data module exists and the set has a current row.
    if (!dm_ || !set || !set->isActive() || set->recNo() == 0)
        return nullptr;
    const rs::FieldValue id = set->fieldValue(QStringLiteral("ID"));
    const rs::FieldValue date = set->fieldValue(QStringLiteral("DATA"));
    const rs::FieldValue time = set->fieldValue(QStringLiteral("HORA"));
    // Also null when ID, DATA or HORA does not hold the expected type.
    if (!std::holds_alternative<double>(id) || !std::holds_alternative<rs::DayNumber>(date) ||
        !std::holds_alternative<rs::TimeOfDay>(time))
        return nullptr;
    ChosenEntry entry;
    entry.id = std::get<double>(id);
    entry.date = rs::dateFromDayNumber(std::get<rs::DayNumber>(date));
    entry.time =
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::get<rs::TimeOfDay>(time).ms));
    auto* window = new AroundWindow(*dm_, entry, window_);
    // Centred over the window it came from, kept on that screen.
    QRect place(QPoint(), window->size());
    place.moveCenter(window_->window()->frameGeometry().center());
    if (const QScreen* screen = window_->screen()) {
        const QRect free = screen->availableGeometry();
        // Clamped to the screen's free area. On a screen 1920 pixels wide, a 600-pixel window
        // centred at x 1800 would start at 1500 and moves to 1919 - 600 = 1319. max keeps the left
        // edge when the window is wider than the screen.
        place.moveLeft(std::clamp(place.left(), free.left(),
                                  std::max(free.left(), free.right() - place.width())));
        place.moveTop(std::clamp(place.top(), free.top(),
                                 std::max(free.top(), free.bottom() - place.height())));
    }
    window->move(place.topLeft());
    window->show();
    return window;
}

void ResultTools::toggleTimeline() {
    timeline_->setVisible(!timeline_->isVisible());
    timelineToggle_->setChecked(timeline_->isVisible());
}

} // namespace qir::ui
