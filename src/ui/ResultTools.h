#pragma once

#include "resultset/DataLink.h"

#include <QDate>
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPoint;

namespace qir {
class TdmLog;
}

namespace qir::ui {

class AroundWindow;
class LogGrid;
class MultiColumnSort;
class ResultArea;
class RowCopy;
class TimelinePanel;

// The grid's tools beyond the plain result list, all out of the way of the
// window's own look and keys: a context menu on the grid (right click or the
// menu key) with "Copiar linha" (Ctrl+C), "Exportar resultado...",
// "Registros próximos a este..." and "Linha do tempo" (Ctrl+T, which shows
// and hides the timeline panel below the result area); Ctrl+click on a
// column title sorts on several columns.
//
// Without an open result (none searched yet, or the report run closed it)
// the tools have nothing to work on: they say so through notice() instead of
// doing nothing.
class ResultTools final : public QObject, public rs::DataLinkObserver {
    Q_OBJECT
public:
    using FillDates = std::function<void(QDate first, QDate last)>;

    // `dm` may be null (no surrounding entries then). `fillDates` writes a
    // period dragged on the timeline into the search's date fields.
    ResultTools(ResultArea& area, TdmLog* dm, FillDates fillDates, QWidget* window);

    QMenu* contextMenu() const { return menu_; }
    TimelinePanel* timelinePanel() const { return timeline_; }
    QAction* copyAction() const { return copy_; }
    QAction* exportAction() const { return export_; }
    QAction* aroundAction() const { return around_; }
    QAction* timelineAction() const { return timelineToggle_; }

    // The menu's commands. The export confirms the file it wrote.
    void exportResult();
    AroundWindow* openAround();
    void toggleTimeline();

    // What a tool could not do and why; empty when a new result opens.
    static QString noResultNotice();

signals:
    void notice(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dataSetOpened() override { emit notice(QString()); }
    bool hasResult() const;
    // `viewportPos`: where the mouse was in the grid's viewport, or nullopt
    // for the menu key (the menu then opens at the current cell).
    void showMenu(std::optional<QPoint> viewportPos);

    ResultArea& area_;
    LogGrid& grid_;
    TdmLog* dm_;
    QWidget* window_;
    TimelinePanel* timeline_;
    RowCopy* rowCopy_;
    MultiColumnSort* multiSort_;
    QMenu* menu_;
    QAction* copy_;
    QAction* export_;
    QAction* around_;
    QAction* timelineToggle_;
};

} // namespace qir::ui
