#pragma once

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
// Prints the outcome as every command does: the search's refusal on stderr
// (nothing connected, nothing run; returns false), or the count text on
// stdout with `dm.cdsPesq` open (returns true). Throws qir::Error naming what
// failed (the connection or the search).
bool runLogSearch(TdmLog& dm, const CommandOptions& options, ProgressLine& progress);

} // namespace qir::cli
