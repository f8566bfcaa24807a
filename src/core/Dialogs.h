#pragma once

#include <QString>

class QWidget;

namespace qir {

enum class MessageIcon { Information, Error };

// The program's only way to put up a message box or to end itself. The
// viewer installs the real boxes at start-up; tests install a recorder, so
// that nothing blocks and every message can be checked.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal box with one OK button; returns once the user closed it.
    // `parent` may be null. The text is the program's own, control
    // characters included (a lone carriage return breaks the line).
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text,
                             MessageIcon icon) = 0;

    // Asks the event loop to end once the event being handled is done.
    virtual void quitProgram() = 0;
};

// The installed implementation. Before one is installed, messages go to the
// standard error stream and quitting does nothing.
Dialogs& dialogs();
// Installs `implementation` (not owned; must outlive its use); nullptr puts
// the standard-error fallback back.
void setDialogs(Dialogs* implementation);

} // namespace qir
