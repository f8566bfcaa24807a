#pragma once

#include <functional>

class QWidget;

// The first-run check's question to the user: where is the log database?
namespace qir::ui {

// Asks through the connection configuration dialog (modal, owned by
// `owner`) and returns its Tag: 1 when it saved the configuration, 0
// otherwise.
int askForConnectionConfiguration(QWidget* owner);

// Replaces the dialog (tests answer without a window); an empty function puts
// the real dialog back.
void setConnectionConfigurationRunner(std::function<int(QWidget* owner)> runner);

} // namespace qir::ui
