#include "ui/FirstRunConfiguration.h"

namespace qir::ui {
namespace {

std::function<int(QWidget*)>& replacement() {
    static std::function<int(QWidget*)> runner;
    return runner;
}

// This build carries no configuration dialog, so nothing can be saved: the
// answer is "not saved", and start-up ends with its message.
int runBuiltInDialog(QWidget*) { return 0; }

} // namespace

int runConnectionConfiguration(QWidget* owner) {
    return replacement() ? replacement()(owner) : runBuiltInDialog(owner);
}

void setConnectionConfigurationRunner(std::function<int(QWidget*)> runner) {
    replacement() = std::move(runner);
}

} // namespace qir::ui
