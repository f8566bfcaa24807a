/*
 * Runs the connection configuration dialog, or a replacement function kept in a function-local
 * static.
 */
#include "ui/FirstRunConfiguration.h"

#include "ui/config/FrmConfig_Conexao.h"

namespace qir::ui {
namespace {

std::function<int(QWidget*)>& replacement() {
    static std::function<int(QWidget*)> runner;
    return runner;
}

int runBuiltInDialog(QWidget* owner) {
    return execConnectionConfigurationDialog(owner);
}

} // namespace

int runConnectionConfiguration(QWidget* owner) {
    // An empty std::function tests false, so clearing the replacement falls back to the built-in
    // dialog.
    return replacement() ? replacement()(owner) : runBuiltInDialog(owner);
}

void setConnectionConfigurationRunner(std::function<int(QWidget*)> runner) {
    replacement() = std::move(runner);
}

} // namespace qir::ui
