#include "ui/FirstRunConfiguration.h"

#include "ui/config/FrmConfig_Conexao.h"

namespace qir::ui {
namespace {

std::function<int(QWidget*)>& replacement() {
    static std::function<int(QWidget*)> runner;
    return runner;
}

} // namespace

int askForConnectionConfiguration(QWidget* owner) {
    return replacement() ? replacement()(owner) : runConnectionConfiguration(owner);
}

void setConnectionConfigurationRunner(std::function<int(QWidget*)> runner) {
    replacement() = std::move(runner);
}

} // namespace qir::ui
