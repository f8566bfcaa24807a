/*
 * Checks how typed dates and times are read, against tables of accepted and refused texts.
 * readDate takes day, month and year separated by slashes, with blanks allowed before numbers and
 * separators. It widens one- and two-digit years into a hundred-year window that starts fifty
 * years before the current year it is given; windowedYear is that step alone. readTime takes an
 * hour, optional minutes and seconds, and an AM/PM marker on either side. Each parameterised suite
 * names its instances after the case names.
 */
#include "search/DateTimeReading.h"

#include <gtest/gtest.h>

namespace {

using qir::search::readDate;
using qir::search::readTime;
using qir::search::windowedYear;

struct DateCase {
    const char* name;
    const char* text;
    QDate expected; // invalid QDate: the text must be refused
};

// Read in 2016 unless a case says otherwise: the year window is then
// 1966-2065.
const DateCase kDateCases[] = {
    {"full_date", "01/02/2016", QDate(2016, 2, 1)},
    {"day_first", "13/12/2016", QDate(2016, 12, 13)},
    {"one_digit_parts", "1/2/2016", QDate(2016, 2, 1)},
    {"two_digit_year_typed_in_mask", "01/02/16  ", QDate(2016, 2, 1)},
    {"window_start_year_stays", "01/02/66  ", QDate(1966, 2, 1)},
    {"year_before_window_moves_up", "01/02/65  ", QDate(2065, 2, 1)},
    {"one_digit_year", "01/02/5   ", QDate(2005, 2, 1)},
    {"two_digit_zero_year", "01/02/00  ", QDate(2000, 2, 1)},
    {"three_digit_year_as_written", "01/02/016 ", QDate(16, 2, 1)},
    {"blanks_before_numbers", " 1/ 2/2016", QDate(2016, 2, 1)},
    {"blanks_before_separators", "1 /2 /2016", QDate(2016, 2, 1)},
    {"leap_day_in_leap_year", "29/02/2016", QDate(2016, 2, 29)},
    {"leap_day_in_400_year", "29/02/2000", QDate(2000, 2, 29)},
    {"last_possible_day", "31/12/9999", QDate(9999, 12, 31)},
    {"first_possible_day", "01/01/0001", QDate(1, 1, 1)},
    {"leap_day_in_common_year", "29/02/2015", {}},
    {"leap_day_in_100_year", "29/02/1900", {}},
    {"february_31", "31/02/2016", {}},
    {"april_31", "31/04/2016", {}},
    {"day_zero", "00/01/2016", {}},
    {"month_zero", "01/00/2016", {}},
    {"month_13", "01/13/2016", {}},
    {"year_zero", "01/01/0000", {}},
    {"five_digit_year", "01/01/10000", {}},
    {"only_day_typed", "12/  /    ", {}},
    {"year_left_blank", "12/02/    ", {}},
    {"day_left_blank", "  /02/2016", {}},
    {"untouched_field", "  /  /    ", {}},
    {"empty_text", "", {}},
    {"other_separator", "01-02-2016", {}},
    {"trailing_letter", "01/02/2016x", {}},
    {"third_separator", "01/02/2016/", {}},
    {"tab_is_not_a_blank", "\t01/02/2016", {}},
    {"endless_digits", "01/02/99999999999999999999", {}},
};

class DateReadingTest : public ::testing::TestWithParam<DateCase> {};

// A three-digit year such as 016 is taken as written (year 16), so only one- and two-digit years
// go through the window.
TEST_P(DateReadingTest, ReadsDayMonthYear) {
    const DateCase& c = GetParam();
    const std::optional<QDate> read = readDate(QString::fromUtf8(c.text), 2016);
    if (c.expected.isValid()) {
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
    } else {
        // gtest builds the streamed message only when the expectation fails, that is, when read
        // holds a value. Only then is read-> reached, and it shows what the refused text was taken
        // as.
        EXPECT_FALSE(read.has_value()) << c.text << " read as " << read->toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, DateReadingTest, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For current year Y the window runs from Y−50 to Y+49. In 2026, 76 gives 1976 and 75 gives 2075.
// In 2000 the window is 1950-2049, so 50 gives 1950 and 49 gives 2049.
TEST(YearWindowTest, StartsFiftyYearsBeforeTheCurrentYear) {
    struct Case {
        int currentYear;
        int written;
        int expected;
    };
    const Case cases[] = {
        {2016, 16, 2016},
        {2016, 66, 1966},
        {2016, 65, 2065},
        {2016, 0, 2000},
        {2026, 76, 1976},
        {2026, 75, 2075},
        {2026, 99, 1999},
        {2026, 26, 2026},
        // The window crosses a century boundary differently when current
        // year minus 50 is itself a century year.
        {2050, 0, 2000},
        {2050, 99, 2099},
        {2000, 50, 1950},
        {2000, 49, 2049},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowedYear(c.written, c.currentYear), c.expected)
            << c.written << " in " << c.currentYear;
}

// readDate applies the window of the year passed in, not a fixed one.
TEST(YearWindowTest, ReadDateFollowsTheCurrentYear) {
    EXPECT_EQ(readDate(QStringLiteral("01/02/75"), 2026), QDate(2075, 2, 1));
    EXPECT_EQ(readDate(QStringLiteral("01/02/76"), 2026), QDate(1976, 2, 1));
}

struct TimeCase {
    const char* name;
    const char* text;
    QTime expected; // invalid QTime: refused
};

// With a marker, 12 becomes 0 after AM and stays 12 after PM, and hours 1-11 gain 12 after PM.
// Hours 0 and 13 with a marker are refused, and an hour alone means minute zero.
const TimeCase kTimeCases[] = {
    {"hours_and_minutes", "08:30", QTime(8, 30)},
    {"midnight", "00:00", QTime(0, 0)},
    {"last_minute", "23:59", QTime(23, 59)},
    {"blanks_before_parts", " 8: 5", QTime(8, 5)},
    {"blanks_before_separator_and_after", "8 :30  ", QTime(8, 30)},
    {"hour_alone", "8", QTime(8, 0)},
    {"with_seconds", "08:30:15", QTime(8, 30, 15)},
    {"afternoon_marker_after", "01:15 PM", QTime(13, 15)},
    {"noon_with_marker", "12:30 pm", QTime(12, 30)},
    {"midnight_with_morning_marker", "12:30 AM", QTime(0, 30)},
    {"marker_before", "PM 3:15", QTime(15, 15)},
    {"hour_25", "25:00", {}},
    {"hour_24", "24:00", {}},
    {"minute_60", "12:60", {}},
    {"blank_minutes", "12:  ", {}},
    {"blank_hour", "  :30", {}},
    {"untouched_field", "  :  ", {}},
    {"empty_text", "", {}},
    {"separator_after_seconds_place", "08:30:", {}},
    {"trailing_letter", "08:30x", {}},
    {"hour_13_with_marker", "13:00 PM", {}},
    {"hour_0_with_marker", "0:00 AM", {}},
    {"dot_separator", "08.30", {}},
};

class TimeReadingTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeReadingTest, ReadsHourAndMinutes) {
    const TimeCase& c = GetParam();
    // Times take no current year, since no window applies to them.
    const std::optional<QTime> read = readTime(QString::fromUtf8(c.text));
    if (c.expected.isValid()) {
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
    } else {
        EXPECT_FALSE(read.has_value()) << c.text << " read as " << read->toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Times, TimeReadingTest, ::testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
