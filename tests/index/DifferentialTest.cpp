// The content index against the plain statement on a seeded log database of
// the test's own: the same rows in the same order for generated patterns
// (substrings of stored texts with accents, digits, punctuation and line
// breaks, "%" and "_" inside, every letter case, one and two characters,
// with the other filters), before and after entries are added, deleted and
// changed behind the index's back (a search only reads the index: what it
// lacks comes from the server).
#include "core/Windows1252.h"
#include "data/LogSeeder.h"
#include "data/PesqProvider.h"
#include "data/SyntheticLog.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/ChangeRecord.h"
#include "index/ContentIndexFile.h"
#include "index/IndexError.h"
#include "index/IndexedContent.h"
#include "index/LogIndexer.h"
#include "index/LogState.h"
#include "resultset/ResultSet.h"
#include "search/SearchStatement.h"
#include "support/TestLogDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <random>

namespace qir::test {
namespace {

using index::IndexedContent;

const QDate kFirstDay(2026, 1, 1);
const QDate kLastDay(2026, 11, 30);

// Texts that the synthetic log lacks: every Windows-1252 byte, wildcard
// characters stored in texts, apostrophes, quotes, line breaks, no text.
std::vector<std::optional<QByteArray>> handMadeTexts() {
    std::vector<std::optional<QByteArray>> texts;
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    texts.emplace_back(everyByte);
    texts.emplace_back(QByteArray("Nota 4711: 100% pago_em dia; D'\xc1VILA \"citou\"\r\nLinha 2"));
    texts.emplace_back(QByteArray("nota 4711 \xc7\xc3O \xe7\xe3o \x8a\x9a \x8c\x9c \x9f\xff"));
    texts.emplace_back(QByteArray("a\r\nb\r\n\r\n%_%_\tTAB"));
    texts.emplace_back(std::nullopt);
    texts.emplace_back(QByteArray());
    return texts;
}

search::FilterTexts contentOnly(const QString& content) {
    search::FilterTexts f;
    f.content = content;
    return f;
}

class ContentIndexAgainstPlainStatement : public ::testing::Test {
protected:
    TestLogDatabase db;
    std::unique_ptr<fb::Attachment> log = db.connect();
    QString indexFile = db.installation().path(QStringLiteral("qirlog-content.idx"));
    QString sql;
    // Every candidate set narrows, so that the runs of many lists are
    // exercised on a small log.
    IndexedContent reader{indexFile, {1.0, 1.0}};
    IndexedContent* indexed = &reader;
    PesqProvider plain{{[this]() -> fb::Attachment& { return *log; }, [this] { return sql; },
                        [] { return QStringLiteral("0000"); }}};
    PesqProvider narrowed{{[this]() -> fb::Attachment& { return *log; },
                           [this] { return sql; },
                           [] { return QStringLiteral("0000"); },
                           {},
                           [this] { return static_cast<ContentCandidates*>(indexed); }}};
    std::mt19937 random{20261213};

    struct Tally {
        int searches = 0, narrowedSearches = 0, manyRuns = 0, rowsFound = 0;
    };

    void SetUp() override {
        SeedOptions seed;
        seed.count = 2000;
        seed.firstDay = kFirstDay;
        seed.lastDay = kLastDay;
        seedLog(*log, seed);
        for (const auto& text : handMadeTexts())
            insert(text);
    }

    void insert(const std::optional<QByteArray>& text, const QByteArray& user = "ANA") {
        auto statement =
            log->prepare(QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA, MODULO, LOG) "
                                        "VALUES (?, 'INCLUIU', 'NOTAS', 'M', ?)"));
        statement->setText(0, user);
        if (text)
            statement->setText(1, *text);
        else
            statement->setNull(1);
        statement->execute();
    }

    std::vector<QByteArray> storedTexts() {
        std::vector<QByteArray> texts;
        auto cursor = log->openCursor(QStringLiteral("SELECT LOG FROM LOG WHERE LOG IS NOT NULL"));
        while (cursor->fetch())
            texts.push_back(cursor->readBlob(0));
        return texts;
    }

    std::vector<double> idsOf(PesqProvider& provider) {
        rs::ResultSet set(QStringLiteral("cdsPesq"));
        set.setProvider(&provider);
        set.open();
        std::vector<double> ids;
        const int id = set.fieldByName(QStringLiteral("ID"));
        for (int r = 1; r <= set.recordCount(); ++r)
            ids.push_back(std::get<double>(set.value(r, id)));
        return ids;
    }

    // A piece of a stored text as a user would type it: letters in any case,
    // now and then a character replaced by "_" or a "%" put in.
    QString typedPiece(const std::vector<QByteArray>& texts, int length, bool acrossLineBreak) {
        QByteArray text;
        qsizetype start = 0;
        for (int tries = 0; tries < 1000; ++tries) {
            text = texts[random() % texts.size()];
            if (text.size() < length)
                continue;
            if (!acrossLineBreak) {
                start = qsizetype(random() % (text.size() - length + 1));
                break;
            }
            const qsizetype lineBreak = text.indexOf("\r\n");
            if (lineBreak >= 0) {
                start = std::clamp<qsizetype>(lineBreak - length / 2, 0, text.size() - length);
                break;
            }
        }
        QByteArray piece = text.mid(start, length);
        for (char& c : piece) {
            if (random() % 2 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                c ^= 0x20;
        }
        if (piece.size() > 3 && random() % 6 == 0)
            piece[qsizetype(random() % piece.size())] = '_';
        if (piece.size() > 3 && random() % 6 == 0)
            piece.insert(qsizetype(random() % piece.size()), '%');
        return cp1252::toUnicode(piece);
    }

    std::vector<search::FilterTexts> generatedFilters(int count) {
        const std::vector<QByteArray> texts = storedTexts();
        std::vector<search::FilterTexts> all;
        const QList<QByteArray>& users = SyntheticLog::users();
        for (int i = 0; i < count; ++i) {
            search::FilterTexts f;
            const int kind = i % 10;
            const int length = kind == 0 ? 1 : kind == 1 ? 2 : 3 + int(random() % 12);
            f.content = typedPiece(texts, length, kind == 2);
            switch (random() % 6) {
            case 0:
                f.user = cp1252::toUnicode(users[random() % users.size()]).toLower();
                break;
            case 1:
                f.action = QStringLiteral("INCLUIU");
                break;
            case 2:
                f.startDate = QStringLiteral("01/03/2026");
                f.endDate = QStringLiteral("31/08/2026");
                break;
            case 3:
                f.startTime = QStringLiteral("09:00");
                break;
            default:
                break;
            }
            all.push_back(f);
        }
        // The same pieces as whole words in every case.
        for (const char* word : {"nota 4711", "NOTA 4711", "Nota 4711", "ção", "ÇÃO", "d'ávila",
                                 "100% pago", "pago_em", "codigo=1", "a\r\nb", "%_%_", "šœ"})
            all.push_back(contentOnly(QString::fromUtf8(word)));
        return all;
    }

    Tally compareAll(const std::vector<search::FilterTexts>& filters) {
        Tally tally;
        for (const search::FilterTexts& f : filters) {
            const auto outcome = search::buildSearch(f, QDate(2026, 12, 13));
            const auto* s = std::get_if<search::Search>(&outcome);
            if (!s)
                continue; // an all-blank piece: nothing to search
            sql = s->statement;
            const std::vector<double> expected = idsOf(plain);
            const std::vector<double> got = idsOf(narrowed);
            EXPECT_EQ(got, expected) << sql.toStdString() << "\n"
                                     << indexed->lastSearch().reason.toStdString();
            ++tally.searches;
            tally.rowsFound += int(expected.size());
            if (indexed->lastSearch().narrowed) {
                ++tally.narrowedSearches;
                if (indexed->lastSearch().candidates > PesqProvider::kIdsPerStatement)
                    ++tally.manyRuns;
            }
        }
        std::cout << tally.searches << " searches, " << tally.narrowedSearches << " narrowed ("
                  << tally.manyRuns << " in several runs), " << tally.rowsFound << " rows\n";
        return tally;
    }

    void changeBehindTheIndex(const QByteArray& marker) {
        // New entries, some holding what the generated patterns look for.
        SeedOptions more;
        more.count = 200;
        more.randomSeed = 7;
        more.firstDay = kFirstDay;
        more.lastDay = kLastDay;
        seedLog(*log, more);
        insert(QByteArray("nova nota 4711 ") + marker);
        // Deleted entries, among them ones that matched.
        log->execute(QStringLiteral("DELETE FROM LOG WHERE MOD(ID, 17) = 3"));
        // Changed texts: each takes another entry's text, so that entries
        // now match what they did not when they were indexed.
        log->execute(QStringLiteral(
            "UPDATE LOG L SET LOG = (SELECT O.LOG FROM LOG O WHERE O.ID = L.ID + 11) "
            "WHERE MOD(L.ID, 13) = 5"));
        log->execute(QStringLiteral("UPDATE LOG SET LOG = 'texto trocado %1' WHERE MOD(ID, 29) = 4")
                         .arg(QString::fromLatin1(marker)));
    }
};

TEST_F(ContentIndexAgainstPlainStatement, SameRowsBeforeAndAfterTheLogChanges) {
    const index::IndexRun built = index::buildContentIndex(*log, indexFile);
    EXPECT_EQ(built.entries, 2000 + 6);
    const std::vector<search::FilterTexts> filters = generatedFilters(240);
    ASSERT_GE(filters.size(), 250u);

    const Tally fresh = compareAll(filters);
    EXPECT_GT(fresh.narrowedSearches, 150);
    EXPECT_GT(fresh.manyRuns, 0);
    EXPECT_GT(fresh.rowsFound, 1000);

    // What the index lacks are candidates of their own.
    changeBehindTheIndex("qzxmarca1");
    // Found in the new entry and in the changed texts.
    const Tally marker = compareAll({contentOnly(QStringLiteral("qzxMARCA1"))});
    EXPECT_EQ(marker.narrowedSearches, 1);
    EXPECT_GT(marker.rowsFound, 50);
    // The log changed under every kind of pattern; a share of them keeps
    // the run short.
    const std::vector<search::FilterTexts> some(filters.begin(), filters.begin() + 100);
    const Tally caughtUp = compareAll(some);
    EXPECT_GT(caughtUp.narrowedSearches, 60);

    changeBehindTheIndex("qzxmarca2");
    const Tally readOnly = compareAll(some);
    EXPECT_GT(readOnly.narrowedSearches, 60);
    EXPECT_EQ(compareAll({contentOnly(QStringLiteral("QZXmarca2"))}).narrowedSearches, 1);
    EXPECT_GT(reader.lastSearch().caughtUp, 200); // the new and the changed entries
    // Without a change record, finding them took reading every entry.
    EXPECT_TRUE(reader.lastSearch().readEveryEntry);
}

// The change record with the ID floor: the entries written behind the
// index's back are found through the primary key and the record, and the
// rows stay those of the plain statement.
TEST_F(ContentIndexAgainstPlainStatement, TheChangeRecordFindsWhatWasWrittenWithoutReadingAll) {
    const auto bringUpToDate = [this] {
        index::ContentIndexFile file(indexFile, index::ContentIndexFile::Access::ReadWrite);
        return index::updateContentIndex(*log, file, index::readLogState(*log), 1000);
    };
    index::buildContentIndex(*log, indexFile);
    bringUpToDate(); // as `qirlog-cli index` does after a build
    index::installChangeRecord(*log);
    const std::vector<search::FilterTexts> some = generatedFilters(30);

    // Installed after the index's horizon: texts changed before it are not
    // in the record, so the search still reads every entry.
    changeBehindTheIndex("qzxmarca5");
    indexed = &reader;
    EXPECT_EQ(compareAll({contentOnly(QStringLiteral("qzxmarca5"))}).narrowedSearches, 1);
    EXPECT_TRUE(reader.lastSearch().readEveryEntry);

    // Once an index run has moved the horizon past its start, it holds.
    bringUpToDate();
    changeBehindTheIndex("qzxmarca6");
    // An entry a writer numbered itself, below the index's ID floor (the
    // number of one deleted above).
    log->execute(QStringLiteral("INSERT INTO LOG (ID, USUARIO, ACAO, LOG) "
                                "VALUES (3, 'ANA', 'MSG', 'numerada qzxmarca6')"));
    indexed = &reader;
    const Tally marker = compareAll({contentOnly(QStringLiteral("QZXMARCA6"))});
    EXPECT_EQ(marker.narrowedSearches, 1);
    EXPECT_GT(marker.rowsFound, 50); // the new entry and the changed texts
    EXPECT_FALSE(reader.lastSearch().readEveryEntry);
    EXPECT_GT(reader.lastSearch().caughtUp, 200); // candidates of their own
    EXPECT_GT(compareAll(some).narrowedSearches, 20);

    // Removed again: the searches read every entry, and stay exact.
    index::removeChangeRecord(*log);
    changeBehindTheIndex("qzxmarca7");
    EXPECT_EQ(compareAll({contentOnly(QStringLiteral("qzxmarca7"))}).narrowedSearches, 1);
    EXPECT_TRUE(reader.lastSearch().readEveryEntry);
}

TEST_F(ContentIndexAgainstPlainStatement,
       TheChangeRecordIsRefusedWithoutTheRightsAndLeavesNoTrace) {
    const std::unique_ptr<fb::Attachment> user =
        db.connect(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
    const auto objects = [this] {
        auto cursor = log->openCursor(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                           "STARTING WITH 'QIRLOG_') + (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE "
                           "RDB$TRIGGER_NAME STARTING WITH 'QIRLOG_') FROM RDB$DATABASE"));
        cursor->fetch();
        return cursor->toInt64(0);
    };
    EXPECT_THROW(index::installChangeRecord(*user), index::IndexError);
    EXPECT_EQ(objects(), 0);
    EXPECT_THROW(index::removeChangeRecord(*log), index::IndexError); // nothing to remove
    index::installChangeRecord(*log);
    EXPECT_EQ(objects(), 3);
    EXPECT_THROW(index::installChangeRecord(*log), index::IndexError); // installed already
    EXPECT_THROW(index::removeChangeRecord(*user), index::IndexError);
    EXPECT_EQ(objects(), 3);
    index::removeChangeRecord(*log);
    EXPECT_EQ(objects(), 0);
}

TEST_F(ContentIndexAgainstPlainStatement, ASearchNeverWritesTheIndex) {
    index::buildContentIndex(*log, indexFile);
    const auto fileNow = [this] {
        QFile file(indexFile);
        file.open(QIODevice::ReadOnly);
        return std::pair{file.readAll(), QFileInfo(indexFile).lastModified()};
    };
    const QString pattern = QStringLiteral("%NOTA 4711%");
    const auto before = fileNow();
    const std::optional<std::vector<double>> unchanged = reader.candidates(*log, pattern);
    EXPECT_EQ(reader.lastSearch().caughtUp, 0);

    // The horizon that stays behind still finds what is written next.
    insert(QByteArray("mais uma nota 4711"));
    const std::optional<std::vector<double>> grown = reader.candidates(*log, pattern);
    ASSERT_TRUE(unchanged && grown);
    EXPECT_EQ(reader.lastSearch().caughtUp, 1);
    EXPECT_EQ(grown->size(), unchanged->size() + 1);
    EXPECT_TRUE(fileNow() == before);
}

} // namespace
} // namespace qir::test
