#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

// The application's default error report: every failure that no step
// handles ends here and is shown in one box, titled with the application
// title, with the error icon.
namespace qir {

// Raised only to leave an operation; the report shows nothing for it.
class QuietAbort : public std::exception {
public:
    const char* what() const noexcept override { return "quiet abort"; }
};

// The text the report shows for `error`: the message of the first error of a
// chain (an error raised while another was being handled carries the
// earlier one nested), with a full stop added when the message's last
// character has a code above the full stop's.
QString errorReportText(const std::exception& error);

// Shows `error` through the installed Dialogs, unless it is a quiet abort.
// Errors that are not standard exceptions are not the program's own and are
// left alone (rethrown).
void reportError(std::exception_ptr error, QWidget* parent = nullptr);

// Runs `step`; whatever it raises is shown by the report, and the step simply
// stops where it was. Every event handler that can fail runs through here.
template <class Step> void runReported(Step&& step, QWidget* parent = nullptr) {
    try {
        std::forward<Step>(step)();
    } catch (...) {
        reportError(std::current_exception(), parent);
    }
}

} // namespace qir
