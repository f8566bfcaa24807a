#pragma once

namespace qir::rs {
class ResultSet;
}

namespace qir::cli {

class ProgressLine;
struct CommandOptions;

// Writes the whole result (every row in the order of the search's sort, every
// log text) for --csv FILE and --xlsx FILE. "--csv -" streams to stdout in
// UTF-8 (a terminal or a pager shows the entries themselves); a CSV file is
// Windows-1252 as the report's CSV, or UTF-8 with a byte-order mark with
// --encoding utf-8. Files appear whole or not at all; failures throw
// qir::Error naming the file.
void writeResultTables(rs::ResultSet& set, const CommandOptions& options, ProgressLine& progress);

// Whether --csv - sends the result to stdout (the count text then stays off).
bool resultGoesToStdout(const CommandOptions& options);

} // namespace qir::cli
