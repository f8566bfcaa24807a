// The index file and its queries without a server: which patterns it can
// narrow, and that its letter-case folding never loses an entry that the
// server's comparison (UPPER on the text, only a-z raised) would find.
#include "core/Windows1252.h"
#include "index/ContentIndexFile.h"
#include "index/IndexError.h"
#include "index/TrigramQuery.h"
#include "search/SqlText.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qir::index {
namespace {

struct QueryCase {
    const char* name;
    QString pattern;
    std::optional<QString> query;
};

const QueryCase kQueryCases[] = {
    {"three_characters", QStringLiteral("%ABC%"), QStringLiteral("\"ABC\"")},
    {"each_piece", QStringLiteral("%NOTA%"), QStringLiteral("\"NOT\" AND \"OTA\"")},
    // Runs between wildcards: too short ones add nothing.
    {"runs", QStringLiteral("%AB_CDE%FG%"), QStringLiteral("\"CDE\"")},
    {"quotes_doubled", QStringLiteral("%A\"B%"), QStringLiteral("\"A\"\"B\"")},
    {"line_break", QStringLiteral("%A\r\nB%"), QStringLiteral("\"A\r\n\" AND \"\r\nB\"")},
    {"two_characters", QStringLiteral("%AB%"), std::nullopt},
    {"only_wildcards", QStringLiteral("%%_%"), std::nullopt},
    {"short_runs", QStringLiteral("%AB%CD_EF%"), std::nullopt},
    // Outside Windows-1252 the statement carries "?", and so does the query.
    {"outside_windows_1252", QStringLiteral("%A\u0100B%"), QStringLiteral("\"A?B\"")},
};

class TrigramQueryOf : public ::testing::TestWithParam<QueryCase> {};

TEST_P(TrigramQueryOf, APattern) {
    EXPECT_EQ(trigramQuery(GetParam().pattern), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrigramQueryOf, ::testing::ValuesIn(kQueryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrigramQuery, ALongRunGivesASpreadOfItsPieces) {
    const QString run = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QString query = *trigramQuery(QLatin1Char('%') + run + QLatin1Char('%'));
    const QStringList terms = query.split(QStringLiteral(" AND "));
    EXPECT_EQ(terms.size(), kMaxTermsPerRun);
    EXPECT_EQ(terms.first(), QStringLiteral("\"ABC\""));
    EXPECT_EQ(terms.last(), QStringLiteral("\"789\""));
}

class IndexFile : public ::testing::Test {
protected:
    // Entry t holds "q", the byte t and "z!", for every byte but 0.
    std::unique_ptr<ContentIndexFile> indexOfEveryByte() {
        auto index = ContentIndexFile::create(fileName);
        index->begin(0);
        for (int t = 1; t < 256; ++t)
            index->add(t, 1, QByteArray("q") + char(t) + "z!");
        index->commit();
        return index;
    }

    QTemporaryDir dir;
    QString fileName = dir.filePath(QStringLiteral("content.idx"));
};

// For every Windows-1252 byte t in a text and every byte c a user may type
// where the server's comparison finds t (upper-cased text against the
// pattern's upper-cased a-z), the index finds the entry.
TEST_F(IndexFile, FindsEveryTextTheServersComparisonFinds) {
    const auto index = indexOfEveryByte();

    int checked = 0;
    for (int t = 1; t < 256; ++t) {
        for (int c = 1; c < 256; ++c) {
            const QString typed = cp1252::toUnicode(QByteArray(1, char(c)));
            const QString upperText = search::upperAscii(cp1252::toUnicode(QByteArray(1, char(t))));
            if (upperText != search::upperAscii(typed) || typed == QLatin1String("%") ||
                typed == QLatin1String("_"))
                continue;
            const QString pattern =
                QStringLiteral("%Q") + search::upperAscii(typed) + QStringLiteral("Z!%");
            const std::vector<double> ids = index->match(*trigramQuery(pattern));
            EXPECT_TRUE(std::find(ids.begin(), ids.end(), double(t)) != ids.end())
                << "text byte " << t << ", typed byte " << c;
            ++checked;
        }
    }
    // Every byte but % and _ typed as itself, and each of the 52 letters
    // typed in the other case.
    EXPECT_EQ(checked, 253 + 52);
}

// And no further: for each byte a user may type, the index finds exactly the
// texts the server's comparison finds, so no candidate is read for nothing
// because of letter case.
TEST_F(IndexFile, FindsOnlyTheTextsTheServersComparisonFinds) {
    const auto index = indexOfEveryByte();

    for (int c = 1; c < 256; ++c) {
        const QString typed = search::upperAscii(cp1252::toUnicode(QByteArray(1, char(c))));
        if (typed == QLatin1String("%") || typed == QLatin1String("_"))
            continue;
        std::vector<double> expected;
        for (int t = 1; t < 256; ++t) {
            if (search::upperAscii(cp1252::toUnicode(QByteArray(1, char(t)))) == typed)
                expected.push_back(t);
        }
        const QString pattern = QStringLiteral("%Q") + typed + QStringLiteral("Z!%");
        EXPECT_EQ(index->match(*trigramQuery(pattern)), expected) << "typed byte " << c;
    }
}

TEST_F(IndexFile, AChangedTextMakesItsEntryAlwaysACandidate) {
    auto index = ContentIndexFile::create(fileName);
    index->begin(0);
    EXPECT_EQ(index->add(1, 10, QByteArray("alpha")), ContentIndexFile::Added::New);
    EXPECT_EQ(index->add(2, 10, QByteArray("beta")), ContentIndexFile::Added::New);
    EXPECT_EQ(index->add(1, 10, QByteArray("alpha")), ContentIndexFile::Added::Unchanged);
    EXPECT_EQ(index->add(2, 12, QByteArray("gamma")), ContentIndexFile::Added::Recheck);
    // Not a whole number: SQLite's keys cannot hold it.
    EXPECT_EQ(index->add(2.5, 10, QByteArray("gamma")), ContentIndexFile::Added::Recheck);
    index->commit();
    EXPECT_EQ(index->match(QStringLiteral("\"gam\"")), (std::vector<double>{2, 2.5}));
    EXPECT_EQ(index->match(QStringLiteral("\"alp\"")), (std::vector<double>{1, 2, 2.5}));
    EXPECT_EQ(index->recheckCount(), 2);
}

// A build's final merge leaves the merged pieces as free pages; the compact
// copy answers the same without them.
TEST_F(IndexFile, ACompactCopyAnswersTheSameWithoutFreePages) {
    auto index = ContentIndexFile::create(fileName);
    // A piece of the trigram table per transaction, merged into one at the end.
    for (int piece = 0; piece < 20; ++piece) {
        index->begin(0);
        for (int i = 0; i < 200; ++i) {
            const int id = piece * 200 + i + 1;
            index->add(double(id), 1, QByteArray("registro ") + QByteArray::number(id * 7919));
        }
        index->commit();
    }
    index->finishBuild();
    ASSERT_GT(index->freeShare(), 0.1);

    const QString compactName = dir.filePath(QStringLiteral("compact.idx"));
    index->compactInto(compactName);
    ContentIndexFile compact(compactName, ContentIndexFile::Access::ReadOnly);
    EXPECT_EQ(compact.freeShare(), 0.0);
    EXPECT_LT(QFileInfo(compactName).size(), QFileInfo(fileName).size());
    for (const char* query : {"\"reg\"", "\"791\"", "\"123\" AND \"234\""})
        EXPECT_EQ(compact.match(QString::fromLatin1(query)),
                  index->match(QString::fromLatin1(query)))
            << query;
    EXPECT_EQ(compact.match(QStringLiteral("\"reg\"")).size(), 4000u);
    EXPECT_EQ(compact.meta().entries, index->meta().entries);
}

// "com" is in every text, "nota" in two and "4711" in one: asking the index
// only for the rare terms must still give every entry holding all of them.
TEST_F(IndexFile, AllTermsLeaveOutFrequentOnesAndLoseNoEntry) {
    auto index = ContentIndexFile::create(fileName);
    index->begin(0);
    const qint64 entries = ContentIndexFile::kFrequentTerm + 2;
    for (qint64 id = 1; id <= entries; ++id)
        index->add(double(id), 1, QByteArray("comum ") + QByteArray::number(id));
    index->add(double(entries + 1), 1, QByteArray("comum nota 4711"));
    index->add(double(entries + 2), 1, QByteArray("comum nota 0815"));
    index->commit();

    const QStringList rare = *trigramTerms(QStringLiteral("%COMUM NOTA 4711%"));
    EXPECT_EQ(index->matchAll(rare), (std::vector<double>{double(entries + 1)}));
    // Only frequent terms: all of them, as match() would.
    const QStringList frequent = *trigramTerms(QStringLiteral("%COMUM%"));
    EXPECT_EQ(index->matchAll(frequent).size(), std::size_t(entries + 2));
    EXPECT_EQ(index->matchAll(frequent), index->match(*trigramQuery(QStringLiteral("%COMUM%"))));
}

TEST_F(IndexFile, SomethingElseIsNoIndex) {
    EXPECT_THROW(ContentIndexFile(fileName, ContentIndexFile::Access::ReadOnly), IndexError);
    QFile other(fileName);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a database at all, just some bytes that are long enough to look like one");
    other.close();
    EXPECT_THROW(ContentIndexFile(fileName, ContentIndexFile::Access::ReadOnly), IndexError);
    EXPECT_THROW(ContentIndexFile::create(fileName), IndexError);
}

} // namespace
} // namespace qir::index
