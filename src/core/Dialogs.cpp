/*
 * Keeps the installed Dialogs behind a global pointer that falls back to a static implementation,
 * which prints title and text to standard error and ignores quit requests.
 */
#include "core/Dialogs.h"

#include <cstdio>

namespace qir {
namespace {

class StandardErrorDialogs final : public Dialogs {
public:
    void showMessage(QWidget*, const QString& title, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
    }
    void quitProgram() override {}
};

StandardErrorDialogs gFallback;
Dialogs* gDialogs = &gFallback;

} // namespace

Dialogs& dialogs() {
    return *gDialogs;
}

void setDialogs(Dialogs* implementation) {
    // A null argument puts the fallback back, so dialogs() never dereferences null.
    gDialogs = implementation ? implementation : &gFallback;
}

} // namespace qir
