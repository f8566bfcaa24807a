#include "ui/FixedBorder.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace qir::ui {
namespace {

bool inNormalState(const QWidget* window) {
    return !(window->windowState() &
             (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

} // namespace

FixedBorder::FixedBorder(QWidget* window, QSize normalSize)
    : QObject(window), window_(window), normalSize_(normalSize) {
    window_->installEventFilter(this);
}

bool FixedBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && !pending_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)) {
        // The window system may report a maximised size a moment before
        // the state that goes with it: look again once both have arrived.
        pending_ = true;
        QTimer::singleShot(100, this, &FixedBorder::restoreNormalSize);
    }
    return QObject::eventFilter(watched, event);
}

void FixedBorder::restoreNormalSize() {
    pending_ = false;
    if (window_->isVisible() && inNormalState(window_) && window_->size() != normalSize_)
        window_->resize(normalSize_);
}

} // namespace qir::ui
