#pragma once

#include <QString>

namespace qir::rs {
class ResultSet;
}

namespace qir::resultexport {

// The current row of `set` as one line of tab-separated text: DATA, HORA,
// USUARIO, ACAO, TABELA, MODULO and LOG (fetched and kept, as the detail pane
// would), in the export's forms. A field holding a tab, a line break or a
// quote is quoted with doubled quotes inside, as spreadsheets read pasted
// text. Empty when there is no current row.
QString currentRowClipboardText(rs::ResultSet& set);

} // namespace qir::resultexport
