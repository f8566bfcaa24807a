#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Puts the wait window up for one blocking step and takes it down again
// however the step ends.
namespace qir::ui {

class WaitWindowGuard {
public:
    // Creates the wait window, holds it in frmaguarde, sets its message,
    // hides the progress line and the time labels, shows it and lets the
    // event loop handle what is pending once, so that it is painted before
    // the interface thread blocks.
    explicit WaitWindowGuard(const QString& message);
    // Clears frmaguarde, then destroys the window and gives the activation
    // back to the window that had it, should the window system not do so.
    ~WaitWindowGuard();
    WaitWindowGuard(const WaitWindowGuard&) = delete;
    WaitWindowGuard& operator=(const WaitWindowGuard&) = delete;

private:
    QPointer<QWidget> previouslyActive_;
};

} // namespace qir::ui
