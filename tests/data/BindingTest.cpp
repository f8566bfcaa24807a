// The client binding against the real test server.
#include "core/Error.h"
#include "data/fb/Attachment.h"
#include "data/fb/Client.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/DayNumber.h"
#include "data/fb/Statement.h"
#include "support/TestLogDatabase.h"
#include "support/TestServer.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qir::test {
namespace {

// Builds connection parameters for one database string, by default logging in as the server's
// administrator. Other fields keep their ConnectParams defaults; one test changes wireCrypt
// afterwards.
fb::ConnectParams paramsFor(const QString& database, const QString& user = QStringLiteral("SYSDBA"),
                            const QString& password = QStringLiteral("quillbark")) {
    fb::ConnectParams p;
    p.database = database;
    p.user = user;
    p.password = password;
    return p;
}

// The texts the client gives, line for line.
TEST(ClientBinding, ConnectFailuresCarryTheClientsText) {
    TestLogDatabase db;
    // A path under the test database's base folder where no file exists, so the server reports an
    // open failure that names it.
    const QString missing = db.basePath() + QStringLiteral("VDM_DADOS/NOTHERE.DAT");
    struct Case {
        const char* what;
        fb::ConnectParams params;
        QString text;
    } cases[] = {
        {"wrong password",
         paramsFor(db.databaseString(), QStringLiteral("SYSDBA"), QStringLiteral("wrong")),
         QStringLiteral("Your user name and password are not defined. Ask your database "
                        "administrator to set up a Firebird login.")},
        {"unknown user",
         paramsFor(db.databaseString(), QStringLiteral("NOBODY_QIR"), QStringLiteral("x")),
         QStringLiteral("Your user name and password are not defined. Ask your database "
                        "administrator to set up a Firebird login.")},
        {"nothing listens on the port",
         paramsFor(QStringLiteral("localhost/3999:") + db.filePath()),
         QStringLiteral("Unable to complete network request to host \"localhost\".\nFailed to "
                        "establish a connection.")},
        {"missing file", paramsFor(QStringLiteral("localhost/3050:") + missing),
         QStringLiteral("I/O error during \"open\" operation for file \"%1\"\nError while trying "
                        "to open file\nNo such file or directory")
             .arg(missing)},
    };
    // Each failure must be a DatabaseError whose message equals the client's text exactly; all
    // four share SQL code -902 and carry a non-zero GDS code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The constructor itself connects, so a constructor that returns means the case
            // failed.
            fb::Attachment a(fb::Client::load(), c.params);
            ADD_FAILURE() << "connected";
        } catch (const fb::DatabaseError& e) {
            EXPECT_EQ(e.message().toStdString(), c.text.toStdString());
            EXPECT_EQ(e.sqlCode(), -902);
            EXPECT_NE(e.gdsCode(), 0);
        }
    }
}

TEST(ClientBinding, OtherPlatformLibraryNamesMeanThePlatformLibrary) {
    // load() without a name gives the library this platform uses; its fileName is the reference
    // for every name below.
    const QString platform = fb::Client::load()->fileName();
    // Windows paths, bare Windows library names, a foreign path and an empty name all map to the
    // platform library, and each attachment made through them must actually connect.
    for (const char* name : {"C:\\Arquivos de programas\\Firebird\\Firebird_2_1\\bin\\fbclient.dll",
                             "fbclient.dll", "gds32.dll", "/opt/firebird/FBCLIENT.DLL", ""}) {
        SCOPED_TRACE(name);
        auto client = fb::Client::load(QString::fromLatin1(name));
        EXPECT_EQ(client->fileName(), platform);
        fb::Attachment a(
            client, paramsFor(QStringLiteral("localhost/3050:/var/lib/qirlog/qirlog-admin.fdb")));
        EXPECT_TRUE(a.isConnected());
    }
}

TEST(ClientBinding, APlatformLibraryPathThatDoesNotLoadIsAnErrorNamingIt) {
    // A missing file, an existing file that is no library, a library that
    // is no client library, and a name the library search does not find.
    for (const char* path : {"/nonexistent/libfbclient.so", "/etc/hostname", "libz.so.1",
                             "libnotfbclient-qirlog.so.9"}) {
        SCOPED_TRACE(path);
        try {
            fb::Client::load(QString::fromLatin1(path));
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            // The message starts with the path as given, then a colon and the loader's own reason.
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Cannot load the Firebird client library %1: ")
                    .arg(QLatin1String(path))))
                << e.message().toStdString();
        }
    }
    // The platform's library named by its own path loads.
    const QString platform = fb::Client::load()->fileName();
    // Loading by the platform library's own path succeeds and names the same file.
    EXPECT_EQ(fb::Client::load(platform)->fileName(), platform);
}

TEST(ClientBinding, ALibraryOthersMayChangeIsNeverLoaded) {
    // The client library runs with the rights of whoever loads it, the
    // indexing job's account too: a copy in a folder others may write, or
    // a file others may write, could be theirs by the time it loads.
    // The file is no library: the trust is decided before anything loads.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("libfbclient.so.2"));
    // A copy of a plain text file under a library name: it can never load. Only the message shows
    // whether the rights check refused it before any load was tried.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/etc/hostname"), copy));
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray file = QFile::encodeName(copy);
    // In the private case the rights check passes and loading fails for another reason, so the
    // message must not blame other users. In the other cases it names the folder or the file found
    // writable by others.
    const struct {
        const char* what;
        mode_t folderMode, fileMode;
        QString changeable; // what the message names, empty: tried
    } cases[] = {
        {"private", 0700, 0644, {}},
        {"folder open to all", 0777, 0644, dir.path()},
        {"folder open to its group", 0770, 0644, dir.path()},
        {"file open to all", 0755, 0666, copy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both modes are set anew in each round, so one case's rights never carry into the next.
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        ASSERT_EQ(::chmod(file.constData(), c.fileMode), 0);
        try {
            fb::Client::load(copy);
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            if (c.changeable.isEmpty()) {
                EXPECT_FALSE(e.message().contains(QLatin1String("changed by other users")))
                    << e.message().toStdString();
                continue;
            }
            EXPECT_EQ(e.message(),
                      QStringLiteral("Cannot load the Firebird client library %1: %2 may be "
                                     "changed by other users; a library is loaded only from a "
                                     "place that root alone may change")
                          .arg(copy, c.changeable));
        }
    }
}

TEST(ClientBinding, RefusedStatementsGiveTheirHandlesBack) {
    // Through a client library that counts the statement handles in use.
    const auto client = fb::Client::load(QStringLiteral(QIRLOG_COUNTING_CLIENT));
    QLibrary counter(QStringLiteral(QIRLOG_COUNTING_CLIENT));
    // The count comes from the same library file, looked up by symbol through QLibrary.
    const auto live = reinterpret_cast<int (*)()>(counter.resolve("qirlog_live_statements"));
    ASSERT_NE(live, nullptr);

    TestLogDatabase db;
    fb::Attachment a(client, paramsFor(db.databaseString()));
    // The baseline is taken after connecting, so handles the attachment itself holds do not affect
    // the comparison.
    const int before = live();
    const char* refused[] = {"SELECT * FROM LOG WHERE", "SELECT * FROM NO_SUCH_TABLE",
                             "SELECT NO_SUCH_COLUMN FROM LOG"};
    // Ten rounds of three refused statements, each prepared with and without an explicit
    // transaction: a single unreleased handle would leave the count above before.
    for (int round = 0; round < 10; ++round) {
        for (const char* sql : refused) {
            EXPECT_THROW(a.prepare(QString::fromLatin1(sql)), fb::DatabaseError) << sql;
            auto transaction = a.startTransaction();
            EXPECT_THROW(a.prepare(QString::fromLatin1(sql), *transaction), fb::DatabaseError);
        }
    }
    EXPECT_EQ(live(), before);
    // A statement that prepares holds its handle until it goes.
    {
        auto statement = a.prepare(QStringLiteral("SELECT ID FROM LOG"));
        // A prepared statement holds exactly one handle while it lives and gives it back when it
        // is destroyed.
        EXPECT_EQ(live(), before + 1);
    }
    EXPECT_EQ(live(), before);
}

TEST(ClientBinding, LoopbackConnectionsGoUnencryptedByDefault) {
    const QString admin = QStringLiteral("localhost/3050:/var/lib/qirlog/qirlog-admin.fdb");
    const struct {
        fb::WireCrypt mode;
        const char* encrypted;
    } cases[] = {{fb::WireCrypt::Auto, "FALSE"},
                 {fb::WireCrypt::Disabled, "FALSE"},
                 {fb::WireCrypt::ClientDefault, "TRUE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encrypted);
        fb::ConnectParams p = paramsFor(admin);
        p.wireCrypt = c.mode;
        fb::Attachment a(fb::Client::load(), p);
        // The server's context variable WIRE_ENCRYPTED reports, as the text TRUE or FALSE, whether
        // this connection's wire is encrypted.
        auto cursor = a.openCursor(
            QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE"));
        ASSERT_TRUE(cursor->fetch());
        EXPECT_EQ(cursor->textBytes(0), QByteArray(c.encrypted));
    }
    for (const char* here : {"localhost/3050:/x", "LOCALHOST:/x", "127.0.0.1/3051:C:\\x"})
        EXPECT_TRUE(fb::isLoopbackDatabase(QLatin1String(here))) << here;
    // A named host, a bare local path and a host name that merely begins with localhost are not
    // loopback.
    for (const char* there : {"srv01/3050:/x", "/var/lib/x.fdb", "C:\\x.fdb", "localhost2:/x"})
        EXPECT_FALSE(fb::isLoopbackDatabase(QLatin1String(there))) << there;
}

class BindingOnDatabase : public ::testing::Test {
protected:
    TestLogDatabase db;
    // Members are initialised in declaration order, so the database exists before connect() opens
    // the attachment a.
    std::unique_ptr<fb::Attachment> a = db.connect();
};

TEST_F(BindingOnDatabase, TypedValuesOfOneRow) {
    auto c = a->openCursor(QStringLiteral(
        "SELECT CAST(1.5 AS DOUBLE PRECISION) AS D, CAST(42 AS INTEGER) AS I, CAST(-7 AS SMALLINT) "
        "AS S, "
        "CAST(9000000000 AS BIGINT) AS B, CAST(12.34 AS NUMERIC(9,2)) AS N, "
        "DATE '2016-02-29' AS DT, TIME '23:59:58.1234' AS TM, TIMESTAMP '1858-11-17 00:00:01' AS "
        "TS, "
        "CAST('ab' AS CHAR(5)) AS CH, CAST(_WIN1252 x'E3E7809F' AS VARCHAR(10)) AS VC, "
        "CAST(NULL AS VARCHAR(3)) AS NU, CAST('' AS VARCHAR(3)) AS EM FROM RDB$DATABASE"));
    // Twelve columns, one per type under test, all in a single row.
    ASSERT_EQ(c->columnCount(), 12);
    ASSERT_TRUE(c->fetch());
    EXPECT_EQ(c->columns()[0].type, fb::ColumnType::Double);
    EXPECT_EQ(c->toDouble(0), 1.5);
    EXPECT_EQ(c->toInt64(1), 42);
    EXPECT_EQ(c->toInt64(2), -7);
    EXPECT_EQ(c->toInt64(3), 9000000000LL);
    // NUMERIC(9,2) reads back as a double close to 12.34 and as text with exactly two decimals.
    EXPECT_DOUBLE_EQ(c->toDouble(4), 12.34);
    EXPECT_EQ(c->text(4), QStringLiteral("12.34"));
    EXPECT_EQ(fb::toQDate(c->dayNumber(5)), QDate(2016, 2, 29));
    // As text, dates are written day/month/year.
    EXPECT_EQ(c->text(5), QStringLiteral("29/02/2016"));
    // Times keep milliseconds only, so .1234 gives 123: 23:59:58.1234 is 86398123 ms.
    EXPECT_EQ(c->msecs(6), ((23 * 60 + 59) * 60 + 58) * 1000 + 123);
    EXPECT_EQ(fb::toQDate(c->dayNumber(7)), QDate(1858, 11, 17));
    // A timestamp splits into a day number and milliseconds; one second past midnight gives 1000.
    EXPECT_EQ(c->msecs(7), 1000);
    // CHAR keeps its blanks; Windows-1252 bytes arrive untouched (0x80 is the
    // euro sign, 0x9F Y with diaeresis: not Latin-1).
    EXPECT_EQ(c->textBytes(8), QByteArray("ab   "));
    EXPECT_EQ(c->columns()[8].width, 5);
    EXPECT_TRUE(c->columns()[8].fixedLength);
    EXPECT_EQ(c->textBytes(9), QByteArray("\xE3\xE7\x80\x9F"));
    EXPECT_EQ(c->text(9), QString::fromUtf8("ãç€Ÿ"));
    EXPECT_TRUE(c->isNull(10));
    // NULL text is an empty QString, so only isNull tells it apart from the empty VARCHAR in
    // column 11.
    EXPECT_EQ(c->text(10), QString());
    EXPECT_FALSE(c->isNull(11));
    EXPECT_EQ(c->textBytes(11), QByteArray());
    // Column lookup by name ignores case: vc finds VC at index 9.
    EXPECT_EQ(c->columnIndex(QStringLiteral("vc")), 9);
    // Asking a double column for a day number throws instead of converting.
    EXPECT_THROW(c->dayNumber(0), Error);
    EXPECT_FALSE(c->fetch());
    // Once past the only row, every further fetch keeps returning false.
    EXPECT_FALSE(c->fetch());
}

TEST_F(BindingOnDatabase, LogColumnsDescribeAsDeclared) {
    auto c = a->openCursor(QStringLiteral("SELECT * FROM LOG"));
    const auto& cols = c->columns();
    // SELECT * gives the table's eight columns in their declared order, each tagged with LOG as
    // its relation.
    ASSERT_EQ(cols.size(), 8u);
    const struct {
        const char* name;
        fb::ColumnType type;
        int width;
        bool nullable;
    } expected[] = {
        {"ID", fb::ColumnType::Double, 8, false},   {"DATA", fb::ColumnType::Date, 4, true},
        {"HORA", fb::ColumnType::Time, 4, true},    {"USUARIO", fb::ColumnType::Text, 30, true},
        {"ACAO", fb::ColumnType::Text, 8, true},    {"TABELA", fb::ColumnType::Text, 255, true},
        {"MODULO", fb::ColumnType::Text, 50, true}, {"LOG", fb::ColumnType::Blob, 8, true},
    };
    for (size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cols[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(cols[i].relation, QStringLiteral("LOG"));
        EXPECT_EQ(cols[i].type, expected[i].type);
        EXPECT_EQ(cols[i].width, expected[i].width);
        EXPECT_EQ(cols[i].nullable, expected[i].nullable);
    }
    // The LOG column is a text blob, which readBlob returns as raw bytes.
    EXPECT_TRUE(cols[7].isTextBlob());
    EXPECT_FALSE(c->fetch());
}

TEST_F(BindingOnDatabase, ExecuteCommitsEachStatementOnItsOwn) {
    a->execute(QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('INCLUIU')"));
    a->execute(QString::fromUtf8("INSERT INTO ACAO (ACAO) VALUES ('AÇÃO')"));
    // Another attachment sees both at once: nothing waits for a commit.
    auto other = db.connect(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
    auto c = other->openCursor(QStringLiteral("SELECT ACAO FROM ACAO ORDER BY ACAO"));
    QStringList seen;
    while (c->fetch())
        seen << c->text(0);
    EXPECT_EQ(seen, QStringList({QString::fromUtf8("AÇÃO"), QStringLiteral("INCLUIU")}));
    // A failing statement changes nothing and says why.
    try {
        // The same value again violates the key; the rows already committed stay as they were.
        a->execute(QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('INCLUIU')"));
        ADD_FAILURE() << "duplicate accepted";
    } catch (const fb::DatabaseError& e) {
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")))
            << e.what();
    }
}

TEST_F(BindingOnDatabase, PreparedStatementIsReexecutedWithEachKindOfParameter) {
    auto insert = a->prepare(QStringLiteral(
        "INSERT INTO LOG (ID, USUARIO, ACAO, TABELA, LOG, MODULO) VALUES (?, ?, ?, ?, ?, ?)"));
    // Six placeholders give six parameters, numbered from 0 in the setters below.
    ASSERT_EQ(insert->parameterCount(), 6);
    auto tx = a->startTransaction();
    // One prepared insert runs three times inside one transaction; row 102 gets a NULL TABELA to
    // exercise setNull.
    for (int i = 1; i <= 3; ++i) {
        insert->setDouble(0, 100 + i);
        insert->setText(1, "Jos\xE9");
        insert->setText(2, "ALTEROU");
        if (i == 2)
            insert->setNull(3);
        else
            insert->setText(3, "CONTRIBUINTES");
        // The blob text differs by row: row 102 holds "linha 1\r\nlinha 2", which the select
        // checks.
        insert->setText(4, QByteArray("linha 1\r\nlinha ") + QByteArray::number(i));
        insert->setText(5, "IPTU");
        insert->execute(*tx);
    }
    tx->commit();

    auto select = a->prepare(QStringLiteral(
        "SELECT ID, TABELA, LOG, DATA FROM LOG WHERE ID >= ? AND DATA = ? ORDER BY ID"));
    // A 64-bit integer filters ID, a double column, and today's day number filters DATA, which no
    // insert above sets. The same statement is opened twice to show that it reopens with its
    // parameters kept.
    select->setInt64(0, 102);
    select->setDate(1, fb::toDayNumber(QDate::currentDate()));
    for (int round = 0; round < 2; ++round) {
        auto c = select->open();
        ASSERT_TRUE(c->fetch());
        EXPECT_EQ(c->toDouble(0), 102);
        EXPECT_TRUE(c->isNull(1));
        EXPECT_EQ(c->readBlob(2), QByteArray("linha 1\r\nlinha 2"));
        ASSERT_TRUE(c->fetch());
        EXPECT_EQ(c->text(0), QStringLiteral("103"));
        EXPECT_FALSE(c->fetch());
    }
    auto byTime = a->prepare(QStringLiteral("SELECT COUNT(*) FROM LOG WHERE HORA <= ?"));
    // 86399999 ms is 23:59:59.999, the last millisecond of a day, so every row with a time counts:
    // the three inserted above.
    byTime->setTime(0, 86399999);
    auto c = byTime->open();
    ASSERT_TRUE(c->fetch());
    EXPECT_EQ(c->toInt64(0), 3);
}

TEST_F(BindingOnDatabase, TextBlobsOfAnyLength) {
    auto insert = a->prepare(QStringLiteral("INSERT INTO LOG (ID, LOG) VALUES (?, ?)"));
    // Around the point where a parameter stops fitting a short text, and
    // the sizes a many-page log text reaches.
    const qsizetype sizes[] = {0, 1, 32767, 32768, 1 << 20, 10 << 20};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        QByteArray text(sizes[i], '\0');
        for (qsizetype k = 0; k < text.size(); ++k)
            text[k] = char(k % 97 == 96 ? '\n' : 0x80 + (k % 100));
        insert->setDouble(0, double(i + 1));
        insert->setText(1, text);
        insert->execute();
        auto c = a->openCursor(QStringLiteral("SELECT LOG FROM LOG WHERE ID = %1").arg(i + 1));
        ASSERT_TRUE(c->fetch());
        const QByteArray back = c->readBlob(0);
        EXPECT_EQ(back.size(), text.size()) << sizes[i];
        // EXPECT_TRUE on == keeps a failure from printing up to 10 MiB of bytes.
        EXPECT_TRUE(back == text) << sizes[i];
        // A blob read by id outside the cursor's transaction.
        EXPECT_EQ(a->readBlob(c->blobId(0)).size(), text.size());
    }
}

TEST_F(BindingOnDatabase, DisconnectEndsOpenCursorsAndTransactions) {
    a->execute(QStringLiteral("INSERT INTO ACAO VALUES ('SQL')"));
    auto c = a->openCursor(QStringLiteral("SELECT ACAO FROM ACAO"));
    auto tx = a->startTransaction();
    ASSERT_TRUE(c->fetch());
    // Disconnecting also ends what was open on the attachment: the transaction is no longer
    // active, and the cursor's fetch returns false instead of throwing.
    a->disconnect();
    EXPECT_FALSE(a->isConnected());
    EXPECT_FALSE(tx->active());
    EXPECT_FALSE(c->fetch());
}

TEST_F(BindingOnDatabase, StatementErrorsCarryTheServersText) {
    try {
        a->openCursor(QStringLiteral("SELECT NOPE FROM LOG"));
        ADD_FAILURE() << "prepared";
    } catch (const fb::DatabaseError& e) {
        EXPECT_EQ(e.sqlCode(), -206);
        // The message holds the server's lines joined by newlines, here the reason followed by the
        // unknown column's name.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Column unknown\nNOPE"))) << e.what();
    }
}

} // namespace
} // namespace qir::test
