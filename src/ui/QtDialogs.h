#pragma once

#include "core/Dialogs.h"

// The real message boxes and the real end of the program.
namespace qir::ui {

class QtDialogs final : public Dialogs {
public:
    void showMessage(QWidget* parent, const QString& title, const QString& text,
                     MessageIcon icon) override;
    void quitProgram() override;
};

// A carriage return not followed by a line feed breaks the line, as it does
// in the suite's own message boxes; the box's text layout needs line feeds.
QString withLineFeeds(const QString& text);

} // namespace qir::ui
