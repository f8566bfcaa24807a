// Finding the content pattern in a search statement and restricting the
// statement to listed entries: user text must never pass for statement text.
#include "search/ContentNarrowing.h"

#include "search/SearchStatement.h"

#include <gtest/gtest.h>

namespace {

using namespace qir::search;

QString statementFor(const QString& content, const QString& user = {}, const QString& table = {}) {
    FilterTexts f;
    f.content = content;
    f.user = user;
    f.table = table;
    return std::get<Search>(buildSearch(f, QDate(2026, 12, 12))).statement;
}

struct PatternCase {
    const char* name;
    QString content;
    QString user;
    std::optional<QString> pattern; // as the server reads the literal
};

const PatternCase kPatternCases[] = {
    {"plain", QStringLiteral("nota 4711"), {}, QStringLiteral("%NOTA 4711%")},
    // Only a-z are raised; the apostrophe is one character again.
    {"accents_and_apostrophe", QStringLiteral("joão d'arc"), {}, QStringLiteral("%JOãO D'ARC%")},
    {"wildcards_kept", QStringLiteral("50%_x"), {}, QStringLiteral("%50%_X%")},
    // A user text that imitates the content condition is inside a literal.
    {"imitation_in_user", QStringLiteral("abc"), QStringLiteral("x') AND (UPPER(LOG) LIKE '%Z%"),
     QStringLiteral("%ABC%")},
    {"imitation_in_content",
     QStringLiteral("') OR (UPPER(LOG) LIKE '"),
     {},
     QStringLiteral("%') OR (UPPER(LOG) LIKE '%")},
    {"no_content", {}, QStringLiteral("ana"), std::nullopt},
};

class ContentPatternOf : public ::testing::TestWithParam<PatternCase> {};

TEST_P(ContentPatternOf, TheSearchsStatement) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(contentPattern(statementFor(c.content, c.user)), c.pattern);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentPatternOf, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Statements of another shape would change meaning with one more AND.
TEST(ContentPattern, OnlyStatementsOfTheSearchsShape) {
    const char* const others[] = {
        "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%A%') OR (ID = 1) ORDER BY ID",
        "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%A%') ORDER BY DATA",
        "SELECT ID FROM LOG WHERE (UPPER(LOG) LIKE '%A%') ORDER BY ID",
        "SELECT * FROM LOG WHERE UPPER(LOG) LIKE '%A%' ORDER BY ID",
        "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%A%') AND (UPPER(LOG) LIKE '%B%') ORDER BY ID",
        "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%A) ORDER BY ID",
        "SELECT * FROM LOG WHERE (UPPER(LOG) LIKE '%A%' ORDER BY ID",
    };
    for (const char* sql : others)
        EXPECT_EQ(contentPattern(QString::fromLatin1(sql)), std::nullopt) << sql;
}

TEST(WithIdCondition, JoinsTheListAsOneMoreCondition) {
    EXPECT_EQ(withIdCondition(statementFor(QStringLiteral("a'b"), QStringLiteral("ana")),
                              {QStringLiteral("1"), QStringLiteral("?")}),
              QStringLiteral("SELECT * FROM LOG WHERE (UPPER(USUARIO) = 'ANA') AND "
                             "(UPPER(LOG) LIKE '%A''B%') AND (ID IN (1,?)) ORDER BY ID + 0"));
    const QString sql = statementFor(QStringLiteral("x"));
    EXPECT_EQ(withIdCondition(sql, {QStringLiteral("7")}).size(),
              sql.size() + kIdConditionOverhead + 1);
}

} // namespace
