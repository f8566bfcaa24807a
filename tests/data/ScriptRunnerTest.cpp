// Splitting scripts by their current terminator.
#include "data/ScriptRunner.h"

#include "core/Error.h"
#include "data/LogSchema.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qir {
namespace {

// Collects each statement's text in order, so a whole split compares against one QStringList and a
// missing, extra or reordered statement shows in the failure.
QStringList texts(const std::vector<ScriptStatement>& statements) {
    QStringList out;
    for (const auto& s : statements)
        out << s.text;
    return out;
}

// Each case gives the statements expected after splitting. The text around a statement is trimmed
// and its terminator dropped: "B ;" gives "B". A comment outside a statement is discarded, while
// one inside it stays. SET TERM is recognised in either case and changes the terminator for the
// statements that follow. Empty statements such as ";;" yield nothing.
TEST(ScriptRunner, SplitsOnTheCurrentTerminator) {
    struct Case {
        const char* what;
        const char* script;
        QStringList expected;
    } cases[] = {
        {"plain", "A;\nB ;  C;", {"A", "B", "C"}},
        {"terminator inside quotes",
         "INSERT INTO T VALUES ('a;b', 'it''s;');\nX;",
         {"INSERT INTO T VALUES ('a;b', 'it''s;')", "X"}},
        {"quoted identifier", "SELECT \"A;B\" FROM T;", {"SELECT \"A;B\" FROM T"}},
        {"comments between and inside",
         "/* head; */ A; -- note;\nB /* in; */ ;",
         {"A", "B /* in; */"}},
        {"set term", "A;\nSET TERM ^ ;\nB; C^\nD^\nset term ; ^\nE;", {"A", "B; C", "D", "E"}},
        {"empty statements", ";;A;;", {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A Latin-1 conversion is enough here because every script in the table is plain ASCII.
        EXPECT_EQ(texts(splitScript(QString::fromLatin1(c.script))), c.expected);
    }
}

// A script must end on its current terminator, outside any quote or comment. Otherwise splitScript
// throws Error instead of returning the statements it did find. The trigger case ends on ";" while
// the terminator is "^", so it counts as unfinished.
TEST(ScriptRunner, RefusesATruncatedScript) {
    for (const char* script :
         {"A; B", "SET TERM ^ ;\nCREATE TRIGGER X AS BEGIN END;", "A; 'open", "A; /* open"}) {
        SCOPED_TRACE(script);
        EXPECT_THROW(splitScript(QString::fromLatin1(script)), Error);
    }
}

TEST(ScriptRunner, LogSchemaHasItsObjectsInOrder) {
    const auto statements = splitScript(QString::fromLatin1(logSchemaScript()));
    const QStringList starts = {"CREATE TABLE ACAO",
                                "CREATE TABLE LOG",
                                "CREATE TABLE TABLES",
                                "CREATE TABLE USERS",
                                "CREATE ASC INDEX IX_DATA",
                                "CREATE GENERATOR GEN_LOG",
                                "CREATE TRIGGER TBI_LOG FOR",
                                "CREATE TRIGGER TBI_LOG_USERS",
                                "CREATE TRIGGER TBI_LOG_TABLES",
                                "COMMIT WORK"};
    // The count is asserted first, so the indexed checks below never read past the end.
    ASSERT_EQ(statements.size(), size_t(starts.size()));
    for (size_t i = 0; i < statements.size(); ++i)
        EXPECT_TRUE(statements[i].text.startsWith(starts[int(i)]))
            << statements[i].text.toStdString();
    // The trigger bodies keep their inner semicolons.
    EXPECT_TRUE(statements[6].text.contains(QStringLiteral("NEW.HORA = CURRENT_TIME;\nEND")));
    // Lines are counted from 1, and the first statement starts on the script's first line.
    EXPECT_EQ(statements[0].line, 1);
}

} // namespace
} // namespace qir
