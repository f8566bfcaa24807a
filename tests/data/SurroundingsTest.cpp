// The binding in hostile surroundings: database paths on this machine that
// no server may be handed, a server that accepts and never answers, and
// folders with accents.
#include "data/LogDatabase.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "support/TestLogDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qir::test {
namespace {

// Builds connect parameters for one fixed administrator account; only the database string differs
// between the tests.
fb::ConnectParams paramsFor(const QString& database) {
    fb::ConnectParams p;
    p.database = database;
    p.user = QStringLiteral("SYSDBA");
    p.password = QStringLiteral("quillbark");
    return p;
}

// A listener on the loopback that takes connections and never answers:
// the kernel completes every connect, nobody reads.
class SilentServer {
public:
    // Listens on the loopback at a port the system picks. Nothing ever accepts or reads, so a
    // client's connect completes and then waits forever for an answer.
    SilentServer() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)); }
    // The "host/port:" form that goes in front of a database path to send it to this listener.
    QString prefix() const { return QStringLiteral("127.0.0.1/%1:").arg(server_.serverPort()); }
    // Waits up to 200 ms for a connection. True means some client reached this port.
    bool wasContacted() {
        server_.waitForNewConnection(200);
        return server_.hasPendingConnections();
    }

private:
    QTcpServer server_;
};

// A path on this machine that must never reach a server.
struct UnusablePath {
    const char* name;
    // Builds the unusable object inside the given temporary folder.
    std::function<QString(const QDir& dir)> make; // returns the path to use
    // The words expected right after the path in the refusal message.
    const char* refusal;
    // Whether creating a log database on the path is checked as well; only the three link loops
    // set it.
    bool refusedForCreate;
};

// Creates a symbolic link called name in dir that points at target, given relative, and returns
// the link's path. A failed link is recorded as a test failure, but the path is still returned.
QString link(const QDir& dir, const char* name, const char* target) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(QFile::link(QString::fromLatin1(target), path));
    return path;
}

// Each entry makes its object in a fresh folder. SelfLink points at itself, TwoLinkLoop runs a to
// b and back, and the third puts the loop in a folder on the way to the file. The folder and the
// FIFO exist but are not regular files.
const UnusablePath kUnusablePaths[] = {
    {"SelfLink", [](const QDir& d) { return link(d, "SYSTEM.DAT", "SYSTEM.DAT"); },
     "is a loop of symbolic links", true},
    {"TwoLinkLoop",
     [](const QDir& d) {
         link(d, "a", "b");
         link(d, "b", "a");
         return d.filePath(QStringLiteral("a"));
     },
     "is a loop of symbolic links", true},
    {"LoopInAFolderOnTheWay",
     [](const QDir& d) {
         return link(d, "VDM_DADOS", "VDM_DADOS") + QStringLiteral("/SYSTEM.DAT");
     },
     "is a loop of symbolic links", true},
    {"Folder",
     [](const QDir& d) {
         d.mkdir(QStringLiteral("SYSTEM.DAT"));
         return d.filePath(QStringLiteral("SYSTEM.DAT"));
     },
     "is a folder", false},
    {"Fifo",
     [](const QDir& d) {
         const QString path = d.filePath(QStringLiteral("SYSTEM.DAT"));
         // Owner-only read and write; the test cannot go on unless mkfifo returns 0.
         EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     "is not a regular file", false},
};

class UnusableLocalPath : public ::testing::TestWithParam<UnusablePath> {};

// The same path is tried behind the silent server's prefix, behind a port-1 prefix and bare. Each
// try must fail with "The database file <path> <refusal>". Neither server can give that answer, so
// the check happens on this machine. The silent server's check at the end confirms it.
TEST_P(UnusableLocalPath, IsRefusedWithItsPathBeforeAnyServerSeesIt) {
    QTemporaryDir dir;
    const QString path = GetParam().make(QDir(dir.path()));
    SilentServer server;
    const auto client = fb::Client::load();
    for (const QString& database :
         {server.prefix() + path, QStringLiteral("localhost/1:") + path, path}) {
        SCOPED_TRACE(database.toStdString());
        try {
            fb::Attachment attachment(client, paramsFor(database));
            ADD_FAILURE() << "connected";
        } catch (const fb::DatabaseError& e) {
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("The database file %1 %2")
                                           .arg(path, QString::fromLatin1(GetParam().refusal))))
                << e.message().toStdString();
        }
    }
    if (GetParam().refusedForCreate) {
        try {
            (void)createLogDatabase(client, server.prefix() + path, logDatabaseAccounts().front());
            ADD_FAILURE() << "created";
        } catch (const fb::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
    // Checked after every attempt, the create included, so one listener covers them all.
    EXPECT_FALSE(server.wasContacted()) << "the path went to a server";
}

INSTANTIATE_TEST_SUITE_P(Paths, UnusableLocalPath, ::testing::ValuesIn(kUnusablePaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SilentServer, AConnectGivesUpWhenItsTimeRunsOut) {
    SilentServer server;
    fb::ConnectParams params = paramsFor(server.prefix() + QStringLiteral("/srv/qir/SYSTEM.DAT"));
    // A one-second bound. Against a server that never answers, the connect must fail with the
    // timeout message and not hang.
    params.connectTimeout = 1;
    QElapsedTimer timer;
    timer.start();
    try {
        fb::Attachment attachment(fb::Client::load(), params);
        ADD_FAILURE() << "connected";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("The server did not answer within 1 s.")))
            << e.message().toStdString();
    }
    // One attempt (no second try without encryption for a timeout); the
    // client's own default would be 180 s.
    EXPECT_LT(timer.elapsed(), 5000);
}

// Default ConnectParams take defaultConnectTimeout(). A QIRLOG_CONNECT_TIMEOUT that is not a
// number falls back to 15, "4" gives 4, and removing the variable brings back 15.
TEST(SilentServer, EveryConnectHasTheDefaultBound) {
    EXPECT_EQ(fb::ConnectParams().connectTimeout, fb::defaultConnectTimeout());
    qputenv("QIRLOG_CONNECT_TIMEOUT", "abc");
    EXPECT_EQ(fb::defaultConnectTimeout(), 15);
    qputenv("QIRLOG_CONNECT_TIMEOUT", "4");
    EXPECT_EQ(fb::defaultConnectTimeout(), 4);
    // Unset at the end so that later tests get the default again.
    qunsetenv("QIRLOG_CONNECT_TIMEOUT");
    EXPECT_EQ(fb::defaultConnectTimeout(), 15);
}

// Accented folder and file names reach the server as the names on disk.
TEST(AccentedPaths, ALogDatabaseIsCreatedAndOpenedUnderItsRealName) {
    TestLogDatabase place(TestLogDatabase::Options{false, 0});
    const QString folder = place.basePath() + QStringLiteral("Instalação Município");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    // The accented name on disk must be the one the server creates, as isFile checks after the
    // creating attachment closes.
    const QString file = folder + QStringLiteral("/SISTEMA_ÇÃO.DAT");
    const QString database = QStringLiteral("localhost/3050:") + file;
    const auto client = fb::Client::load();
    {
        // The inner scope closes the creating attachment before the file is checked and opened
        // again.
        auto created = createLogDatabase(client, database, logDatabaseAccounts().front());
        created->execute(QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('MSG')"));
    }
    EXPECT_TRUE(QFileInfo(file).isFile()) << "not on disk under its name";
    fb::Attachment again(client, paramsFor(database));
    auto cursor = again.openCursor(QStringLiteral("SELECT COUNT(*) FROM ACAO"));
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->toInt64(0), 1);
    // The cursor is released before the drop, so no statement is left open on the attachment being
    // dropped.
    cursor.reset();
    again.dropDatabase();
    // Dropping the database removes the file from disk.
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
} // namespace qir::test
