/*
 * Builds a throwaway log database on the test server for one test and points an installation's
 * qir.ini at it. The constructor makes a folder under the data root with a name unique to this
 * run, adds its VDM_DADOS subfolder, and writes qir.ini. Unless told not to, it then creates the
 * database and seeds rows. The connect, insertEntry and snapshot methods each open their own
 * attachment. The created_ flag ties drop and the destructor together, so the database is dropped
 * at most once and the folder always goes last.
 */
#include "support/TestLogDatabase.h"

#include "core/Error.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/fb/Client.h"
#include "data/fb/Cursor.h"
#include "data/fb/NamedParameters.h"
#include "data/fb/Statement.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>

namespace qir::test {
namespace {

// Names differ in two ways: the counter keeps fixtures in one process apart, and the pid plus a
// random value zero-padded to 8 hex digits keep parallel test programs apart.
QString uniqueName() {
    // Shared by every call in the process; the pre-increment below means the first name uses 1.
    static std::atomic<int> counter{0};
    return QStringLiteral("t-%1-%2-%3-%4")
        .arg(QCoreApplication::applicationName())
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The server creates the file as its own user: the folder must let it.
void makeServerWritableFolder(const QString& path) {
    // mkpath also succeeds when the folder already exists; a failure throws before any database is
    // created.
    if (!QDir().mkpath(path))
        throw Error(QStringLiteral("Cannot create test folder ") + path);
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

TestLogDatabase::TestLogDatabase() : TestLogDatabase(Options{}) {}

// name_ is declared before basePath_, so it is already set when basePath_ is built from it;
// basePath_ ends with '/', which filePath and qirIni rely on.
TestLogDatabase::TestLogDatabase(Options options)
    : name_(uniqueName()),
      basePath_(QString::fromLatin1(kDataRoot) + QLatin1Char('/') + name_ + QLatin1Char('/')) {
    makeServerWritableFolder(basePath_);
    makeServerWritableFolder(basePath_ + QStringLiteral("VDM_DADOS"));
    // Written even when create is false, so a test can point the program at a database that does
    // not exist.
    writeQirIni();
    if (options.create) {
        createLogDatabase(fb::Client::load(), databaseString(), logDatabaseAccounts().front());
        // Set only after creation returns, so a failed create is never dropped.
        created_ = true;
    }
    // Each seed row opens its own attachment; the LOG texts run "entrada 0", "entrada 1", and so
    // on.
    for (int i = 0; i < options.seedRows; ++i)
        insertEntry(QByteArray("SEED"), QByteArray("INCLUIU"), QByteArray("TABELA"),
                    QByteArray("entrada ") + QByteArray::number(i), QByteArray("TESTE"));
}

TestLogDatabase::~TestLogDatabase() {
    // Exceptions are swallowed because a destructor must not throw, and removing the folder still
    // has to happen.
    try {
        drop();
    } catch (const std::exception&) {
        // The folder goes below anyway.
    }
    QDir(basePath_).removeRecursively();
}

void TestLogDatabase::drop() {
    if (!created_)
        return;
    // Cleared before the drop is attempted, so a drop that throws is not retried by the
    // destructor.
    created_ = false;
    connect()->dropDatabase();
}

QString TestLogDatabase::filePath() const {
    return basePath_ + QStringLiteral("VDM_DADOS/") + QLatin1String(kLogDatabaseFile);
}

// Host and port always come from TestServer.h, not from qir.ini, so writeQirIniWithPort never
// changes where connect() goes.
QString TestLogDatabase::databaseString() const {
    return QStringLiteral("%1/%2:%3")
        .arg(QLatin1String(kServerHost), QLatin1String(kServerPort), filePath());
}

// Keys end in CRLF; host and port are encoded as Latin-1 and the base path in the local 8-bit
// encoding.
QByteArray TestLogDatabase::qirIni(const QString& port) const {
    // A Linux server named "localhost": code "B" then reads
    // localhost/<port>:<basePath>VDM_DADOS/ and the client library is the
    // default Windows name, which means the platform's library here.
    return "[QIR]\r\n"
           "Servidor=" +
           QByteArray(kServerHost) +
           "\r\n"
           "SO_Servidor=LINUX\r\n"
           "PORTACON=" +
           port.toLatin1() +
           "\r\n"
           "Caminho_Base_Dados=" +
           basePath_.toLocal8Bit() + "\r\n";
}

void TestLogDatabase::writeQirIni(const QByteArray& extraLines) const {
    // extraLines goes after the base path key, so each extra line must carry its own CRLF.
    installation_.writeQirIni(qirIni(QLatin1String(kServerPort)) + extraLines);
}

void TestLogDatabase::writeQirIniWithPort(const QString& port) const {
    installation_.writeQirIni(qirIni(port));
}

std::unique_ptr<fb::Attachment> TestLogDatabase::connect(const QString& user,
                                                         const QString& password) const {
    fb::ConnectParams params;
    params.database = databaseString();
    params.user = user;
    params.password = password;
    return std::make_unique<fb::Attachment>(fb::Client::load(), params);
}

void TestLogDatabase::insertEntry(const std::optional<QByteArray>& usuario,
                                  const std::optional<QByteArray>& acao,
                                  const std::optional<QByteArray>& tabela,
                                  const std::optional<QByteArray>& log,
                                  const std::optional<QByteArray>& modulo) const {
    auto db = connect();
    // The statement's named parameters are turned into positions, and one name may occupy several
    // positions.
    const fb::PositionalSql sql = fb::toPositional(logInsertStatement());
    auto insert = db->prepare(sql.sql);
    // Pairs each parameter name with its argument. Every position of that name receives the same
    // value.
    const std::pair<const char*, const std::optional<QByteArray>*> values[] = {
        {"USUARIO", &usuario},
        {"ACAO", &acao},
        {"TABELA", &tabela},
        {"LOG", &log},
        {"MODULO", &modulo}};
    for (const auto& [name, value] : values) {
        for (int i : sql.positionsOf(QLatin1String(name))) {
            // Only std::nullopt becomes SQL null; an empty QByteArray that is present is bound as
            // empty text.
            if (*value)
                insert->setText(i, **value);
            else
                insert->setNull(i);
        }
    }
    insert->execute();
}

QStringList TestLogDatabase::snapshot() const {
    auto attachment = connect();
    // Every query is ordered or returns a single row, so equal contents give equal lists; GEN_ID
    // with increment 0 reads the generator without advancing it.
    const char* selects[] = {
        "SELECT ID, USUARIO, ACAO, TABELA, MODULO, DATA, HORA, CHAR_LENGTH(LOG) FROM LOG ORDER BY "
        "ID",
        "SELECT USUARIO FROM USERS ORDER BY USUARIO",
        "SELECT TABELA FROM TABLES ORDER BY TABELA",
        "SELECT ACAO FROM ACAO ORDER BY ACAO",
        "SELECT COUNT(*) FROM RDB$RELATIONS",
        "SELECT COUNT(*) FROM RDB$TRIGGERS",
        "SELECT COUNT(*) FROM RDB$INDICES",
        "SELECT GEN_ID(GEN_LOG, 0) FROM RDB$DATABASE",
    };
    QStringList rows;
    // Rows of all queries are appended in this order, with columns joined by '|'.
    for (const char* select : selects) {
        auto cursor = attachment->openCursor(QString::fromLatin1(select));
        while (cursor->fetch()) {
            QStringList row;
            for (int c = 0; c < cursor->columnCount(); ++c)
                row << cursor->text(c);
            rows << row.join(u'|');
        }
    }
    return rows;
}

} // namespace qir::test
