/*
 * Checks buildSearch against fixed filter texts: each StatementCase names the exact SELECT it must
 * build, and each RefusalCase names the message and the field it must be refused with. Every case
 * runs against the same fixed today. Smaller tests pin down the helpers the statement is made
 * from: the blank checks, literal quoting and ASCII-only raising, the record count line, and the
 * month-first date and padded time texts. The filters helper builds a FilterTexts from field and
 * text pairs, so a case names only the fields it sets.
 */
#include "search/SearchStatement.h"

#include "search/SqlText.h"

#include <gtest/gtest.h>

namespace {

using namespace qir::search;

// Fixed so that no case depends on the clock; every buildSearch call in this file gets this same
// day.
const QDate kToday(2016, 6, 15);

// Each pair sets one member, and a field named twice keeps its later text. Fields not named keep
// their FilterTexts defaults, which count as untouched: FilterTexts{} alone is refused as nothing
// given.
FilterTexts filters(std::initializer_list<std::pair<FilterField, const char*>> given) {
    FilterTexts f;
    for (const auto& [field, text] : given) {
        const QString t = QString::fromUtf8(text);
        switch (field) {
        case FilterField::StartDate:
            f.startDate = t;
            break;
        case FilterField::EndDate:
            f.endDate = t;
            break;
        case FilterField::StartTime:
            f.startTime = t;
            break;
        case FilterField::EndTime:
            f.endTime = t;
            break;
        case FilterField::Action:
            f.action = t;
            break;
        case FilterField::User:
            f.user = t;
            break;
        case FilterField::Table:
            f.table = t;
            break;
        case FilterField::Content:
            f.content = t;
            break;
        }
    }
    return f;
}

using F = FilterField;

// The name becomes the test's suffix through the instantiation lambda, so it must be unique and
// made only of letters, digits and underscores, as gtest requires.
struct StatementCase {
    const char* name;
    FilterTexts filters;
    const char* statement;
};

// The expected texts show the rules. Dates are written month first (01/02/2016 becomes
// '02/01/2016') and a two-digit year 65 reads as 2065. A start time gets :00 seconds and an end
// time :59. Conditions come in a fixed order (date, time, action, user, table, content) whatever
// order the pairs were given in. ACAO keeps its letter case, while USUARIO, TABELA and LOG compare
// UPPER of the column. LIKE wildcards in the user's text pass through unescaped.
const StatementCase kStatementCases[] = {
    {"only_content", filters({{F::Content, "abc"}}),
     "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%ABC%') ORDER BY ID"},
    {"dates_user_and_content",
     filters({{F::StartDate, "01/02/2016"},
              {F::EndDate, "05/02/2016"},
              {F::User, "joao"},
              {F::Content, "nota"}}),
     "SELECT * FROM LOG WHERE (DATA >= '02/01/2016') AND (DATA <= '02/05/2016') AND "
     "(UPPER(USUARIO) = 'JOAO') AND (UPPER(LOG) LIKE '%NOTA%') ORDER BY ID"},
    {"start_date_is_written_month_first", filters({{F::StartDate, "01/02/2016"}}),
     "SELECT * FROM LOG WHERE (DATA >= '02/01/2016') ORDER BY ID"},
    {"two_digit_year_in_window", filters({{F::EndDate, "31/12/65  "}}),
     "SELECT * FROM LOG WHERE (DATA <= '12/31/2065') ORDER BY ID"},
    {"end_time_takes_its_whole_minute", filters({{F::StartTime, "08:30"}, {F::EndTime, "12:00"}}),
     "SELECT * FROM LOG WHERE (HORA >= '08:30:00') AND (HORA <= '12:00:59') ORDER BY ID"},
    {"action_keeps_its_letter_case", filters({{F::Action, "incluiu"}}),
     "SELECT * FROM LOG WHERE (ACAO = 'incluiu') ORDER BY ID"},
    {"only_ascii_letters_are_raised", filters({{F::User, "joão"}}),
     "SELECT * FROM LOG WHERE (UPPER(USUARIO) = 'JOãO') ORDER BY ID"},
    {"wildcards_stay_wildcards", filters({{F::Content, "50%"}, {F::Table, "a_b"}}),
     "SELECT * FROM LOG WHERE (UPPER(TABELA) = 'A_B') AND (UPPER(LOG) LIKE '%50%%') ORDER BY ID"},
    {"apostrophe_doubled", filters({{F::Table, "D'AGUA"}}),
     "SELECT * FROM LOG WHERE (UPPER(TABELA) = 'D''AGUA') ORDER BY ID"},
    {"outer_blanks_removed_inner_kept",
     filters({{F::User, "  ana  maria "}, {F::Action, " SQL\t"}, {F::Content, "\r\n a b \n"}}),
     "SELECT * FROM LOG WHERE (ACAO = 'SQL') AND (UPPER(USUARIO) = 'ANA  MARIA') AND "
     "(UPPER(LOG) LIKE '%A B%') ORDER BY ID"},
    {"every_filter_in_statement_order",
     filters({{F::Content, "x"},
              {F::Table, "t"},
              {F::User, "u"},
              {F::Action, "MSG"},
              {F::EndTime, "23:59"},
              {F::StartTime, "00:00"},
              {F::EndDate, "31/12/2016"},
              {F::StartDate, "01/01/2016"}}),
     "SELECT * FROM LOG WHERE (DATA >= '01/01/2016') AND (DATA <= '12/31/2016') AND "
     "(HORA >= '00:00:00') AND (HORA <= '23:59:59') AND (ACAO = 'MSG') AND "
     "(UPPER(USUARIO) = 'U') AND (UPPER(TABELA) = 'T') AND (UPPER(LOG) LIKE '%X%') ORDER BY ID"},
    {"end_before_start_is_accepted",
     filters({{F::StartDate, "05/02/2016"}, {F::EndDate, "01/02/2016"}}),
     "SELECT * FROM LOG WHERE (DATA >= '02/05/2016') AND (DATA <= '02/01/2016') ORDER BY ID"},
    // Whatever the user types stays inside one literal: the apostrophes are
    // doubled, so comment marks, semicolons and keywords are plain text.
    {"hostile_content", filters({{F::Content, "x'); DELETE FROM LOG; --"}}),
     "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%X''); DELETE FROM LOG; --%') ORDER BY ID"},
    {"hostile_user", filters({{F::User, "' OR ''='"}}),
     "SELECT * FROM LOG WHERE (UPPER(USUARIO) = ''' OR ''''=''') ORDER BY ID"},
    {"placeholders_are_not_formatted", filters({{F::Action, "%1"}, {F::User, "%2 %L1"}}),
     "SELECT * FROM LOG WHERE (ACAO = '%1') AND (UPPER(USUARIO) = '%2 %L1') ORDER BY ID"},
};

class StatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementTest, BuildsTheStatement) {
    const StatementCase& c = GetParam();
    const SearchOutcome outcome = buildSearch(c.filters, kToday);
    const auto* search = std::get_if<Search>(&outcome);
    // On a refusal, the failure output reads the Refusal's message, so a wrongly refused case says
    // why it was refused.
    ASSERT_NE(search, nullptr) << std::get<Refusal>(outcome).message.toStdString();
    // Comparing std::string makes a mismatch print both whole statements as readable text.
    EXPECT_EQ(search->statement.toStdString(), std::string(c.statement));
}

INSTANTIATE_TEST_SUITE_P(Search, StatementTest, ::testing::ValuesIn(kStatementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected value is a whole Refusal: the message constant, plus the field to blame, or nullopt
// when no single field is at fault.
struct RefusalCase {
    const char* name;
    FilterTexts filters;
    Refusal expected;
};

// A set where every field is blank or untouched is refused with no field named; ' /  /     ' still
// counts as untouched because the check compares trimmed text. Otherwise the first unreadable
// field wins, start date before end date and dates before times, even when later fields are also
// bad. A date with only the day typed, or a time without minutes, is unreadable.
const RefusalCase kRefusalCases[] = {
    {"nothing_given", FilterTexts{}, {kNothingGivenMessage, std::nullopt}},
    {"only_blanks_and_control_characters",
     filters({{F::Action, "   "},
              {F::User, "\t"},
              {F::Table, "\r\n"},
              {F::Content, " "},
              {F::StartDate, " /  /     "},
              {F::EndTime, "  :   "}}),
     {kNothingGivenMessage, std::nullopt}},
    {"only_day_typed",
     filters({{F::StartDate, "12/  /    "}}),
     {kInvalidStartDateMessage, F::StartDate}},
    {"end_date_that_does_not_exist",
     filters({{F::StartDate, "01/02/2016"}, {F::EndDate, "31/02/2016"}}),
     {kInvalidEndDateMessage, F::EndDate}},
    {"first_invalid_field_wins",
     filters({{F::StartDate, "99/99/9999"}, {F::EndDate, "31/02/2016"}, {F::StartTime, "25:00"}}),
     {kInvalidStartDateMessage, F::StartDate}},
    {"dates_are_checked_before_times",
     filters({{F::EndDate, "31/02/2016"}, {F::StartTime, "25:00"}}),
     {kInvalidEndDateMessage, F::EndDate}},
    {"start_time_25",
     filters({{F::StartTime, "25:00"}, {F::Content, "x"}}),
     {kInvalidStartTimeMessage, F::StartTime}},
    {"end_time_without_minutes",
     filters({{F::StartTime, "08:00"}, {F::EndTime, "12:  "}}),
     {kInvalidEndTimeMessage, F::EndTime}},
    // An empty text is not the untouched pattern, so it counts as given.
    {"empty_date_text_is_given",
     filters({{F::StartDate, ""}}),
     {kInvalidStartDateMessage, F::StartDate}},
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, RefusesWithMessageAndFocus) {
    const RefusalCase& c = GetParam();
    const SearchOutcome outcome = buildSearch(c.filters, kToday);
    const auto* refusal = std::get_if<Refusal>(&outcome);
    ASSERT_NE(refusal, nullptr) << std::get<Search>(outcome).statement.toStdString();
    // Both message and focus are compared, so a refusal must blame the same field as well as give
    // the same text.
    EXPECT_EQ(refusal->message, c.expected.message);
    EXPECT_EQ(refusal->focus, c.expected.focus);
}

INSTANTIATE_TEST_SUITE_P(Search, RefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Date and time texts are blank only when they match the untouched mask after trimming, so inner
// separators matter and "//" is not blank. isBlankText also drops control characters such as \x01,
// while U+00A0 still counts as text.
TEST(BlankTest, FollowsTheTrimmedPattern) {
    EXPECT_TRUE(isBlankDate(kBlankDateText));
    EXPECT_TRUE(isBlankDate(QStringLiteral("\t  /  /    \r\n")));
    EXPECT_FALSE(isBlankDate(QStringLiteral("12/  /    ")));
    EXPECT_FALSE(isBlankDate(QStringLiteral("//")));
    EXPECT_TRUE(isBlankTime(kBlankTimeText));
    EXPECT_FALSE(isBlankTime(QStringLiteral("1 :  ")));
    EXPECT_TRUE(isBlankText(QString()));
    EXPECT_TRUE(isBlankText(QStringLiteral(" \t\x01 ")));
    // A no-break space is a character like any other.
    EXPECT_FALSE(isBlankText(QStringLiteral("\u00A0")));
}

// quoteLiteral wraps the text in apostrophes and doubles each inner one: "''" becomes two outer
// plus four inner, six in all, and an empty text gives ''. upperAscii raises only a to z; ç, ã, é,
// ß and ÿ stay as they are.
TEST(SqlTextTest, QuotesAndRaisesOnlyWhatTheRulesSay) {
    EXPECT_EQ(quoteLiteral(QStringLiteral("D'Avila")), QStringLiteral("'D''Avila'"));
    EXPECT_EQ(quoteLiteral(QString()), QStringLiteral("''"));
    EXPECT_EQ(quoteLiteral(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(upperAscii(QStringLiteral("azAZ09 çãéß ÿ_%")), QStringLiteral("AZAZ09 çãéß ÿ_%"));
}

// The count is printed with no grouping separators or padding, so 1000000 appears as is.
TEST(RecordCountTest, PlainDigitsWithoutLeadingBlank) {
    EXPECT_EQ(recordCountText(0), QStringLiteral("-> 0 registro(s) encontrado(s)"));
    EXPECT_EQ(recordCountText(1250), QStringLiteral("-> 1250 registro(s) encontrado(s)"));
    EXPECT_EQ(recordCountText(1000000), QStringLiteral("-> 1000000 registro(s) encontrado(s)"));
}

// statementDate writes the month first and pads the year to four digits, so year 16 gives 0016.
// statementTime pads hour and minute to two digits and appends the given seconds suffix: 8:05 with
// ":59" gives 08:05:59.
TEST(StatementTextTest, PadsMonthDayYearAndTime) {
    EXPECT_EQ(statementDate(QDate(16, 2, 1)), QStringLiteral("02/01/0016"));
    EXPECT_EQ(statementTime(QTime(8, 5), QStringLiteral(":59")), QStringLiteral("08:05:59"));
}

} // namespace
