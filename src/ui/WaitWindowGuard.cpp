#include "ui/WaitWindowGuard.h"

#include "ui/ThinProgressLine.h"
#include "ui/WaitWindow.h"

#include <QApplication>
#include <QLabel>

namespace qir::ui {

WaitWindowGuard::WaitWindowGuard(const QString& message)
    : previouslyActive_(QApplication::activeWindow()) {
    frmaguarde = new Tfrmaguarde;
    frmaguarde->LMens->setText(message);
    frmaguarde->PB->hide();
    frmaguarde->LMTempo->hide();
    frmaguarde->LTempo->hide();
    frmaguarde->show();
    QApplication::processEvents();
}

WaitWindowGuard::~WaitWindowGuard() {
    // The window may already be gone if something closed it meanwhile.
    Tfrmaguarde* window = frmaguarde;
    frmaguarde = nullptr;
    delete window;
    if (previouslyActive_ && !QApplication::activeWindow())
        QApplication::setActiveWindow(previouslyActive_);
}

} // namespace qir::ui
