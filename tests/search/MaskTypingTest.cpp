#include "search/MaskTyping.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qir::search::typeIntoDateField;
using qir::search::typeIntoMask;
using qir::search::typeIntoTimeField;

// What the filter panel's line edit holds after `keys` are typed into an
// empty field with the same mask: the widget is the reference the typing
// rules must match, quirks included.
QString typedIntoLineEdit(const QString& mask, const QString& keys) {
    QLineEdit edit;
    edit.setInputMask(mask + QStringLiteral(";_"));
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, keys);
    return edit.displayText().replace(QLatin1Char('_'), QLatin1Char(' '));
}

struct TypingCase {
    const char* name;
    const char* keys;
    const char* date; // the date field's text afterwards
    const char* time; // the time field's text afterwards
};

const TypingCase kCases[] = {
    {"nothing", "", "  /  /    ", "  :  "},
    {"digits_fill_from_the_left", "12", "12/  /    ", "12:  "},
    {"all_digits_without_separators", "01022016", "01/02/2016", "01:02"},
    {"with_separators", "01/02/2016", "01/02/2016", "01:02"},
    // The separator right after a full day is the one the cursor was carried
    // past: it does not skip the month.
    {"separator_after_full_day", "12/", "12/  /    ", "12:  "},
    {"separator_after_one_digit_skips_on", "1/2/2016", "1 /2 /2016", "12:20"},
    {"time_with_one_digit_hour", "9:30", "93/0 /    ", "9 :30"},
    {"time_separator_first", ":30", "30/  /    ", "  :30"},
    {"date_separator_first_skips_the_day", "/5", "  /5 /    ", "5 :  "},
    {"doubled_separator_does_not_skip_twice", "//2016", "  /20/16  ", "20:16"},
    // Blanks are not keys that move the cursor: the window text of a field
    // with a blank month cannot be typed back.
    {"blanks_are_ignored", "01/  /2016", "01/20/16  ", "01:20"},
    {"blank_mask_text_types_nothing", "  /  /    ", "  /  /    ", "  :  "},
    {"blank_time_text_types_nothing", "  :  ", "  /  /    ", "  :  "},
    {"letters_ignored", "a1b2", "12/  /    ", "12:  "},
    {"extra_digits_dropped", "0102201699", "01/02/2016", "01:02"},
    {"seconds_dropped", "08:30:45", "08/30/45  ", "08:30"},
    {"two_digit_year", "1/2/16", "1 /2 /16  ", "12:16"},
    {"other_separator_ignored", "12:3", "12/3 /    ", "12:3 "},
    {"impossible_date_typed_as_is", "31/02/2016", "31/02/2016", "31:02"},
};

class MaskTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(MaskTyping, GivesTheFieldText) {
    const TypingCase& c = GetParam();
    const QString keys = QString::fromUtf8(c.keys);
    EXPECT_EQ(typeIntoDateField(keys), QString::fromUtf8(c.date));
    EXPECT_EQ(typeIntoTimeField(keys), QString::fromUtf8(c.time));
}

TEST_P(MaskTyping, MatchesTheLineEdit) {
    const QString keys = QString::fromUtf8(GetParam().keys);
    EXPECT_EQ(typeIntoDateField(keys), typedIntoLineEdit(QStringLiteral("99/99/9999"), keys));
    EXPECT_EQ(typeIntoTimeField(keys), typedIntoLineEdit(QStringLiteral("99:99"), keys));
}

INSTANTIATE_TEST_SUITE_P(Keys, MaskTyping, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing a field's own text again gives the same text whenever every digit
// position before the last digit is filled: what a script passes back
// from a report header reads as it did.
TEST(MaskTyping, FilledTextsTypeBackUnchanged) {
    for (const char* text : {"01/02/2016", "12/  /    ", "01/02/    ", "1 /2 /2016"})
        EXPECT_EQ(typeIntoDateField(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
    for (const char* text : {"08:30", "8 :  ", "23:5 "})
        EXPECT_EQ(typeIntoTimeField(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
}

TEST(MaskTyping, OtherMasksKeepTheirLiterals) {
    EXPECT_EQ(typeIntoMask(QStringLiteral("99.99-9"), QStringLiteral("1.2-3")), "1 .2 -3");
    EXPECT_EQ(typeIntoMask(QStringLiteral("99.99-9"), QStringLiteral("12345")), "12.34-5");
}

} // namespace
