// Named parameters, connection strings and parameter lists: no server needed.
#include "data/ConnectionParams.h"
#include "data/ConnectionString.h"
#include "data/fb/NamedParameters.h"

#include <gtest/gtest.h>

namespace qir {
namespace {

// A colon starts a parameter only outside quotes and comments and only when a name follows it at
// once, so ': B' and the quoted '10:30' stay unchanged. Names come out upper-cased (':acao' gives
// "ACAO"), while digits, '_' and '$' stay part of the name.
TEST(NamedParameters, BecomePositionalOutsideQuotesAndComments) {
    struct Case {
        const char* what;
        const char* sql;
        const char* positional;
        // One entry per occurrence in order of appearance, so a name used twice is listed twice.
        QStringList names;
    } cases[] = {
        {"the suite's insert",
         "INSERT INTO LOG (USUARIO, ACAO) \r\nVALUES (:USUARIO, :acao)",
         "INSERT INTO LOG (USUARIO, ACAO) \r\nVALUES (?, ?)",
         {"USUARIO", "ACAO"}},
        {"a name used twice", "WHERE A = :X OR B = :X", "WHERE A = ? OR B = ?", {"X", "X"}},
        {"colons in text and comments",
         "SELECT ':NOT', \":NOR\" /* :NEITHER */ FROM T -- :NO\nWHERE A = :YES",
         "SELECT ':NOT', \":NOR\" /* :NEITHER */ FROM T -- :NO\nWHERE A = ?",
         {"YES"}},
        {"time literal and a lone colon",
         "SELECT '10:30' FROM T WHERE A = : B",
         "SELECT '10:30' FROM T WHERE A = : B",
         {}},
        {"doubled quotes",
         "WHERE A = 'it''s :fine' AND B = :P1_$",
         "WHERE A = 'it''s :fine' AND B = ?",
         {"P1_$"}},
    };
    for (const Case& c : cases) {
        // The cases share one test, so the trace labels any failure with the case it came from.
        SCOPED_TRACE(c.what);
        const fb::PositionalSql p = fb::toPositional(QString::fromLatin1(c.sql));
        EXPECT_EQ(p.sql, QString::fromLatin1(c.positional));
        EXPECT_EQ(p.names, c.names);
    }
    // Lookup ignores case. ':x' at index 0 and ':X' at index 2 both match "x", while ':Y' at index
    // 1 does not.
    EXPECT_EQ(fb::toPositional(QStringLiteral("A = :x AND B = :Y OR C = :X"))
                  .positionsOf(QStringLiteral("x")),
              QList<int>({0, 2}));
}

TEST(ConnectionString, SplitsHostPortAndPath) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
        const char* path;
        bool here;
    } cases[] = {
        {"localhost/3050:/var/lib/qirlog/x/VDM_DADOS/SYSTEM.DAT", "localhost", "3050",
         "/var/lib/qirlog/x/VDM_DADOS/SYSTEM.DAT", true},
        {"srv01/3050:C:\\QIR7\\VDM_DADOS\\SYSTEM.DAT", "srv01", "3050",
         "C:\\QIR7\\VDM_DADOS\\SYSTEM.DAT", false},
        {"srv01:C:\\QIR7\\SYSTEM.DAT", "srv01", "", "C:\\QIR7\\SYSTEM.DAT", false},
        {"C:\\QIR7\\SYSTEM.DAT", "", "", "C:\\QIR7\\SYSTEM.DAT", true},
        {"/opt/qir7/SYSTEM.DAT", "", "", "/opt/qir7/SYSTEM.DAT", true},
        {"127.0.0.1/3051:/a", "127.0.0.1", "3051", "/a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionString s = ConnectionString::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(s.host, QLatin1String(c.host));
        EXPECT_EQ(s.port, QLatin1String(c.port));
        EXPECT_EQ(s.path, QLatin1String(c.path));
        EXPECT_EQ(s.isThisMachine(), c.here);
    }
}

TEST(ConnectionParams, NamesMatchWithoutRegardToCaseAndKeepTheirPlace) {
    ConnectionParams p{{QStringLiteral("DriverName"), QStringLiteral("Firebird")},
                       {QStringLiteral("User_Name"), QString()}};
    // The name differs only in case, so the existing entry is replaced rather than a second one
    // added.
    p.setValue(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    // A new name is appended at the end, which is why three entries are expected.
    p.setValue(QStringLiteral("Password"), QStringLiteral("x"));
    EXPECT_EQ(p.value(QStringLiteral("USER_NAME")), QStringLiteral("SYSDBA"));
    EXPECT_TRUE(p.contains(QStringLiteral("drivername")));
    EXPECT_FALSE(p.contains(QStringLiteral("Database")));
    // Asking for an absent name gives a null QString rather than failing.
    EXPECT_EQ(p.value(QStringLiteral("Database")), QString());
    ASSERT_EQ(p.entries().size(), 3u);
    EXPECT_EQ(p.entries()[1].first, QStringLiteral("User_Name")); // the designed spelling stays
}

} // namespace
} // namespace qir
