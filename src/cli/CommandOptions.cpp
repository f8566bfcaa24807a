/*
 * Reads a command's option arguments into one CommandOptions and refuses anything the command does
 * not accept. groupOf maps each option name to one OptionGroup bit, and parseCommandOptions checks
 * that bit against the caller's mask before ArgumentReader hands out the values. Filter values go
 * through the same date and time masks as the viewer's fields and must fit Windows-1252. The rules
 * that pair options are checked after every argument has been read. The filter help lines and the
 * filter parsing both walk search::filterFields().
 */
#include "cli/CommandOptions.h"

#include "cli/CliCommand.h"
#include "core/Error.h"
#include "core/Windows1252.h"
#include "search/AroundStatement.h"
#include "search/FilterFields.h"
#include "search/MaskTyping.h"
#include "search/SearchStatement.h"

#include <algorithm>

namespace qir::cli {

std::string filterOptionsHelp() {
    // The option and its value in a column of 17, the help beside it.
    constexpr std::size_t kHelpColumn = 19;
    std::string help = "Filters (each as the text of that field of the viewer's search panel):\n";
    for (const search::FilterFieldRow& row : search::filterFields()) {
        std::string line = std::string("  ") + row.cliOption + " " + row.cliValue;
        // Example: an option-and-value start of 13 characters is padded to 19; one of 20
        // characters grows to 22, which keeps two blanks before the help.
        line.resize(std::max(kHelpColumn, line.size() + 2), ' ');
        for (const char* c = row.cliHelp; *c; ++c) {
            line += *c;
            // A line break inside a field's help is followed by 19 blanks, so the next line starts
            // under the help column.
            if (*c == '\n')
                line += std::string(kHelpColumn, ' ');
        }
        help += line + "\n";
    }
    return help;
}

// Each of its lines already ends in a line break, so a command's help text can append it as it
// stands.
const char* const kNoIndexOptionHelp =
    "  --no-index            search the log texts without the content index (see\n"
    "                        qirlog-cli index --help): the server reads every text\n";

namespace {

// Looks through the filter table for an exact option name and returns null when the name is not a
// filter; groupOf and parseCommandOptions both use it to tell filters from the other options.
const search::FilterFieldRow* findFilterOption(const QString& name) {
    for (const search::FilterFieldRow& row : search::filterFields()) {
        if (name == QLatin1String(row.cliOption))
            return &row;
    }
    return nullptr;
}

// The text the window's field would hold after `value` was typed into it.
QString typedInto(const search::FilterFieldRow& row, const QString& value) {
    // Only date and time kinds are reshaped; text filters fall out of the switch and are returned
    // unchanged.
    switch (row.kind) {
    case search::FilterKind::Date:
        return search::typeIntoDateField(value);
    case search::FilterKind::Time:
        return search::typeIntoTimeField(value);
    case search::FilterKind::Text:
        break;
    }
    return value;
}

// Maps a name to its single OptionGroup bit. An unknown name gets 0, which no accepted mask
// contains, so parseCommandOptions reports it as unknown.
unsigned groupOf(const QString& name) {
    if (findFilterOption(name))
        return kFilterOptions;
    if (name == QLatin1String("--sort"))
        return kSortOption;
    if (name == QLatin1String("--xml"))
        return kXmlOption;
    if (name == QLatin1String("--layout"))
        return kLayoutOption;
    if (name == QLatin1String("--export"))
        return kExportOption;
    if (name == QLatin1String("--csv") || name == QLatin1String("--encoding") ||
        name == QLatin1String("--xlsx"))
        return kTableOptions;
    if (name == QLatin1String("--around") || name == QLatin1String("--minutes"))
        return kAroundOptions;
    if (name == QLatin1String("--by") || name == QLatin1String("--png"))
        return kTimelineOptions;
    if (name == QLatin1String("--no-index"))
        return kNoIndexOption;
    return 0;
}

// Takes the values of options one at a time, so that a value is taken as
// given even when it begins with "--" (a content filter may).
class ArgumentReader {
public:
    explicit ArgumentReader(const QStringList& args) : args_(args) {}

    bool atEnd() const { return pos_ >= args_.size(); }

    // The next option's name; a value joined by "=" is kept for value().
    QString option() {
        // Any "=" value still pending is dropped here, so a value one option did not take never
        // passes to the next.
        QString arg = args_.at(pos_++);
        inlineValue_.reset();
        // Every option starts with "--"; a bare word where a name should stand, such as a stray
        // extra value, is refused.
        if (!arg.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unexpected argument: ") + arg};
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // Splits at the first "=": "--sort=USUARIO,-DATA" gives "--sort" and "USUARIO,-DATA", and
        // any later "=" stays in the value. "--csv=" gives an empty value, which fileName then
        // refuses.
        if (eq > 0) {
            inlineValue_ = arg.mid(eq + 1);
            arg.truncate(eq);
        }
        return arg;
    }

    // A value joined by "=" is used once and then cleared. Otherwise the next argument is taken
    // whole, even when it starts with "--". The only failure is running out of arguments, and the
    // message uses `what` to name the missing value.
    QString value(const QString& option, const char* what) {
        if (inlineValue_) {
            QString v = *inlineValue_;
            inlineValue_.reset();
            return v;
        }
        if (atEnd())
            throw UsageError{option + QStringLiteral(" needs ") + QLatin1String(what)};
        return args_.at(pos_++);
    }

    // An option that takes two values cannot take one joined by "=".
    void refuseInlineValue(const QString& option) const {
        // Example: "--export=FORMAT FILE" is refused before any value is read.
        if (inlineValue_)
            throw UsageError{option +
                             QStringLiteral(" takes FORMAT FILE, not a value after \"=\"")};
    }

    // A switch takes no value at all.
    void refuseValue(const QString& option) const {
        // "--no-index=1" is refused here, while a bare "--no-index" passes because option() has
        // already cleared any earlier value.
        if (inlineValue_)
            throw UsageError{option + QStringLiteral(" takes no value")};
    }

private:
    // Only a reference is kept, so the list must outlive the reader; parseCommandOptions keeps
    // both on its stack.
    const QStringList& args_;
    qsizetype pos_ = 0;
    std::optional<QString> inlineValue_;
};

// Every file option goes through this check, so "--csv=" and "--xml """ are refused alike.
QString fileName(ArgumentReader& reader, const QString& option) {
    const QString name = reader.value(option, "a FILE");
    if (name.isEmpty())
        throw UsageError{option + QStringLiteral(" needs a FILE, not an empty name")};
    return name;
}

} // namespace

CommandOptions parseCommandOptions(const QStringList& args, unsigned accepted) {
    CommandOptions options;
    QStringList seen;
    ArgumentReader reader(args);
    while (!reader.atEnd()) {
        const QString name = reader.option();
        // --help is tested before the group check, so it asks for help even in a command that
        // accepts no group; an "=" value after it is ignored.
        if (name == QLatin1String("--help"))
            throw HelpRequested{};
        const unsigned group = groupOf(name);
        // An unknown name (group 0) fails here too, just like a known option whose group this
        // command did not accept.
        if (!(group & accepted))
            throw UsageError{QStringLiteral("unknown option: ") + name};
        // Names are compared after the "=" split, so "--sort A --sort=B" counts as given twice.
        if (seen.contains(name))
            throw UsageError{name + QStringLiteral(" given twice")};
        seen << name;

        if (const search::FilterFieldRow* filter = findFilterOption(name)) {
            // A filter may be given as "" to leave its field blank.
            const QString value = reader.value(name, "a text (\"\" for none)");
            // The viewer's fields refuse such characters as they are typed;
            // sent on they would reach the server as "?" and search for
            // something else.
            if (!cp1252::canEncode(value))
                throw UsageError{name +
                                 QStringLiteral(" holds a character the log database cannot "
                                                "store (it speaks Windows-1252): ") +
                                 value};
            // filter->text points to a member of FilterTexts, so the table row alone decides which
            // field of options.filters is set.
            options.filters.*filter->text = typedInto(*filter, value);
        } else if (group == kSortOption) {
            // The text is kept as given and also parsed into sortFields. A parse error is rethrown
            // as a UsageError under "--sort: ", so it ends the run as a wrong command line.
            options.sortField = reader.value(name, "a FIELD or a list FIELD,-FIELD,...");
            try {
                options.sortFields = rs::parseSortFields(*options.sortField);
            } catch (const Error& e) {
                throw UsageError{QStringLiteral("--sort: ") + e.message()};
            }
        } else if (group == kXmlOption) {
            options.xmlFile = fileName(reader, name);
        } else if (group == kLayoutOption) {
            options.layoutFile = fileName(reader, name);
        } else if (group == kExportOption) {
            reader.refuseInlineValue(name);
            ExportTarget target;
            target.format = reader.value(name, "FORMAT and FILE");
            target.fileName = fileName(reader, name);
            options.exportTo = target;
        } else if (name == QLatin1String("--csv")) {
            options.csvFile = fileName(reader, name);
        } else if (name == QLatin1String("--xlsx")) {
            options.xlsxFile = fileName(reader, name);
        } else if (name == QLatin1String("--encoding")) {
            // Lowered before the check, so "UTF-8" is accepted and stored as "utf-8".
            const QString value = reader.value(name, "windows-1252 or utf-8").toLower();
            if (value != QLatin1String("windows-1252") && value != QLatin1String("utf-8"))
                throw UsageError{name + QStringLiteral(" takes windows-1252 or utf-8, not ") +
                                 value};
            options.csvEncoding = value;
        } else if (name == QLatin1String("--around")) {
            const QString value = reader.value(name, "an entry's ID");
            bool ok = false;
            // Must read as a whole number of at least 1, so "12.0", "0" and "-3" are refused. It
            // is stored as a double, the ID type that aroundSearchStatement takes.
            const qlonglong id = value.toLongLong(&ok);
            if (!ok || id < 1)
                throw UsageError{name + QStringLiteral(" takes an entry's ID, not ") + value};
            options.aroundId = static_cast<double>(id);
        } else if (name == QLatin1String("--minutes")) {
            const QString value = reader.value(name, "a number of minutes");
            bool ok = false;
            const int minutes = value.toInt(&ok);
            // Both ends are allowed: 0 and search::kMaxAroundMinutes pass, and one more than the
            // maximum fails.
            if (!ok || minutes < 0 || minutes > search::kMaxAroundMinutes)
                throw UsageError{
                    name +
                    QStringLiteral(" takes 0 to %1 minutes, not ").arg(search::kMaxAroundMinutes) +
                    value};
            options.aroundMinutes = minutes;
        } else if (name == QLatin1String("--by")) {
            const QString value = reader.value(name, "hour, day or month");
            if (value != QLatin1String("hour") && value != QLatin1String("day") &&
                value != QLatin1String("month"))
                throw UsageError{name + QStringLiteral(" takes hour, day or month, not ") + value};
            // Compared exactly as given, unlike --encoding, so "Day" is refused.
            options.timelinePeriod = value;
        } else if (name == QLatin1String("--png")) {
            options.pngFile = fileName(reader, name);
        } else if (group == kNoIndexOption) {
            reader.refuseValue(name);
            options.noIndex = true;
        }
    }
    // These pairings are checked after the loop, so the order of options does not matter:
    // "--minutes 5 --around 7" is as good as the reverse.
    if (options.csvEncoding && !options.csvFile)
        throw UsageError{QStringLiteral("--encoding belongs to --csv FILE")};
    if (options.aroundMinutes && !options.aroundId)
        throw UsageError{QStringLiteral("--minutes belongs to --around ID")};
    // Any filter that search::nothingGiven counts as given is refused here rather than silently
    // ignored.
    if (options.aroundId && !search::nothingGiven(options.filters))
        throw UsageError{QStringLiteral("--around finds the entries of every user around one "
                                        "entry; it takes no filters")};
    return options;
}

} // namespace qir::cli
