#pragma once

#include "ui/WaitWindowGuard.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace qir::rs {
class LoadControl;
}

// The wait window of a search the user may stop.
namespace qir::ui {

// Puts the wait window up with the message "Pesquisando", the rows loaded
// so far below it and "Cancelar"; that button and Escape stop the load
// through `control`. The window is modal to the whole program while it is
// up, so that nothing else (a second search, closing the window, printing)
// can start while the interface thread runs its event loop for it.
class SearchWait {
public:
    explicit SearchWait(rs::LoadControl& control);
    ~SearchWait();
    SearchWait(const SearchWait&) = delete;
    SearchWait& operator=(const SearchWait&) = delete;

    // Runs `step` on a thread of its own while the event loop runs here,
    // and returns when it ends, throwing what it threw. Should the event
    // loop be told to end first (the program quits), the load is stopped
    // and waited for.
    void run(const std::function<void()>& step);

    // "Pesquisando... 1.234.567 registros carregados": the count with the
    // Brazilian thousands separator.
    static QString progressText(qint64 rows);

    // Milliseconds between two updates of the count.
    static constexpr int kUpdateInterval = 200;

private:
    void showProgress();

    rs::LoadControl& control_;
    WaitWindowGuard guard_;
    qint64 shownRows_ = -1;
};

} // namespace qir::ui
