#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace qir::rs {
class ResultSet;
}

namespace qir::ui {

// "Exportar resultado...": asks for the file and its format, then writes
// every row of `set` in the grid's order with a progress window whose
// "Cancelar" stops it (the file is then left as it was). Errors reach the
// caller (the default error report). Returns the file written, if any.
std::optional<QString> exportWholeResult(rs::ResultSet& set, QWidget* parent);

} // namespace qir::ui
