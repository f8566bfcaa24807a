/*
 * Opens a report's preview window, either modal or free-standing, and can prepare the report after
 * the window is up. ShowReport clears old pages when asked. It then either prepares the report
 * synchronously first (old-style progress), or opens the window and schedules preparation
 * kPrepareDelayMs later on the window's event loop.
 */
#include "report/preview/ShowReport.h"

#include "report/engine/TbndReport.h"
#include "report/preview/MinimizeTogether.h"
#include "report/preview/PreviewWindow.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace qir::preview {
namespace {

void openPreview(report::TbndReport& report, const PreviewHost& host, bool prepareFirst) {
    const bool modal = report.previewOptions.modal;
    if (modal) {
        // The window lives on the stack; exec() blocks until the user closes it.
        PreviewWindow window(report, host.filters, host.parent);
        // Modal and not an MDI child: minimising it minimises the program.
        const MinimizeTogether together(&window);
        if (prepareFirst)
            QTimer::singleShot(kPrepareDelayMs, &window, [&window] { window.prepareReport(); });
        window.exec();
        return;
    }
    // A free window owns itself: it goes when the user closes it.
    auto* window = new PreviewWindow(report, host.filters, host.parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    if (!host.parent)
        window->setWindowFlag(Qt::Window); // its own taskbar entry
    if (prepareFirst) {
        // The guard turns null if the user closes, and so deletes, the window before the timer
        // fires.
        QPointer<PreviewWindow> guard(window);
        QTimer::singleShot(kPrepareDelayMs, window, [guard] {
            if (guard)
                guard->prepareReport();
        });
    }
    window->show();
}

} // namespace

void ShowReport(report::TbndReport& report, const PreviewHost& host, bool clearLastReport) {
    if (clearLastReport)
        report.previewPages().clear();
    if (report.oldStyleProgress) {
        // When preparation fails, no preview opens.
        if (report.prepareReport(false))
            openPreview(report, host, false);
        return;
    }
    openPreview(report, host, true);
}

void ShowPreparedReport(report::TbndReport& report, const PreviewHost& host) {
    openPreview(report, host, false);
}

} // namespace qir::preview
