#include "ui/WaitWindowGuard.h"

#include "ui/ThinProgressLine.h"
#include "ui/WaitWindow.h"

#include <QApplication>
#include <QLabel>

namespace qir::ui {

WaitWindowGuard::WaitWindowGuard(const QString& message,
                                 const std::function<void(Tfrmaguarde&)>& prepare)
    : previouslyActive_(QApplication::activeWindow()), window_(new Tfrmaguarde) {
    frmaguarde = window_;
    window_->LMens->setText(message);
    window_->PB->hide();
    window_->LMTempo->hide();
    window_->LTempo->hide();
    if (prepare)
        prepare(*window_);
    window_->show();
    // Whatever this pass runs (even a step with a wait window of its own)
    // finds its own window in frmaguarde and leaves this one alone.
    QApplication::processEvents();
}

Tfrmaguarde* WaitWindowGuard::window() const {
    return window_;
}

WaitWindowGuard::~WaitWindowGuard() {
    if (frmaguarde == window_)
        frmaguarde = nullptr;
    delete window_.data();
    if (previouslyActive_ && !QApplication::activeWindow())
        QApplication::setActiveWindow(previouslyActive_);
}

} // namespace qir::ui
