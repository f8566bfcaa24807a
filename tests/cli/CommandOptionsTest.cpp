// The shared option reading of sql, search and report, and the one-line
// failure text. No server needed.
#include "cli/CommandOptions.h"

#include "cli/CliCommand.h"

#include <gtest/gtest.h>

namespace {

using namespace qir::cli;

// Reads the literals as UTF-8, so texts such as " joão " and "Łódź" arrive as the intended
// characters.
QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

// Dates and times are fitted into the masks the window uses: "12" gives "12/  /    ", "0830" gives
// "08:30", and in "9:3" each typed colon closes its section, which gives "9 :3 ". The form with
// "=" is read like the two-word form.
TEST(CommandOptions, FiltersAreTheFieldsAsTheWindowHoldsThem) {
    const CommandOptions o =
        parseCommandOptions(words({"--data1", "12", "--data2=01/02/2016", "--hora1", "0830",
                                   "--hora2", "9:3", "--usuario", " joão ", "--acao", "INCLUIU",
                                   "--tabela", "D'AGUA", "--conteudo", "--not an option"}),
                            kFilterOptions);
    EXPECT_EQ(o.filters.startDate, "12/  /    ");
    EXPECT_EQ(o.filters.endDate, "01/02/2016");
    EXPECT_EQ(o.filters.startTime, "08:30");
    EXPECT_EQ(o.filters.endTime, "9 :3 ");
    // Texts stay as given: the search trims, the report header does not.
    EXPECT_EQ(o.filters.user, QString::fromUtf8(" joão "));
    EXPECT_EQ(o.filters.action, "INCLUIU");
    EXPECT_EQ(o.filters.table, "D'AGUA");
    // A text option takes the next word as its value even when that word starts with "--".
    EXPECT_EQ(o.filters.content, "--not an option");
}

// With no options, the dates and times hold their blank masks and the texts are empty.
TEST(CommandOptions, UntouchedFiltersAreTheBlankMasks) {
    const CommandOptions o = parseCommandOptions({}, kFilterOptions);
    EXPECT_EQ(o.filters.startDate, "  /  /    ");
    EXPECT_EQ(o.filters.endTime, "  :  ");
    EXPECT_TRUE(o.filters.user.isEmpty());
}

// The accepted options are a bit mask; --export takes the next two words, as format and file.
TEST(CommandOptions, OutputsAndSort) {
    const CommandOptions o = parseCommandOptions(
        words({"--sort", "USUARIO", "--layout", "a.json", "--export", "pdf", "b.pdf"}),
        kSortOption | kLayoutOption | kExportOption);
    EXPECT_EQ(o.sortField, QStringLiteral("USUARIO"));
    EXPECT_EQ(o.layoutFile, QStringLiteral("a.json"));
    ASSERT_TRUE(o.exportTo);
    EXPECT_EQ(o.exportTo->format, "pdf");
    EXPECT_EQ(o.exportTo->fileName, "b.pdf");
    // An output that was not given stays unset.
    EXPECT_FALSE(o.xmlFile);
}

// name becomes the test's suffix and accepted is the set of options the parse allows.
struct RefusedCase {
    const char* name;
    QStringList args;
    unsigned accepted;
    const char* message;
};

// The options a search accepts: all the filters, a sort and an XML file.
const unsigned kSearch = kFilterOptions | kSortOption | kXmlOption;

class RefusedOptions : public ::testing::TestWithParam<RefusedCase> {};

// A normal return reaches FAIL, and any exception other than UsageError escapes and fails the
// test.
TEST_P(RefusedOptions, AreUsageErrors) {
    const RefusedCase& c = GetParam();
    try {
        parseCommandOptions(c.args, c.accepted);
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
    }
}

// Each case names the exact message a refused argument list must produce.
const RefusedCase kRefused[] = {
    {"option_of_another_command", words({"--layout", "x.json"}), kSearch,
     "unknown option: --layout"},
    {"no_such_option", words({"--data3", "1"}), kSearch, "unknown option: --data3"},
    {"bare_argument", words({"USUARIO"}), kSearch, "unexpected argument: USUARIO"},
    {"missing_value", words({"--usuario"}), kSearch, "--usuario needs a text (\"\" for none)"},
    {"missing_file", words({"--xml"}), kSearch, "--xml needs a FILE"},
    {"empty_file", words({"--xml", ""}), kSearch, "--xml needs a FILE, not an empty name"},
    {"export_without_file", words({"--export", "pdf"}), kExportOption, "--export needs a FILE"},
    {"export_with_equals", words({"--export=pdf", "x.pdf"}), kExportOption,
     "--export takes FORMAT FILE, not a value after \"=\""},
    {"given_twice", words({"--acao", "SQL", "--acao", "ERRO"}), kSearch, "--acao given twice"},
    // A character Windows-1252 lacks would reach the server as "?".
    {"outside_windows_1252", words({"--conteudo", "Łódź"}), kSearch,
     "--conteudo holds a character the log database cannot store (it speaks Windows-1252): Łódź"},
};

// Test names come from each case's name, so every name must be a valid identifier (hence the
// underscores).
INSTANTIATE_TEST_SUITE_P(Cases, RefusedOptions, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// --help standing where an option is expected stops parsing with HelpRequested, even after other
// options.
TEST(CommandOptions, HelpWhereAnOptionStands) {
    EXPECT_THROW(parseCommandOptions(words({"--data1", "1", "--help"}), kSearch), HelpRequested);
    // As a value it is a text like any other.
    EXPECT_EQ(parseCommandOptions(words({"--conteudo", "--help"}), kSearch).filters.content,
              "--help");
}

// €, ‘ and ’ exist in Windows-1252, unlike Ł, so this text is accepted.
TEST(CommandOptions, WindowsCharactersPass) {
    const CommandOptions o = parseCommandOptions(words({"--conteudo", "€ ação ‘x’"}), kSearch);
    EXPECT_EQ(o.filters.content, QString::fromUtf8("€ ação ‘x’"));
}

// The cases show the joining rules: after a line ending in "." or ":" the next line follows a
// space, otherwise "; " separates them, blank lines are dropped, and CRLF counts as a line break.
TEST(OneLine, JoinsTheLinesOfAMessage) {
    const struct {
        const char* message;
        const char* line;
    } cases[] = {
        {"Unable to complete network request to host \"localhost\".\nFailed to establish a "
         "connection.",
         "Unable to complete network request to host \"localhost\". Failed to establish a "
         "connection."},
        {"I/O error during \"open\" operation for file \"/x\"\nError while trying to open file\nNo "
         "such "
         "file or directory",
         "I/O error during \"open\" operation for file \"/x\"; Error while trying to open file; No "
         "such "
         "file or directory"},
        {"The following error(s) have occured:\r\nA\r\n\r\nB",
         "The following error(s) have occured: A; B"},
        {"single", "single"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oneLine(QString::fromUtf8(c.message)), QString::fromUtf8(c.line)) << c.message;
}

} // namespace
