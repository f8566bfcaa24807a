#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// Puts the wait window up for one blocking step and takes it down again
// however the step ends.
namespace qir::ui {

class Tfrmaguarde;

class WaitWindowGuard {
public:
    // Creates the wait window, holds it in frmaguarde, sets its message,
    // hides the progress line and the time labels, shows it and lets the
    // event loop handle what is pending once, so that it is painted before
    // the interface thread blocks.
    // `prepare`, when given, sets the window up further before it is shown.
    explicit WaitWindowGuard(const QString& message,
                             const std::function<void(Tfrmaguarde&)>& prepare = {});

    // The window this guard made, or null once something closed it.
    Tfrmaguarde* window() const;
    // Destroys the window this guard made (never another guard's), clears
    // frmaguarde when it still holds that window, and gives the activation
    // back to the window that had it, should the window system not do so.
    ~WaitWindowGuard();
    WaitWindowGuard(const WaitWindowGuard&) = delete;
    WaitWindowGuard& operator=(const WaitWindowGuard&) = delete;

private:
    QPointer<QWidget> previouslyActive_;
    // Something may close the window meanwhile (it then clears frmaguarde
    // itself): the pointer follows that.
    QPointer<Tfrmaguarde> window_;
};

} // namespace qir::ui
