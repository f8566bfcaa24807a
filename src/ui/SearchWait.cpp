/*
 * Keeps the interface thread in a local event loop behind the cancellable wait window while the
 * load step runs on a thread of its own. A timer polls LoadControl for the rows loaded and
 * rewrites the count line when the count changes. The window's cancel signal and an early end of
 * the loop both go to LoadControl::cancel. The step's exception is carried back and rethrown on
 * the calling thread.
 */
#include "ui/SearchWait.h"

#include "resultset/LoadControl.h"
#include "ui/WaitWindow.h"

#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace qir::ui {

// The lambda handed to the guard sets up the window it is given: program-wide modality, the
// visible Cancelar button, and a count line that starts at zero rows.
SearchWait::SearchWait(rs::LoadControl& control)
    : control_(control), guard_(QStringLiteral("Pesquisando"), [&control](Tfrmaguarde& window) {
          window.setWindowModality(Qt::ApplicationModal);
          window.setCancellable();
          window.LMens1->setGeometry(54, 64, 300, 16);
          window.LMens1->setText(progressText(0));
          window.LMens1->show();
          QObject::connect(&window, &Tfrmaguarde::cancelRequested, &window,
                           [&control] { control.cancel(); });
      }) {
    if (Tfrmaguarde* window = guard_.window())
        window->activateWindow();
}

SearchWait::~SearchWait() = default;

QString SearchWait::progressText(qint64 rows) {
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("Pesquisando... %1 %2")
        .arg(brazil.toString(rows), rows == 1 ? QStringLiteral("registro carregado")
                                              : QStringLiteral("registros carregados"));
}

void SearchWait::showProgress() {
    const qint64 rows = control_.rowsLoaded();
    Tfrmaguarde* window = guard_.window();
    // shownRows_ starts at -1, so the first tick always writes the text, even when no row has
    // loaded yet.
    if (rows == shownRows_ || !window)
        return;
    shownRows_ = rows;
    window->LMens1->setText(progressText(rows));
}

void SearchWait::run(const std::function<void()>& step) {
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(kUpdateInterval);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [this] { showProgress(); });
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    {
        // Joined before `loop` goes: the end of the step reaches the loop
        // through its queue.
        const std::jthread loader([&] {
            try {
                step();
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            // Queued, so quit runs on the loop's own thread rather than on the loader thread.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        ticker.start();
        loop.exec();
        ticker.stop();
        // done is still false only when the loop ended for another reason. Cancelling here makes
        // the step return, so the jthread's join at the end of the block does not wait for the
        // whole load.
        if (!done)
            control_.cancel();
    }
    // Rethrown only after the join, once the loader can no longer write failure.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qir::ui
