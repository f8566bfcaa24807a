// The log schema's triggers and grants on the real server.
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/DayNumber.h"
#include "data/fb/Statement.h"
#include "support/TestLogDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// Each test gets a fresh log database and its own attachment to it, so counts start from an empty
// LOG.
class SchemaTriggers : public ::testing::Test {
protected:
    TestLogDatabase db;
    std::unique_ptr<fb::Attachment> a = db.connect();

    // Fixes the LOG text and MODULO, so only the columns the triggers look at vary between calls.
    void insert(const std::optional<QByteArray>& usuario, const std::optional<QByteArray>& acao,
                const std::optional<QByteArray>& tabela = std::nullopt) {
        db.insertEntry(usuario, acao, tabela, QByteArray("texto"), QByteArray("MOD"));
    }
    // For single-value queries such as COUNT(*). The first column of the first row is read as a
    // 64-bit integer.
    qint64 count(const QString& sql) {
        auto c = a->openCursor(sql);
        EXPECT_TRUE(c->fetch());
        return c->toInt64(0);
    }
    // NULL is written as "<null>", so a NULL stays distinct from an empty string when lists are
    // compared.
    QList<QByteArray> column(const QString& sql) {
        QList<QByteArray> out;
        auto c = a->openCursor(sql);
        while (c->fetch())
            out << (c->isNull(0) ? QByteArray("<null>") : c->textBytes(0));
        return out;
    }
};

// The trigger treats ID 0 like a missing ID and numbers it (3), but keeps 500. The next numbered
// entry then gets 4, so the count runs on its own and does not follow the highest ID given.
TEST_F(SchemaTriggers, NumbersEntriesWithoutAnIdAndKeepsAGivenOne) {
    insert("ana", "INCLUIU");
    insert("ana", "INCLUIU");
    a->execute(QStringLiteral("INSERT INTO LOG (ID, USUARIO) VALUES (0, 'zero')"));
    a->execute(QStringLiteral("INSERT INTO LOG (ID, USUARIO) VALUES (500, 'given')"));
    insert("ana", "SAIU");
    // The inner cast to INTEGER drops any fractional part before the ID is turned into text.
    EXPECT_EQ(
        column(QStringLiteral(
            "SELECT CAST(CAST(ID AS INTEGER) AS VARCHAR(10)) || USUARIO FROM LOG ORDER BY ID")),
        QList<QByteArray>({"1ana", "2ana", "3zero", "4ana", "500given"}));
}

// The explicit 2001 date and 01:02:03 time are replaced by the trigger. The two-second margins on
// both sides allow for the time the statements take.
TEST_F(SchemaTriggers, StampsTheServersDateAndTimeWhateverTheInsertGives) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    a->execute(QStringLiteral(
        "INSERT INTO LOG (DATA, HORA, USUARIO) VALUES (DATE '2001-01-01', TIME '01:02:03', 'x')"));
    insert("y", "MSG");
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    auto c = a->openCursor(QStringLiteral("SELECT DATA, HORA FROM LOG"));
    int rows = 0;
    while (c->fetch()) {
        ++rows;
        // DATA and HORA are joined into one QDateTime, so a single window check covers both.
        const QDateTime stamped(fb::toQDate(c->dayNumber(0)), fb::toQTime(c->msecs(1)));
        EXPECT_GE(stamped, before);
        EXPECT_LE(stamped, after);
    }
    EXPECT_EQ(rows, 2);
}

// USERS gains a row only for ACAO exactly "ENTROU" and a user not yet present. The match is
// case-sensitive, so "Maria" and "MARIA" are two users and "entrou" adds no one.
TEST_F(SchemaTriggers, AddsAUserOnlyOnTheirFirstLogin) {
    insert("Maria", "INCLUIU"); // not a login
    insert("Maria", "ENTROU");
    insert("Maria", "ENTROU");   // already there
    insert("MARIA", "ENTROU");   // exact comparison: another user
    insert("Jo\xE3o", "entrou"); // lower case is not the login code
    insert("D'Avila", "ENTROU");
    EXPECT_EQ(column(QStringLiteral("SELECT USUARIO FROM USERS ORDER BY USUARIO")),
              QList<QByteArray>({"D'Avila", "MARIA", "Maria"}));
    // All three users carry today's date, stamped at insertion.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE DT_INCLUSAO = CURRENT_DATE")),
              3);
}

// TABLES keeps each distinct name once, comparing with case. A 31-character name and the empty
// string are stored, and NULL adds nothing. The empty string sorts first.
TEST_F(SchemaTriggers, AddsEachTableNameOnce) {
    const QByteArray name31(31, 'T');
    insert("u", "INCLUIU", QByteArray("CONTRIBUINTES"));
    insert("u", "ALTEROU", QByteArray("CONTRIBUINTES"));
    insert("u", "ALTEROU", QByteArray("contribuintes"));
    insert("u", "INCLUIU", name31);
    insert("u", "INCLUIU", name31); // accepted again on a later entry
    insert("u", "INCLUIU", QByteArray(""));
    insert("u", "INCLUIU", std::nullopt);
    EXPECT_EQ(column(QStringLiteral("SELECT TABELA FROM TABLES ORDER BY TABELA")),
              QList<QByteArray>({"", "CONTRIBUINTES", name31, "contribuintes"}));
    // All seven entries reach LOG, whether or not TABLES grew.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOG")), 7);
}

TEST_F(SchemaTriggers, RejectedInsertsLeaveNothingBehind) {
    // Taking number 7 first makes the third case collide with it.
    a->execute(QStringLiteral("INSERT INTO LOG (ID, USUARIO) VALUES (7, 'x')"));
    struct Case {
        const char* what;
        QString sql;
        long sqlCode;
    } cases[] = {
        {"login without a user",
         QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA) VALUES (NULL, 'ENTROU', 'NOVA1')"),
         -625},
        {"table name of 32 characters",
         QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA) VALUES ('nova', 'ENTROU', '%1')")
             .arg(QString(32, QLatin1Char('N'))),
         -802},
        {"number already taken",
         QStringLiteral(
             "INSERT INTO LOG (ID, USUARIO, ACAO, TABELA) VALUES (7, 'nova', 'ENTROU', 'NOVA3')"),
         -803},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            a->execute(c.sql);
            // Reaching here means the server accepted a statement that the case expects to be
            // refused.
            ADD_FAILURE() << "accepted";
        } catch (const fb::DatabaseError& e) {
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << e.what();
        }
    }
    // Neither the entry nor what the triggers added before the failure.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOG")), 1);
    // Each refused insert was a login with a table name, so its triggers would add to USERS or
    // TABLES. Zero rows shows their work was undone together with the entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERS")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TABLES")), 0);
}

// A real installation's accounts reach the log through the grants.
TEST_F(SchemaTriggers, ServiceAccountsReadAllTablesAndWriteWhatTheyMust) {
    // Each account connects on its own. It logs an entry, which fires the triggers, adds to ACAO,
    // reads all four tables and is then refused a delete.
    for (const auto& [user, password] :
         {std::pair{"KVTQIR", "trovel"}, std::pair{"KVTQIR75", "2031@kfw4$"}}) {
        SCOPED_TRACE(user);
        auto other = db.connect(QLatin1String(user), QLatin1String(password));
        other->execute(QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) VALUES "
                                      "('%1', 'ENTROU', '%1', 'x', 'M')")
                           .arg(QLatin1String(user)));
        other->execute(QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('%1')")
                           .arg(QLatin1String(user).left(8)));
        for (const char* table : {"LOG", "USERS", "TABLES", "ACAO"}) {
            auto c = other->openCursor(
                QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
            ASSERT_TRUE(c->fetch());
            // At least one row is expected in each table, since this account's own inserts just
            // put rows there through the statements and triggers.
            EXPECT_GE(c->toInt64(0), 1) << table;
        }
        // The account can read and insert but has no right to delete from LOG, and the refusal
        // comes back as a DatabaseError.
        EXPECT_THROW(other->execute(QStringLiteral("DELETE FROM LOG")), fb::DatabaseError);
    }
}

} // namespace
} // namespace qir::test
