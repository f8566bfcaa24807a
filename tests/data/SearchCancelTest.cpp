// A search stopped while it loads, against the real test server: the fetch
// ends, the server lets go of its statement and transaction, the result the
// set showed before stays exactly as it was, and the next search works.
#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "data/LogSeeder.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "resultset/LoadControl.h"
#include "resultset/ResultSet.h"
#include "support/ErrorOf.h"
#include "support/TestLogDatabase.h"

#include <QDeadlineTimer>
#include <exception>
#include <gtest/gtest.h>
#include <thread>

namespace qir::test {
namespace {

using rs::LoadCancelled;
using rs::LoadControl;
using rs::ResultSet;

constexpr qint64 kEntries = 5000;

// Each row costs the server a count of every entry up to it: the rows come
// one after the other for many seconds, so a stop always meets the fetch in
// the middle.
const QString kSlowRows = QStringLiteral(
    "SELECT * FROM LOG L WHERE (SELECT COUNT(*) FROM LOG X WHERE X.ID <= L.ID) > 0 ORDER BY ID");
// The server counts a join of the log with itself three times before its
// first row: hours of work that only the client's cancel call can break off.
const QString kNoFirstRow =
    QStringLiteral("SELECT * FROM LOG WHERE (SELECT COUNT(*) FROM LOG A, LOG B, LOG C) < 0 "
                   "ORDER BY ID");

// Waits until `done` holds, for at most 30 seconds; false when it never did.
template <typename Done> bool waitFor(Done done) {
    const QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// What the server holds for one attachment: its statements (prepared or
// running) and transactions, as its own monitoring tables tell.
QString serverHandles(fb::Attachment& attachment) {
    const std::unique_ptr<fb::Cursor> cursor = attachment.openCursor(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$ATTACHMENT_ID = "
                       "CURRENT_CONNECTION), (SELECT COUNT(*) FROM MON$TRANSACTIONS T WHERE "
                       "T.MON$ATTACHMENT_ID = CURRENT_CONNECTION) FROM RDB$DATABASE"));
    EXPECT_TRUE(cursor->fetch());
    return QStringLiteral("%1 statements, %2 transactions")
        .arg(cursor->toInt64(0))
        .arg(cursor->toInt64(1));
}

// Everything a view or the data packet reads of the set, without fetching
// anything: each row's values in presented order, a text not read yet as
// "pending", and the table properties.
struct SetContents {
    std::vector<std::vector<rs::FieldValue>> rows;
    std::vector<rs::TableProperty> properties;
    friend bool operator==(const SetContents&, const SetContents&) = default;
};

SetContents contentsOf(ResultSet& set) {
    SetContents contents{{}, set.properties()};
    for (int recNo = 1; recNo <= set.recordCount(); ++recNo) {
        std::vector<rs::FieldValue> row;
        for (int c = 0; c < set.fieldCount(); ++c)
            row.push_back(set.isPending(recNo, c) ? rs::FieldValue(QByteArray("<pending>"))
                                                  : set.value(recNo, c));
        contents.rows.push_back(std::move(row));
    }
    return contents;
}

class SearchCancel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new TestLogDatabase;
        SeedOptions seed;
        seed.count = kEntries;
        seedLog(*db_->connect(), seed);
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }

    void SetUp() override {
        cdsPesq.setProvider(&dspPesq);
        // The previous result: a few rows, one moved to, one text read.
        sql = QStringLiteral("SELECT * FROM LOG WHERE ID <= 7 ORDER BY ID");
        cdsPesq.open();
        cdsPesq.setRecNo(4);
        ASSERT_FALSE(rs::isNull(cdsPesq.fieldValue(QStringLiteral("LOG"))));
        before = contentsOf(cdsPesq);
    }

    // Loads `statement` aside on a thread of its own, as the viewer does.
    void startLoad(const QString& statement) {
        sql = statement;
        loader = std::jthread([this] {
            try {
                cdsPesq.loadAside(packet, control);
            } catch (...) {
                failure = std::current_exception();
            }
            ended = true;
        });
    }

    // Stops the load and waits for its end: it must end cancelled.
    void cancelAndExpectCancelled() {
        control.cancel();
        ASSERT_TRUE(waitFor([this] { return ended.load(); })) << "the load never stopped";
        loader.join();
        ASSERT_TRUE(failure);
        EXPECT_THROW(std::rethrow_exception(failure), LoadCancelled);
    }

    // The set as it was before the stopped search, text reads included.
    void expectPreviousResult() {
        EXPECT_TRUE(cdsPesq.isActive());
        EXPECT_EQ(cdsPesq.recordCount(), 7);
        EXPECT_EQ(cdsPesq.recNo(), 4);
        EXPECT_TRUE(contentsOf(cdsPesq) == before);
        // A text not read yet still comes from the server.
        ASSERT_TRUE(cdsPesq.isPending(6, cdsPesq.fieldIndex(QStringLiteral("LOG"))));
        const rs::FieldValue text = cdsPesq.value(6, cdsPesq.fieldIndex(QStringLiteral("LOG")));
        EXPECT_FALSE(rs::isNull(text));
    }

    // The next search loads every entry.
    void expectNextSearchWorks() {
        sql = QStringLiteral("SELECT * FROM LOG ORDER BY ID");
        LoadControl next;
        rs::ResultPacket rows;
        cdsPesq.loadAside(rows, next);
        EXPECT_EQ(next.rowsLoaded(), kEntries);
        cdsPesq.openWith(std::move(rows));
        EXPECT_EQ(cdsPesq.recordCount(), kEntries);
        EXPECT_EQ(cdsPesq.recNo(), 1);
        EXPECT_FALSE(rs::isNull(cdsPesq.value(kEntries, cdsPesq.fieldIndex("LOG"))));
    }

    static TestLogDatabase* db_;
    std::unique_ptr<fb::Attachment> bdLog = db_->connect();
    QString sql;
    PesqProvider dspPesq{{[this]() -> fb::Attachment& { return *bdLog; }, [this] { return sql; },
                          [] { return QStringLiteral("0000"); }}};
    ResultSet cdsPesq{QStringLiteral("cdsPesq")};
    SetContents before;

    LoadControl control;
    rs::ResultPacket packet;
    std::exception_ptr failure;
    std::atomic<bool> ended{false};
    std::jthread loader;
};

TestLogDatabase* SearchCancel::db_ = nullptr;

TEST_F(SearchCancel, StoppedBetweenRowsTheFetchEndsAndThePreviousResultStays) {
    const QString handlesBefore = serverHandles(*bdLog);
    startLoad(kSlowRows);
    ASSERT_TRUE(waitFor([this] { return control.rowsLoaded() >= 512 || ended; }));
    ASSERT_FALSE(ended) << "the rows came faster than the test can stop them";
    cancelAndExpectCancelled();
    EXPECT_LT(control.rowsLoaded(), kEntries);
    EXPECT_EQ(serverHandles(*bdLog), handlesBefore);
    expectPreviousResult();
    expectNextSearchWorks();
}

TEST_F(SearchCancel, StoppedBeforeTheFirstRowTheServerBreaksOffItsWork) {
    const QString handlesBefore = serverHandles(*bdLog);
    startLoad(kNoFirstRow);
    // The server at work on the statement, as its monitoring shows.
    const std::unique_ptr<fb::Attachment> watcher = db_->connect();
    ASSERT_TRUE(waitFor([&] {
        const std::unique_ptr<fb::Cursor> running = watcher->openCursor(QStringLiteral(
            "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$SQL_TEXT "
            "CONTAINING 'LOG A, LOG B, LOG C' AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        return running->fetch() && running->toInt64(0) > 0;
    }));
    ASSERT_FALSE(ended);
    cancelAndExpectCancelled();
    EXPECT_EQ(control.rowsLoaded(), 0);
    EXPECT_EQ(serverHandles(*bdLog), handlesBefore);
    expectPreviousResult();
    expectNextSearchWorks();
}

TEST_F(SearchCancel, AStopAfterTheLastRowChangesNothing) {
    // The load completed: the rows stand, and the request to stop reaches
    // no later call on the connection.
    startLoad(QStringLiteral("SELECT * FROM LOG WHERE ID > 10 ORDER BY ID"));
    ASSERT_TRUE(waitFor([this] { return ended.load(); }));
    loader.join();
    ASSERT_FALSE(failure);
    control.cancel();
    cdsPesq.openWith(std::move(packet));
    EXPECT_EQ(cdsPesq.recordCount(), kEntries - 10);
    EXPECT_FALSE(rs::isNull(cdsPesq.value(1, cdsPesq.fieldIndex("LOG"))));
    expectNextSearchWorks();
}

TEST_F(SearchCancel, AFailedLoadLeavesTheProviderAnsweringForThePreviousRows) {
    // Not a stop: the error is the server's, and the rows shown before can
    // still read their texts until the caller closes the set.
    sql = QStringLiteral("SELECT * FROM NO_SUCH_TABLE");
    rs::ResultPacket rows;
    EXPECT_THROW(cdsPesq.loadAside(rows, control), fb::DatabaseError);
    expectPreviousResult();
}

// The client passes a cancel request on only while a call is in hand; one
// that meets none is no error, and clearing leaves the connection as it was.
TEST(AttachmentCancel, ARequestWithNoCallInHandChangesNothing) {
    TestLogDatabase db;
    const std::unique_ptr<fb::Attachment> a = db.connect();
    const auto count = [&a] {
        const std::unique_ptr<fb::Cursor> c =
            a->openCursor(QStringLiteral("SELECT COUNT(*) FROM LOG"));
        c->fetch();
        return c->toInt64(0);
    };
    a->cancelOperation();
    EXPECT_EQ(count(), 0);
    a->cancelOperation();
    a->clearCancellation();
    EXPECT_EQ(count(), 0);
}

// The data module's search that may be stopped: sqlPesq takes the statement
// only with the rows, and a stop changes nothing.
TEST(DataModuleResultSet, AStoppedSearchLeavesTheModuleAsItWas) {
    TestLogDatabase db;
    for (const char* user : {"bia", "ana", "caio"})
        db.insertEntry(QByteArray(user), QByteArray("ENTROU"), std::nullopt, QByteArray("x"),
                       QByteArray("M"));
    setInstallationDir(db.installationDir());
    TdmLog dm;
    const QString first = QStringLiteral("SELECT * FROM LOG ORDER BY ID");
    const auto inPlace = [](const std::function<void()>& step) { step(); };
    LoadControl control;
    EXPECT_EQ(dm.runSearch(first, control, inPlace), 3);
    dm.cdsPesq.last();
    const SetContents before = contentsOf(dm.cdsPesq);

    LoadControl stopped;
    stopped.cancel();
    EXPECT_EQ(dm.runSearch(QStringLiteral("SELECT * FROM LOG WHERE ID > 1 ORDER BY ID"), stopped,
                           inPlace),
              std::nullopt);
    EXPECT_EQ(dm.sqlPesq.CommandText(), first);
    EXPECT_EQ(dm.cdsPesq.recNo(), 3);
    EXPECT_TRUE(contentsOf(dm.cdsPesq) == before);

    LoadControl again;
    EXPECT_EQ(
        dm.runSearch(QStringLiteral("SELECT * FROM LOG WHERE ID > 1 ORDER BY ID"), again, inPlace),
        2);
    // A statement the server refuses closes the set, as ever.
    EXPECT_NE(errorOf([&] {
                  dm.runSearch(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), again, inPlace);
              }),
              "<no error>");
    EXPECT_FALSE(dm.cdsPesq.isActive());
    dm.DataModuleDestroy();
    setInstallationDir(QString());
}

} // namespace
} // namespace qir::test
