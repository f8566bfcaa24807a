#pragma once

#include "report/preview/PreviewWindow.h"

#include <QApplication>
#include <QWidget>

namespace qir::test {

// The preview window on the screen, if any.
inline preview::PreviewWindow* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = dynamic_cast<preview::PreviewWindow*>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

} // namespace qir::test
