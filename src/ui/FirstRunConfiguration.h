#pragma once

#include <functional>

class QWidget;

// The first-run check's question to the user: where is the log database?
namespace qir::ui {

// Shows the connection configuration dialog modally, owned by `owner`, and
// returns its Tag: 1 when it saved the configuration, 0 otherwise.
int runConnectionConfiguration(QWidget* owner);

// Replaces the dialog (tests answer without a window); an empty function puts
// the real dialog back.
void setConnectionConfigurationRunner(std::function<int(QWidget* owner)> runner);

} // namespace qir::ui
