#pragma once

#include "app/search/SearchStatement.h"

#include <optional>

namespace qir {
class TdmLog;
}

namespace qir::cli {

class ProgressLine;
struct CommandOptions;

// The viewer's "&Pesquisar" without its window: the statement from the
// search core, the log connection opened by the data module (qir.ini read
// afresh, the account probe included), `cdsPesq` closed and opened on it.
// A --sort field is set on `cdsPesq` first, as a column title clicked before
// the search would have been.
//
// Returns the search's refusal (nothing connected, nothing run), or nothing
// with `dm.cdsPesq` open. Throws qir::Error with one line naming what failed
// (the connection or the search).
std::optional<search::Refusal> runLogSearch(TdmLog& dm, const CommandOptions& options,
                                            ProgressLine& progress);

} // namespace qir::cli
