// The table of filter fields: one row per filter, and the statement and the
// report's summary made from every row.
#include "search/FilterFields.h"

#include "search/SearchStatement.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace qir::search;

TEST(FilterFields, EveryFilterHasOneRowWithItsOwnTextAndOption) {
    // Member pointers have no order: counted by comparing each pair.
    std::vector<QString FilterTexts::*> texts;
    std::set<std::string> options;
    for (int i = 0; i <= static_cast<int>(FilterField::Content); ++i) {
        const auto field = static_cast<FilterField>(i);
        int rows = 0;
        for (const FilterFieldRow& row : filterFields())
            rows += row.field == field ? 1 : 0;
        EXPECT_EQ(rows, 1) << "field " << i;
    }
    for (const FilterFieldRow& row : filterFields()) {
        for (QString FilterTexts::*other : texts)
            EXPECT_NE(other, row.text) << row.cliOption << " shares its text";
        texts.push_back(row.text);
        options.insert(row.cliOption);
        EXPECT_TRUE(std::string(row.cliOption).starts_with("--")) << row.cliOption;
        // Only a date or a time can fail to read, and then it names itself.
        EXPECT_EQ(row.invalidMessage != nullptr, row.kind != FilterKind::Text) << row.cliOption;
    }
    EXPECT_EQ(options.size(), filterFields().size());
}

// A value that reads for each kind of field.
QString validValue(FilterKind kind) {
    switch (kind) {
    case FilterKind::Date:
        return QStringLiteral("01/02/2016");
    case FilterKind::Time:
        return QStringLiteral("08:30");
    case FilterKind::Text:
        break;
    }
    return QStringLiteral("x");
}

TEST(FilterFields, EachFilterAloneGivesOneConditionOnItsColumn) {
    for (const FilterFieldRow& row : filterFields()) {
        FilterTexts f;
        f.*row.text = validValue(row.kind);
        const SearchOutcome outcome = buildSearch(f, QDate(2016, 6, 15));
        const auto* search = std::get_if<Search>(&outcome);
        ASSERT_NE(search, nullptr) << row.cliOption;
        ASSERT_EQ(search->conditions.size(), 1) << row.cliOption;
        EXPECT_TRUE(search->conditions.front().contains(QLatin1String(row.column)))
            << row.cliOption << ": " << search->conditions.front().toStdString();
    }
}

TEST(FilterFields, TheSummaryShowsTheTextsAsTheFieldsHoldThem) {
    using Lines = QList<std::pair<QString, QString>>;
    // Untouched fields: the masks with their blanks, the texts empty.
    EXPECT_EQ(filterSummary(FilterTexts{}),
              (Lines{{QStringLiteral("Data"), QStringLiteral("  /  /     à   /  /    ")},
                     {QStringLiteral("Hora"), QStringLiteral("  :   à   :  ")},
                     {QStringLiteral("Usuário"), QString()},
                     {QStringLiteral("Ação"), QString()},
                     {QStringLiteral("Tabela"), QString()},
                     {QStringLiteral("Conteúdo"), QString()}}));

    // Nothing trimmed: the report prints what the user left in the field.
    FilterTexts f;
    f.startDate = QStringLiteral("01/12/2016");
    f.endTime = QStringLiteral("18:00");
    f.user = QStringLiteral(" ANA ");
    f.content = QStringLiteral("preço");
    const Lines summary = filterSummary(f);
    ASSERT_EQ(summary.size(), 6);
    EXPECT_EQ(summary[0].second, QStringLiteral("01/12/2016 à   /  /    "));
    EXPECT_EQ(summary[1].second, QStringLiteral("  :   à 18:00"));
    EXPECT_EQ(summary[2].second, QStringLiteral(" ANA "));
    EXPECT_EQ(summary[5].second, QStringLiteral("preço"));
}

} // namespace
