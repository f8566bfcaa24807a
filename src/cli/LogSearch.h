#pragma once

#include <QString>
#include <optional>

namespace qir {
class TdmLog;
}

namespace qir::cli {

class ProgressLine;
struct CommandOptions;

// Whether a search prints its count text on stdout (not when stdout carries
// the result itself).
enum class CountText { Print, Omit };

// The viewer's "&Pesquisar" without its window: the statement from the
// search core, the log connection opened by the data module (qir.ini read
// afresh, the account probe included), `cdsPesq` closed and opened on it.
// A --sort order is set on `cdsPesq` first, as a column title clicked before
// the search would have been. With --around the statement is the entries
// around that entry instead (AroundSearch.h).
//
// Prints the outcome as every command does: the search's refusal on stderr
// (nothing connected, nothing run; returns false), or the count text on
// stdout with `dm.cdsPesq` open (returns true). Throws qir::Error naming what
// failed (the connection or the search).
bool runLogSearch(TdmLog& dm, const CommandOptions& options, ProgressLine& progress,
                  CountText count = CountText::Print);

// The first half of runLogSearch(): the content index set on `dm`, the
// statement built (or the refusal printed on stderr: none) and the log
// connection opened.
std::optional<QString> prepareLogSearch(TdmLog& dm, const CommandOptions& options,
                                        ProgressLine& progress);

// Opens the log connection; a failure reads "Cannot connect to the log
// database <database>: <reason>".
void connectLogDatabase(TdmLog& dm, ProgressLine& progress);

// Runs `statement` into `dm.cdsPesq` (connected) with the options' sort
// order; failures read "The search failed: ..." or "Sorting by X failed: ...".
void openSearchResult(TdmLog& dm, const QString& statement, const CommandOptions& options,
                      ProgressLine& progress);

} // namespace qir::cli
