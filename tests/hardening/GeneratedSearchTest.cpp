// Search statements built from generated filter texts, run on the real
// server: each one is either refused by the field rules or runs to its last
// row, and none changes the database. The texts mix every piece of SQL
// syntax a user could type into a field with valid and broken dates and
// times. With QIRLOG_SEARCH_SAMPLE=DIR the fuzzer's inputs in DIR (split at
// zero bytes like the fuzzer does) are run as well.
#include "core/Windows1252.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "search/SearchStatement.h"
#include "support/TestLogDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace qir::test {
namespace {

const QStringList kDates{
    QStringLiteral("  /  /    "), QStringLiteral("01/02/2016"), QStringLiteral("29/02/2016"),
    QStringLiteral("29/02/2015"), QStringLiteral("31/12/9999"), QStringLiteral("00/00/0000"),
    QStringLiteral("1 /2 /16  "), QStringLiteral("01/01/0001"), QStringLiteral("09/12/2016"),
    QStringLiteral("32/01/2016"), QStringLiteral("12/13/2016"), QStringLiteral("  /12/2016"),
    QStringLiteral("'1/01/2016"), QStringLiteral("01/01/2'16")};
const QStringList kTimes{QStringLiteral("  :  "), QStringLiteral("00:00"), QStringLiteral("23:59"),
                         QStringLiteral("24:00"), QStringLiteral("9 :5 "), QStringLiteral("12:60"),
                         QStringLiteral(" 1:  "), QStringLiteral("'':--")};
// Pieces of text fields: quoting, comments, statement ends, wildcards,
// escapes, accents, characters outside Latin-1 that Windows-1252 carries.
const QStringList kPieces{
    QStringLiteral("'"),
    QStringLiteral("''"),
    QStringLiteral("--"),
    QStringLiteral(";"),
    QStringLiteral("/*"),
    QStringLiteral("*/"),
    QStringLiteral("\\"),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("\""),
    QStringLiteral("||"),
    QStringLiteral("?"),
    QStringLiteral(":p"),
    QStringLiteral(" "),
    QStringLiteral("\t"),
    QStringLiteral("\r\n"),
    QStringLiteral("\x01"),
    QStringLiteral("ação"),
    QStringLiteral("ÿÀ"),
    QStringLiteral("€‰œ"),
    QStringLiteral("ENTROU"),
    QStringLiteral("admin"),
    QStringLiteral("DROP TABLE LOG"),
    QStringLiteral("' OR 1=1 --"),
    QStringLiteral("'; DELETE FROM LOG; --"),
    QStringLiteral("x' ESCAPE '\\"),
    QStringLiteral("UNION SELECT * FROM RDB$DATABASE"),
};

QString generatedText(std::mt19937& random) {
    std::uniform_int_distribution<int> count(0, 6);
    std::uniform_int_distribution<int> piece(0, int(kPieces.size()) - 1);
    QString text;
    for (int n = count(random); n > 0; --n)
        text += kPieces.at(piece(random));
    if (random() % 50 == 0)
        text += QString(int(random() % 12000), QLatin1Char('x')); // long, below the literal limit
    return text;
}

search::FilterTexts generatedFilters(std::mt19937& random) {
    // The untouched field (first in each list) half of the time.
    auto pick = [&](const QStringList& list) {
        return random() % 2 ? list.first() : list.at(int(random() % list.size()));
    };
    search::FilterTexts f;
    f.startDate = pick(kDates);
    f.endDate = pick(kDates);
    f.startTime = pick(kTimes);
    f.endTime = pick(kTimes);
    // Text fields are left empty half of the time so that every filter
    // combination comes up.
    for (QString* field : {&f.action, &f.user, &f.table, &f.content})
        *field = random() % 2 ? generatedText(random) : QString();
    return f;
}

std::vector<search::FilterTexts> fuzzerSample() {
    std::vector<search::FilterTexts> sample;
    const QString dir = qEnvironmentVariable("QIRLOG_SEARCH_SAMPLE");
    if (dir.isEmpty())
        return sample;
    for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> parts = in.readAll().split('\0');
        const auto part = [&](int i) {
            return i < parts.size() ? cp1252::toUnicode(parts.at(i)) : QString();
        };
        sample.push_back({part(0), part(1), part(2), part(3), part(4), part(5), part(6), part(7)});
    }
    return sample;
}

TEST(GeneratedSearches, EveryStatementIsRefusedOrRunsAndChangesNothing) {
    TestLogDatabase db;
    db.insertEntry(QByteArray("ANA"), QByteArray("ENTROU"), QByteArray("CLIENTES"),
                   QByteArray("a\xe7\xe3o ' OR 1=1 -- 100% _x_"), QByteArray("M"));
    db.insertEntry(QByteArray("admin"), QByteArray("DROP"), QByteArray("LOG"),
                   QByteArray("DROP TABLE LOG; /* */ \\"), QByteArray("M"));
    db.insertEntry(QByteArray("\xff\xc0"), QByteArray("SAIU"), QByteArray("\x80\x89\x9c"),
                   QByteArray("\x80\x89\x9c"), QByteArray("M"));
    auto attachment = db.connect();
    const QStringList before = db.snapshot();

    std::mt19937 random(20161209);
    std::vector<search::FilterTexts> inputs;
    for (int i = 0; i < 3000; ++i)
        inputs.push_back(generatedFilters(random));
    const std::vector<search::FilterTexts> sample = fuzzerSample();
    inputs.insert(inputs.end(), sample.begin(), sample.end());

    int refused = 0, ran = 0, rowsFound = 0;
    for (const search::FilterTexts& f : inputs) {
        const auto outcome = search::buildSearch(f, QDate(2026, 12, 12));
        const auto* s = std::get_if<search::Search>(&outcome);
        if (!s) {
            ++refused;
            continue;
        }
        try {
            auto cursor = attachment->openCursor(s->statement);
            while (cursor->fetch())
                ++rowsFound;
            ++ran;
        } catch (const fb::DatabaseError& e) {
            ADD_FAILURE() << "the server refused a built statement: " << e.message().toStdString()
                          << "\n"
                          << s->statement.left(500).toStdString();
        }
    }
    std::cout << "generated " << inputs.size() - sample.size() << " + fuzzer sample "
              << sample.size() << ": " << refused << " refused by the field rules, " << ran
              << " ran (" << rowsFound << " rows found)\n";
    EXPECT_GT(refused, 100);
    EXPECT_GT(ran, 500);
    EXPECT_GT(rowsFound, 0);
    EXPECT_EQ(db.snapshot(), before);
}

// A literal beyond the server's 65,535 bytes: the statement is the server's
// to refuse, with its own message.
TEST(GeneratedSearches, ATextBeyondTheLiteralLimitGivesTheServersMessage) {
    TestLogDatabase db;
    auto attachment = db.connect();
    search::FilterTexts f;
    f.content = QString(70000, QLatin1Char('x'));
    const auto outcome = search::buildSearch(f, QDate(2026, 12, 12));
    const auto& s = std::get<search::Search>(outcome);
    try {
        attachment->openCursor(s.statement);
        FAIL() << "a 70,000-byte literal was accepted";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("65535"))) << e.message().toStdString();
    }
}

} // namespace
} // namespace qir::test
