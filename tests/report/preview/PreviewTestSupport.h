#pragma once

#include "report/preview/PreviewWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qir::test {

// The preview window on the screen, if any.
inline preview::PreviewWindow* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = dynamic_cast<preview::PreviewWindow*>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

// Does `press` (a click on a print button, say) and, every few milliseconds
// while a preview is up, also from inside its run, calls `probe` on it until
// that returns true; then the preview is closed, once its run has ended.
// Returns whether a preview was seen at all.
inline bool watchPreview(const std::function<void()>& press,
                         const std::function<bool(preview::PreviewWindow&)>& probe) {
    QTimer timer;
    timer.setInterval(2);
    bool seen = false;
    bool done = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        preview::PreviewWindow* w = shownPreview();
        if (!w || done)
            return;
        seen = true;
        if (probe(*w)) {
            done = true;
            if (!w->preparing())
                w->close();
        }
    });
    timer.start();
    press();
    return seen;
}

} // namespace qir::test
