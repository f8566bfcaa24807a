// The configuration dialog's text rules: the path's separator, the database
// entry, the parameter list and the elapsed-time text.
#include "ui/config/ConfigConexaoRules.h"

#include "PathSeparatorCases.h"
#include "data/ServiceAccount.h"

#include <gtest/gtest.h>

namespace {

using namespace qir;
using namespace qir::ui::config;

using test::PathCase;

class PathSeparatorTest : public ::testing::TestWithParam<PathCase> {};

// Each case pairs the text as typed with what the field must hold after the separator rule.
TEST_P(PathSeparatorTest, FieldGetsItsSeparator) {
    EXPECT_EQ(withPathSeparator(QString::fromLatin1(GetParam().typed)),
              QString::fromLatin1(GetParam().field));
}

// The case names become gtest test names, so each must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Cases, PathSeparatorTest, ::testing::ValuesIn(test::kPathSeparatorCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DatabaseEntryTest, ServerAsTypedOrThePathAlone) {
    // A non-blank server is kept exactly as typed, blanks included, before the ':'; a blank or
    // all-whitespace server leaves the path alone.
    EXPECT_EQ(databaseEntry("localhost", "C:\\Dados\\"), "localhost:C:\\Dados\\SYSTEM.DAT");
    EXPECT_EQ(databaseEntry(" srv ", "/d/"), " srv :/d/SYSTEM.DAT");
    EXPECT_EQ(databaseEntry("", "/opt/dados/"), "/opt/dados/SYSTEM.DAT");
    EXPECT_EQ(databaseEntry("   ", "/opt/dados/"), "/opt/dados/SYSTEM.DAT");
    EXPECT_EQ(serviceName(" srv "), " srv :service_mgr");
    // The same blank rule applies to the service name, which gives bare "service_mgr".
    EXPECT_EQ(serviceName(" \t"), "service_mgr");
}

TEST(ParameterListTest, TwelveLinesAppendedAndTheFirstDatabaseLineReplaced) {
    QStringList params;
    params += testConnectionLines();
    params += testConnectionLines();
    ASSERT_EQ(params.size(), 24);
    // Keys match without regard to case, and only the first match is replaced: index 2 takes the
    // new spelling while index 14 stays the same.
    setParameterValue(params, "DataBase", "localhost:/d/SYSTEM.DAT");
    EXPECT_EQ(params[2], "DataBase=localhost:/d/SYSTEM.DAT");
    EXPECT_EQ(params[14], "Database="); // the repetition is left as it was
    EXPECT_EQ(params.size(), 24);
    // Lookup also ignores case, and an unknown key reads as empty.
    EXPECT_EQ(parameterValue(params, "DATABASE"), "localhost:/d/SYSTEM.DAT");
    EXPECT_EQ(parameterValue(params, "user_name"), "KVTQIR");
    EXPECT_EQ(parameterValue(params, "Password"), "trovel");
    EXPECT_EQ(parameterValue(params, "RoleName"), "RoleName");
    EXPECT_EQ(parameterValue(params, "ServerCharSet"), "");
    EXPECT_EQ(parameterValue(params, "Interbase TransIsolation"), "ReadCommited");
    EXPECT_EQ(parameterValue(params, "Missing"), "");
    // A key with no match is appended as a new last line.
    setParameterValue(params, "New", "x");
    EXPECT_EQ(params.last(), "New=x");
}

// Only the seconds within the minute are shown, as two digits: 75000 ms is 75 s, which is 1 min 15
// s, giving "15"; 3605000 ms is 1 h 0 min 5 s, giving "05".
TEST(ConnectedTextTest, SecondsFieldOfTheElapsedTime) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "Conexão estabelecida em 00 segundos."},
        {999, "Conexão estabelecida em 00 segundos."}, // the fraction is cut off
        {7'400, "Conexão estabelecida em 07 segundos."},
        {59'999, "Conexão estabelecida em 59 segundos."},
        {75'000, "Conexão estabelecida em 15 segundos."}, // 1 min 15 s
        {3'605'000, "Conexão estabelecida em 05 segundos."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectedText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

} // namespace
