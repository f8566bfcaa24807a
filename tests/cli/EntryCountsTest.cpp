// The entry counts the log may keep, against the timeline counted from the
// entries themselves: the same lines for every filter of dates and times,
// before and after the log changes, folded or not.
#include "index/EntryCounts.h"

#include "core/Error.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/Connection.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/IndexError.h"
#include "support/CliProcess.h"
#include "support/TestLogDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace qir;
using qir::test::CliRun;
using qir::test::runCli;
using qir::test::TestLogDatabase;

// Four busy days, with the times the counts must tell apart: a fraction
// past a minute's 59th second, an entry without a time, one without a date.
class EntryCountsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new TestLogDatabase();
        const std::unique_ptr<fb::Attachment> a = db->connect();
        SeedOptions seed;
        seed.count = 3000;
        seed.firstDay = QDate(2016, 1, 1);
        seed.lastDay = QDate(2016, 1, 4);
        seedLog(*a, seed);
        a->execute(QStringLiteral("UPDATE LOG SET HORA = '12:00:59.5000' WHERE ID IN "
                                  "(SELECT FIRST 3 ID FROM LOG ORDER BY ID DESC)"));
        a->execute(
            QStringLiteral("UPDATE LOG SET HORA = NULL WHERE ID = (SELECT MIN(ID) FROM LOG)"));
        a->execute(
            QStringLiteral("UPDATE LOG SET DATA = NULL WHERE ID = (SELECT MIN(ID) + 1 FROM LOG)"));
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }

    void SetUp() override { log = db->connect(); }
    void TearDown() override {
        try {
            index::removeEntryCounts(*log);
        } catch (const index::IndexError&) {
        }
    }

    static QString timeline(const QStringList& args) {
        const CliRun r = runCli(db->installationDir(), QStringList{"timeline"} + args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }

    // Counted from every entry: the trigger switched off for the while
    // (nothing is written meanwhile, so the counts stay true).
    QString timelineOfEntries(const QStringList& args) {
        log->execute(QStringLiteral("ALTER TRIGGER QIRLOG_LOG_COUNTED INACTIVE"));
        const QString lines = timeline(args);
        log->execute(QStringLiteral("ALTER TRIGGER QIRLOG_LOG_COUNTED ACTIVE"));
        return lines;
    }

    // Every filter of dates and times, counted both ways.
    void expectSameTimelines(const char* when) {
        const QStringList cases[] = {
            {"--by", "month", "--hora1", "00:00"},
            {"--by", "day", "--hora1", "08:30", "--hora2", "17:15"},
            {"--by", "hour", "--data1", "02012016", "--data2", "03012016", "--hora2", "12:00"},
            {"--by", "hour", "--hora1", "12:00", "--hora2", "12:59"},
            {"--by", "day", "--hora2", "11:59"},
            {"--by", "day", "--data1", "02012016"},
            {"--by", "hour", "--data2", "01012016", "--hora1", "16:00"},
        };
        for (const QStringList& args : cases) {
            const QString kept = timeline(args);
            EXPECT_FALSE(kept.isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(kept, timelineOfEntries(args))
                << when << ": " << args.join(' ').toStdString();
        }
    }

    qint64 scalar(const QString& sql) {
        auto cursor = log->openCursor(sql);
        cursor->fetch();
        const qint64 v = cursor->isNull(0) ? -1 : cursor->toInt64(0);
        cursor->close();
        return v;
    }

    static TestLogDatabase* db;
    std::unique_ptr<fb::Attachment> log;
};

TestLogDatabase* EntryCountsTest::db = nullptr;

TEST_F(EntryCountsTest, SumsWhatTheEntriesCountBeforeAndAfterTheLogChanges) {
    index::installEntryCounts(*log);
    {
        auto t = log->startTransaction();
        EXPECT_TRUE(index::entryCountsKept(*log, *t));
    }
    expectSameTimelines("installed");

    // Entries added, moved to another date or time (one past 12:00:59),
    // deleted, and one losing its time: changes not folded yet.
    SeedOptions more;
    more.count = 200;
    more.firstDay = QDate(2016, 1, 2);
    more.lastDay = QDate(2016, 1, 5);
    more.randomSeed = 11;
    seedLog(*log, more);
    log->execute(QStringLiteral("UPDATE LOG SET DATA = DATA + 1, HORA = '12:00:59.2500' "
                                "WHERE MOD(ID, 97) = 0"));
    log->execute(QStringLiteral("DELETE FROM LOG WHERE MOD(ID, 89) = 0"));
    log->execute(QStringLiteral("UPDATE LOG SET HORA = NULL WHERE MOD(ID, 83) = 0"));
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM QIRLOG_COUNT_CHANGES")), 200);
    expectSameTimelines("changed");

    // A writer still running while the fold runs keeps its change for the
    // next fold.
    auto writer = log->startTransaction();
    log->prepare(QStringLiteral("UPDATE LOG SET HORA = '07:07:07' WHERE MOD(ID, 79) = 0"), *writer)
        ->execute(*writer);
    index::foldEntryCounts(*log);
    writer->commit();
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM QIRLOG_COUNT_CHANGES")), 0);
    expectSameTimelines("folded while a writer ran");

    index::foldEntryCounts(*log);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QIRLOG_COUNT_CHANGES")), 0);
    expectSameTimelines("folded");
}

TEST_F(EntryCountsTest, TheTimelineIsSummedFromTheCountsOnlyWhileTheyAreKept) {
    const QStringList args{"--by", "day", "--hora1", "00:00"};
    const QString entries = timeline(args);
    index::installEntryCounts(*log);
    // A row no entry stands for shows that the timeline reads the counts.
    log->execute(QStringLiteral("INSERT INTO QIRLOG_COUNT_CHANGES (DATA, MINUTE_OF_DAY, LATE, N) "
                                "VALUES ('2016-01-02', 600, 0, 1000)"));
    EXPECT_NE(timeline(args), entries);
    EXPECT_EQ(timelineOfEntries(args), entries);
    // A filter on anything but dates and times counts the entries.
    EXPECT_FALSE(timeline({"--by", "day", "--hora1", "00:00", "--acao", "INCLUIU"}).isEmpty());
    log->execute(QStringLiteral("DELETE FROM QIRLOG_COUNT_CHANGES WHERE N = 1000"));
    EXPECT_EQ(timeline(args), entries);
    index::removeEntryCounts(*log);
    EXPECT_EQ(timeline(args), entries);
}

TEST_F(EntryCountsTest, AreRefusedWithoutTheRightsAndLeaveNoTrace) {
    std::unique_ptr<fb::Attachment> user =
        db->connect(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
    const auto objects = [this] {
        return scalar(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH "
            "'QIRLOG_') + (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH "
            "'QIRLOG_') + (SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING "
            "WITH 'QIRLOG_') FROM RDB$DATABASE"));
    };
    EXPECT_THROW(index::installEntryCounts(*user), index::IndexError);
    EXPECT_EQ(objects(), 0);
    EXPECT_THROW(index::removeEntryCounts(*log), index::IndexError); // nothing to remove
    index::installEntryCounts(*log);
    EXPECT_EQ(objects(), 6);
    EXPECT_THROW(index::installEntryCounts(*log), index::IndexError); // installed already
    EXPECT_THROW(index::removeEntryCounts(*user), index::IndexError);
    // Every account may fold them (it moves only what it sees), none may
    // write them.
    EXPECT_NO_THROW(index::foldEntryCounts(*user));
    EXPECT_THROW(user->execute(QStringLiteral("DELETE FROM QIRLOG_MINUTE_COUNTS")), Error);
    EXPECT_THROW(user->execute(QStringLiteral("INSERT INTO QIRLOG_COUNT_CHANGES (N) VALUES (5)")),
                 Error);
    EXPECT_EQ(objects(), 6);
    // Taking them away waits until no other connection uses them.
    user.reset();
    index::removeEntryCounts(*log);
    EXPECT_EQ(objects(), 0);
}

} // namespace
