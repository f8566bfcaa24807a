#pragma once

#include "app/search/FilterTexts.h"

#include <QString>
#include <QStringList>
#include <optional>

// The options shared by sql, search and report: the eight filters, the sort
// field and the output files. Each command says which it accepts; anything
// else is a UsageError.
namespace qir::cli {

enum OptionGroup : unsigned {
    kFilterOptions =
        1u << 0,             // --data1 --data2 --hora1 --hora2 --usuario --acao --tabela --conteudo
    kSortOption = 1u << 1,   // --sort FIELD
    kXmlOption = 1u << 2,    // --xml FILE
    kLayoutOption = 1u << 3, // --layout FILE
    kExportOption = 1u << 4, // --export FORMAT FILE
    kNoIndexOption = 1u << 5, // --no-index
};

struct ExportTarget {
    QString format; // a filter's short name, as given
    QString fileName;
};

struct CommandOptions {
    // The filter fields as the window would hold them: dates and times typed
    // into their masks, the other texts as given.
    search::FilterTexts filters;
    std::optional<QString> sortField;
    std::optional<QString> xmlFile;
    std::optional<QString> layoutFile;
    std::optional<ExportTarget> exportTo;
    // The content index is left alone: the plain statement runs.
    bool noIndex = false;
};

// Reads `args` ("--name VALUE" or "--name=VALUE"; an option at most once).
// "--help" where an option name stands throws HelpRequested.
// Throws UsageError for an option outside `accepted`, a missing value, a
// repeated option, an empty file name or a filter text holding characters
// the log database's Windows-1252 cannot carry.
CommandOptions parseCommandOptions(const QStringList& args, unsigned accepted);

// The --help lines of the filter options, for the commands' help texts.
extern const char* const kFilterOptionsHelp;
// The --help lines of --no-index.
extern const char* const kNoIndexOptionHelp;

} // namespace qir::cli
