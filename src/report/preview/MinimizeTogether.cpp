/*
 * Keeps a modal window and the program's other windows minimised and restored together. The object
 * filters events on the modal window. When that window is minimised, it minimises every visible
 * ordinary top-level window, records it in others_ and filters its events too. Restoring the modal
 * window, or restoring one of those windows after it was seen minimised, brings everything back.
 * changing_ makes the filter ignore the state changes these methods cause themselves.
 */
#include "report/preview/MinimizeTogether.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <algorithm>

namespace qir::preview {
namespace {

bool isOrdinaryWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    // Only plain windows and dialogs are minimised; tool windows, popups and other window types
    // are left alone.
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

MinimizeTogether::MinimizeTogether(QWidget* modalWindow) : modal_(modalWindow) {
    modal_->installEventFilter(this);
}

MinimizeTogether::~MinimizeTogether() {
    // The program goes on without the modal window: nothing stays minimised
    // on its account.
    restoreAll();
}

bool MinimizeTogether::eventFilter(QObject* watched, QEvent* event) {
    // Every branch passes the event on by returning the base result, so watched windows still
    // receive their state changes.
    if (event->type() != QEvent::WindowStateChange || changing_)
        return QObject::eventFilter(watched, event);
    if (watched == modal_) {
        if (modal_->isMinimized())
            minimizeOthers();
        else
            restoreAll();
        return QObject::eventFilter(watched, event);
    }
    const auto other = std::find_if(others_.begin(), others_.end(),
                                    [&](const Other& o) { return o.window == watched; });
    // The QPointer is null when that window has been destroyed since it was minimised.
    if (other == others_.end() || !other->window)
        return QObject::eventFilter(watched, event);
    // A restored state reported before the window was first seen minimised is one of the
    // intermediate states of minimising, not a user restore, so it is ignored.
    if (other->window->isMinimized()) {
        other->seenMinimized = true;
    } else if (other->seenMinimized) {
        // Another window brought back (from the taskbar, say) brings back
        // the window the program waits for.
        const QScopedValueRollback guard(changing_, true);
        // Only the minimised bit is cleared, so a maximised modal window comes back maximised.
        modal_->setWindowState(modal_->windowState() & ~Qt::WindowMinimized);
        modal_->show();
        modal_->raise();
        modal_->activateWindow();
        restoreAll();
    }
    return QObject::eventFilter(watched, event);
}

void MinimizeTogether::minimizeOthers() {
    const QScopedValueRollback guard(changing_, true);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Windows that are already minimised are skipped and never recorded, so restoreAll() does
        // not bring back windows the user had minimised on purpose.
        if (w == modal_ || !w->isVisible() || w->isMinimized() || !isOrdinaryWindow(w))
            continue;
        others_.push_back({w, false});
        w->installEventFilter(this);
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
}

void MinimizeTogether::restoreAll() {
    const QScopedValueRollback guard(changing_, true);
    // The list is moved out first, so others_ is already empty while windows are restored, and
    // events arriving during the loop match nothing.
    const std::vector<Other> others = std::move(others_);
    others_.clear();
    for (const Other& other : others) {
        QWidget* const w = other.window;
        if (!w)
            continue;
        w->removeEventFilter(this);
        if (w->isMinimized()) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
        }
    }
    // The modal window is raised only when something was brought back, keeping it above the
    // restored windows.
    if (!others.empty())
        modal_->raise();
}

} // namespace qir::preview
