#pragma once

#include "resultset/SortField.h"
#include "search/FilterTexts.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

// The options shared by sql, search and report: the eight filters, the sort
// field and the output files. Each command says which it accepts; anything
// else is a UsageError.
namespace qir::cli {

enum OptionGroup : unsigned {
    kFilterOptions = 1u << 0,   // the filter fields' options (search/FilterFields.h)
    kSortOption = 1u << 1,      // --sort FIELD
    kXmlOption = 1u << 2,       // --xml FILE
    kLayoutOption = 1u << 3,    // --layout FILE
    kExportOption = 1u << 4,    // --export FORMAT FILE
    kTableOptions = 1u << 5,    // --csv FILE (or -) --encoding ENC --xlsx FILE
    kAroundOptions = 1u << 6,   // --around ID --minutes N
    kTimelineOptions = 1u << 7, // --by PERIOD --png FILE
    kNoIndexOption = 1u << 8,   // --no-index
};

struct ExportTarget {
    QString format; // a filter's short name, as given
    QString fileName;
};

struct CommandOptions {
    // The filter fields as the window would hold them: dates and times typed
    // into their masks, the other texts as given.
    search::FilterTexts filters;
    std::optional<QString> sortField; // as given
    rs::SortFields sortFields;        // read from sortField
    std::optional<QString> xmlFile;
    std::optional<QString> layoutFile;
    std::optional<ExportTarget> exportTo;
    std::optional<QString> csvFile;     // "-" is standard output
    std::optional<QString> csvEncoding; // "windows-1252" or "utf-8"
    std::optional<QString> xlsxFile;
    std::optional<double> aroundId;
    std::optional<int> aroundMinutes;
    std::optional<QString> timelinePeriod; // "hour", "day" or "month"
    std::optional<QString> pngFile;
    // The content index is left alone: the plain statement runs.
    bool noIndex = false;
};

// Reads `args` ("--name VALUE" or "--name=VALUE"; an option at most once).
// "--help" where an option name stands throws HelpRequested.
// Throws UsageError for an option outside `accepted`, a missing value, a
// repeated option, an empty file name, a filter text holding characters
// the log database's Windows-1252 cannot carry, a sort order that does not
// read ("USUARIO,-DATA"), an unknown encoding or period, a value of --around
// or --minutes that is not a number in range, --around with a filter, or
// --encoding without --csv.
CommandOptions parseCommandOptions(const QStringList& args, unsigned accepted);

// The --help lines of the filter options, for the commands' help texts:
// made from the search's table of filter fields.
std::string filterOptionsHelp();
// The --help lines of --no-index.
extern const char* const kNoIndexOptionHelp;

} // namespace qir::cli
