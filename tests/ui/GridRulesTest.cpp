// The rules the result grid paints by: cell colours, column widths and the
// display texts of dates, times and texts.
#include "ui/Fonts.h"
#include "ui/grid/CellColours.h"
#include "ui/grid/LogGridColumns.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

using namespace qir::ui;
using qir::rs::FieldValue;

// One row of the colour table: a name that becomes the test name, the record number and the cell's
// draw flags.
struct ColourCase {
    const char* name;
    int recNo;
    CellDrawState state;
    QColor background;
};

class CellColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CellColourTest, BackgroundFollowsParityAndTheExactCurrentCellStates) {
    const ColourCase& c = GetParam();
    const CellColours colours = DBGrid1DrawColumnCell(c.recNo, c.state);
    EXPECT_EQ(colours.background, c.background);
    // The text colour is black in every case.
    EXPECT_EQ(colours.text, QColor(Qt::black));
}

const QColor odd(215, 232, 227);
const QColor even(245, 250, 248);
const QColor current(255, 255, 206);

// Parity comes from the record number alone, so 999999 is odd and 1000000 is even. The
// current-cell colour appears only when Selected and/or Focused are set without Fixed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellColourTest,
    ::testing::Values(
        ColourCase{"FirstRowIsOdd", 1, {}, odd}, ColourCase{"SecondRowIsEven", 2, {}, even},
        // Only the lowest bit counts.
        ColourCase{"LargeOdd", 999'999, {}, odd}, ColourCase{"LargeEven", 1'000'000, {}, even},
        ColourCase{"SelectedOnly", 2, CellDrawFlag::Selected, current},
        ColourCase{"FocusedOnly", 1, CellDrawFlag::Focused, current},
        ColourCase{"SelectedAndFocused", 2, CellDrawFlag::Selected | CellDrawFlag::Focused,
                   current},
        // Any other combination keeps the stripe.
        ColourCase{"FixedAndSelected", 1, CellDrawFlag::Fixed | CellDrawFlag::Selected, odd},
        ColourCase{"FixedSelectedFocused", 2,
                   CellDrawFlag::Fixed | CellDrawFlag::Selected | CellDrawFlag::Focused, even},
        ColourCase{"FixedOnly", 2, CellDrawFlag::Fixed, even}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// The first three widths are fixed. TABELA and USUARIO scale with the font: if '0' were 7 px wide,
// TABELA would be 255 * 7 + 4 = 1789.
TEST(GridColumnsTest, TitlesFieldsAndWidthsLeftToRight) {
    const QFontMetrics metrics(interfaceFont(11));
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    const struct {
        const char* title;
        int width;
    } expected[] = {
        {"DATA", 65},
        {"HORA", 50},
        {"ACAO", 60},
        // Display length times the width of "0", plus 4.
        {"TABELA", 255 * zero + 4},
        {"USUARIO", 30 * zero + 4},
    };
    // A column added or removed breaks this count before any single column is compared.
    ASSERT_EQ(kLogGridColumns.size(), std::size(expected));
    for (std::size_t i = 0; i < kLogGridColumns.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_STREQ(kLogGridColumns[i].title, expected[i].title);
        // Each column's field name is the same text as its title.
        EXPECT_STREQ(kLogGridColumns[i].field, expected[i].title);
        // The same metrics object is passed as both font arguments.
        EXPECT_EQ(initialColumnWidth(kLogGridColumns[i], metrics, metrics), expected[i].width);
    }
}

TEST(GridColumnsTest, AColumnIsNeverNarrowerThanItsTitle) {
    const QFontMetrics metrics(interfaceFont(11));
    const QString title = QStringLiteral("USUARIO");
    // With a display length of 1, the title is wider than one '0', so the title's width plus 4
    // wins.
    EXPECT_EQ(displayLengthWidth(1, metrics, title, metrics), metrics.horizontalAdvance(title) + 4);
    EXPECT_GT(displayLengthWidth(1, metrics, title, metrics),
              metrics.horizontalAdvance(QLatin1Char('0')) + 4);
}

TEST(GridDisplayTextTest, DatesTimesTextsAndNull) {
    const struct {
        const char* name;
        FieldValue value;
        QString text;
    } cases[] = {
        {"date day first", qir::rs::dayNumberFromDate(QDate(2016, 2, 1)),
         QStringLiteral("01/02/2016")},
        {"time with seconds", qir::rs::timeOfDay(8, 5, 3, 0), QStringLiteral("08:05:03")},
        // The long time form has no fraction: milliseconds are cut, not rounded.
        {"time fraction cut", qir::rs::timeOfDay(23, 59, 59, 999), QStringLiteral("23:59:59")},
        {"midnight", qir::rs::timeOfDay(0, 0, 0, 0), QStringLiteral("00:00:00")},
        {"windows-1252 text", QByteArray("Jo\xe3o A\xe7\xe3o"), QStringLiteral("João Ação")},
        {"blanks kept", QByteArray(" ANA  "), QStringLiteral(" ANA  ")},
        {"null", std::monostate{}, QString()},
    };
    for (const auto& c : cases) {
        // Tags any failure with the case's name, since one test covers every value.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayText(c.value), c.text);
    }
}

} // namespace
