// The log data module against the real server: the account probe, fresh
// settings at every connect, and the statement objects the windows use.
#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "data/fb/Client.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "support/TestLogDatabase.h"
#include "support/TestServer.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// Host, port and file path in one string, naming the server's admin database that the helpers
// below attach to.
const char kAdminDb[] = "localhost/3050:/var/lib/qirlog/qirlog-admin.fdb";

// Attaches as the suite's administrator under the `RDB$ADMIN` role, which is what lets it run
// `ALTER USER` on SYSDBA.
std::unique_ptr<fb::Attachment> connectAsTestAdmin() {
    fb::ConnectParams p;
    p.database = QLatin1String(kAdminDb);
    p.user = QLatin1String(kTestAdminUser);
    p.password = QLatin1String(kTestAdminPassword);
    p.role = QStringLiteral("RDB$ADMIN");
    return std::make_unique<fb::Attachment>(fb::Client::load(), p);
}

// The attachment is built and destroyed inside the try, so this only tests the login. Any
// `DatabaseError` counts as refused, whether it is a wrong password or an unreachable server.
bool sysdbaAccepted() {
    fb::ConnectParams p;
    p.database = QLatin1String(kAdminDb);
    p.user = QLatin1String(kSysdbaUser);
    p.password = QLatin1String(kSysdbaPassword);
    try {
        fb::Attachment a(fb::Client::load(), p);
        return true;
    } catch (const fb::DatabaseError&) {
        return false;
    }
}

// Puts SYSDBA's password back to the one the suite's constants expect.
void restoreSysdbaPassword() {
    connectAsTestAdmin()->execute(
        QStringLiteral("ALTER USER SYSDBA PASSWORD '%1'").arg(QLatin1String(kSysdbaPassword)));
}

// SYSDBA refused for as long as this lives; its password is put back at the
// end whatever happens, and at the start when an earlier run died with it
// changed. Keep the scope short: the server is shared.
class SysdbaRefused {
public:
    // Restores the password first if SYSDBA is already refused, as after a run that died mid-test.
    // It then sets a random password: the generator's value in hex behind an `x`, so 255 gives
    // `'xff'`.
    SysdbaRefused() {
        if (!sysdbaAccepted())
            restoreSysdbaPassword();
        connectAsTestAdmin()->execute(QStringLiteral("ALTER USER SYSDBA PASSWORD 'x%1'")
                                          .arg(QRandomGenerator::global()->generate(), 0, 16));
    }
    // The error is caught and reported as a test failure, because an exception escaping a
    // destructor would terminate the whole run.
    ~SysdbaRefused() {
        try {
            restoreSysdbaPassword();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "SYSDBA's password could not be restored: " << e.what();
        }
    }
    // Not copyable: each copy would restore the password again when destroyed.
    SysdbaRefused(const SysdbaRefused&) = delete;
    SysdbaRefused& operator=(const SysdbaRefused&) = delete;
};

using Probes = std::vector<std::pair<QString, bool>>;

// The members are built before the constructor body runs, so `dm` exists before the installation
// folder is set. This works only because the module reads its settings when it connects, which the
// tests below check.
class DataModule : public ::testing::Test {
protected:
    explicit DataModule(TestLogDatabase::Options options = {}) : db(options) {
        setInstallationDir(db.installationDir());
        // Records each account the module tries and whether it was accepted, in the order tried.
        dm.probeObserver = [this](const QString& user, bool ok) { probes.emplace_back(user, ok); };
    }
    // Clears the installation folder so that the next test does not read this test's settings.
    ~DataModule() override { setInstallationDir({}); }

    // Asks the server which account the module's connection is logged in as, through the auxiliary
    // query, and closes that query again afterwards.
    QString currentUser() {
        dm.sqlAux.setCommandText(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        dm.sqlAux.Open();
        const QString user = dm.sqlAux.fieldText(0);
        dm.sqlAux.Close();
        return user;
    }

    TestLogDatabase db;
    TdmLog dm;
    Probes probes;
};

// SYSDBA is accepted on the first try, so the probe list holds exactly one entry.
TEST_F(DataModule, AdministratorIsAcceptedAfterOneProbe) {
    EXPECT_EQ(dmLog, &dm);
    EXPECT_FALSE(dm.BDLog.Connected()); // creating the module connects nothing
    EXPECT_TRUE(dm._UserBanco.isEmpty());
    dm.BDLog.Open();
    EXPECT_EQ(probes, Probes({{"SYSDBA", true}}));
    EXPECT_EQ(dm._UserBanco, QStringLiteral("SYSDBA"));
    EXPECT_EQ(dm._PassBanco, QStringLiteral("quillbark"));
    EXPECT_EQ(dm.BDLog.Params.value(QStringLiteral("database")), db.databaseString());
    EXPECT_EQ(dm.BDLog.Params.value(QStringLiteral("SERVERCHARSET")), QStringLiteral("WIN1252"));
    EXPECT_EQ(dm.BDLog.Params.value(QStringLiteral("RoleName")), QStringLiteral("RoleName"));
    // qir.ini names no library: the suite's default, which means the
    // platform's library here.
    EXPECT_EQ(
        dm.BDLog.VendorLib,
        QStringLiteral("C:\\Arquivos de programas\\Firebird\\Firebird_2_1\\bin\\fbclient.dll"));
    EXPECT_FALSE(dm.ConAUX.Connected());
    EXPECT_EQ(currentUser(), QStringLiteral("SYSDBA"));
}

// The open happens inside the scope and the checks come after it, so SYSDBA is refused for as
// short a time as possible. The connection made as KVTQIR stays open once the password is
// restored.
TEST_F(DataModule, OnlyTheServiceAccountWorks) {
    {
        SysdbaRefused refused;
        dm.BDLog.Open();
    }
    EXPECT_EQ(probes, Probes({{"SYSDBA", false}, {"KVTQIR", true}}));
    EXPECT_EQ(dm._UserBanco, QStringLiteral("KVTQIR"));
    EXPECT_EQ(dm._PassBanco, QStringLiteral("trovel"));
    EXPECT_EQ(currentUser(), QStringLiteral("KVTQIR"));
}

// Both accounts are tried and fail, and the single exception carries the client's own text. The
// user and password left behind belong to a third account that is never probed.
TEST_F(DataModule, UnreachableServerFailsOnceWithTheClientsText) {
    db.writeQirIniWithPort(QStringLiteral("3999")); // nothing listens there
    try {
        dm.BDLog.Open();
        ADD_FAILURE() << "connected";
    } catch (const fb::DatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Unable to complete network request to host \"localhost\".\n"
                                 "Failed to establish a connection."));
    }
    EXPECT_EQ(probes, Probes({{"SYSDBA", false}, {"KVTQIR", false}}));
    EXPECT_EQ(dm._UserBanco, QStringLiteral("KVTQIR75"));
    EXPECT_EQ(dm._PassBanco, QStringLiteral("2031@kfw4$"));
    EXPECT_FALSE(dm.BDLog.Connected());
}

// Builds the test database with options under which, as the expected I/O error below shows, the
// database file does not exist.
class DataModuleWithoutDatabase : public DataModule {
protected:
    DataModuleWithoutDatabase() : DataModule(TestLogDatabase::Options{false, 0}) {}
};

TEST_F(DataModuleWithoutDatabase, MissingFileFailsLikeAnUnreachableServer) {
    try {
        dm.BDLog.Open();
        ADD_FAILURE() << "connected";
    } catch (const fb::DatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("I/O error during \"open\" operation for file \"%1\"\n"
                                 "Error while trying to open file\nNo such file or directory")
                      .arg(db.filePath()));
    }
    EXPECT_EQ(probes, Probes({{"SYSDBA", false}, {"KVTQIR", false}}));
}

// An `Open` on a connection that is already open does not probe. Each real connect probes again
// and rereads `qir.ini`.
TEST_F(DataModule, ReopeningProbesAgainWithFreshSettings) {
    dm.BDLog.Open();
    dm.BDLog.Open(); // already open: no second probe
    EXPECT_EQ(probes.size(), 1u);
    dm.BDLog.Close();

    // The library named now, read at this connect: the platform's own one,
    // named by its folder and file.
    const QString name = fb::Client::load()->fileName();
    QString folder;
    // Only the first folder that holds the library is kept: once `folder` is set, the `isEmpty`
    // check skips the later candidates.
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib64/", "/usr/lib/"}) {
        if (folder.isEmpty() && QFileInfo::exists(QLatin1String(candidate) + name))
            folder = QLatin1String(candidate);
    }
    ASSERT_FALSE(folder.isEmpty()) << "no " << name.toStdString() << " in the library folders";
    const QFileInfo platformLibrary(folder + name);
    // Settings lines end in CRLF. `VendorLib` should then be the folder followed by the file name,
    // for both connections.
    db.writeQirIni(QStringLiteral("CaminhoDLLCON=%1\r\nDLLCON=%2\r\n")
                       .arg(folder, platformLibrary.fileName())
                       .toUtf8());
    dm.BDLog.Open();
    EXPECT_EQ(probes.size(), 2u);
    EXPECT_EQ(dm.BDLog.VendorLib, folder + platformLibrary.fileName());
    EXPECT_EQ(dm.ConAUX.VendorLib, folder + platformLibrary.fileName());
    dm.BDLog.Close();

    // The failing open probes both accounts, so the count goes from 2 to 4.
    db.writeQirIniWithPort(QStringLiteral("3999"));
    EXPECT_THROW(dm.BDLog.Open(), fb::DatabaseError);
    EXPECT_EQ(probes.size(), 4u);

    // Writing the default settings back makes the next open succeed, after one more probe.
    db.writeQirIni();
    dm.BDLog.Open();
    EXPECT_EQ(probes.size(), 5u);
    EXPECT_TRUE(dm.BDLog.Connected());
}

// Right after opening on an empty table, `Eof` is already true.
TEST_F(DataModule, AuxiliaryQueryReadsRowsAndRunsStatements) {
    dm.BDLog.Open();
    dm.sqlAux.setCommandText(QStringLiteral("SELECT ACAO FROM ACAO"));
    dm.sqlAux.Open();
    EXPECT_TRUE(dm.sqlAux.Eof()); // an empty table: no current row
    dm.sqlAux.Close();
    for (const char* code : {"INCLUIU", "ALTEROU", "EXCLUIU"}) {
        dm.sqlAux.setCommandText(
            QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('%1')").arg(QLatin1String(code)));
        dm.sqlAux.ExecSQL();
    }
    // Committed without an explicit commit: another attachment sees them.
    auto other = db.connect(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
    auto c = other->openCursor(QStringLiteral("SELECT COUNT(*) FROM ACAO"));
    ASSERT_TRUE(c->fetch());
    EXPECT_EQ(c->toInt64(0), 3);

    dm.sqlAux.setCommandText(QStringLiteral("SELECT ACAO FROM ACAO ORDER BY ACAO"));
    dm.sqlAux.Open();
    QStringList seen;
    for (; !dm.sqlAux.Eof(); dm.sqlAux.Next())
        seen << dm.sqlAux.fieldText(0);
    EXPECT_EQ(seen, QStringList({"ALTEROU", "EXCLUIU", "INCLUIU"}));
    // A field name that is not in the result throws `Error`, with the dataset's name at the front
    // of the message.
    try {
        dm.sqlAux.fieldText(QStringLiteral("NADA"));
        ADD_FAILURE() << "found";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("sqlAux: Field 'NADA' not found"));
    }
    dm.sqlAux.Close();
    // Once the query is closed, reading any field throws.
    EXPECT_THROW(dm.sqlAux.fieldText(0), Error);
    EXPECT_TRUE(dm.BDLog.Connected()); // stays open without datasets
}

// `BDLog` is never opened here: `ExecSQL` and `Open` are expected to connect on their own.
TEST_F(DataModule, InsertStatementAndSearchStatementAsDesigned) {
    EXPECT_EQ(dm.sqlPesq.CommandText(), QStringLiteral("SELECT * FROM LOG"));
    EXPECT_EQ(dm.sqlLog.CommandText(),
              QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) \r\n"
                             "VALUES (:USUARIO, :ACAO, :TABELA, :LOG, :MODULO)"));
    // Each repeat is 9 bytes, so 20000 repeats give 180000 bytes.
    const QByteArray longText = QByteArray("linha \xE7\r\n").repeated(20000); // past 32 KB
    // `setParam` takes raw bytes in the connection's WIN1252 charset: `\xE9` is read back as é.
    // The lower-case `acao` on the next line shows that parameter names match regardless of case.
    dm.sqlLog.setParam(QStringLiteral("USUARIO"), QByteArray("Jos\xE9"));
    dm.sqlLog.setParam(QStringLiteral("acao"), QByteArray("ENTROU"));
    dm.sqlLog.setParam(QStringLiteral("TABELA"), SqlDataSet::Null{});
    dm.sqlLog.setParam(QStringLiteral("LOG"), longText);
    // `setParamText` takes a `QString` and converts it itself, so the Ô arrives intact.
    dm.sqlLog.setParamText(QStringLiteral("MODULO"), QString::fromUtf8("PATRIMÔNIO"));
    dm.sqlLog.ExecSQL();

    dm.sqlPesq.Open();
    ASSERT_FALSE(dm.sqlPesq.Eof());
    EXPECT_EQ(dm.sqlPesq.fieldText(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_EQ(dm.sqlPesq.fieldText(QStringLiteral("USUARIO")), QString::fromUtf8("José"));
    EXPECT_EQ(dm.sqlPesq.fieldText(QStringLiteral("MODULO")), QString::fromUtf8("PATRIMÔNIO"));
    EXPECT_TRUE(dm.sqlPesq.fieldIsNull(5));
    // The sizes compare equal because each WIN1252 byte becomes exactly one UTF-16 unit.
    EXPECT_EQ(dm.sqlPesq.fieldText(QStringLiteral("LOG")).size(), longText.size());
    dm.sqlPesq.Next();
    EXPECT_TRUE(dm.sqlPesq.Eof());
}

// `qrPK` gives one row per primary-key column of the named table, with the type read from the
// system tables.
TEST_F(DataModule, PrimaryKeyQueryReadsTheSystemTables) {
    dm.BDLog.Open();
    dm.qrPK.setParam(QStringLiteral("TABELA"), QByteArray("LOG"));
    dm.qrPK.Open();
    ASSERT_FALSE(dm.qrPK.Eof());
    QStringList row;
    for (const char* f : {"TABELA", "CAMPO", "POSICAO", "TIPO", "TIPO_NOME", "TAMANHO"})
        row << dm.qrPK.fieldText(QLatin1String(f));
    EXPECT_EQ(row, QStringList({"LOG", "ID", "0", "27", "DOUBLE", "8"}));
    dm.qrPK.Next();
    EXPECT_TRUE(dm.qrPK.Eof());
    dm.qrPK.Close();

    // Pointed at another connection, it reads that database's tables.
    TestLogDatabase other;
    SqlConnection project(QStringLiteral("Projeto"));
    project.Params = {{QStringLiteral("Database"), other.databaseString()},
                      {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                      {QStringLiteral("Password"), QStringLiteral("quillbark")}};
    project.Open();
    project.attachment().execute(QStringLiteral("CREATE TABLE PEDIDO (ANO SMALLINT NOT NULL, NUM "
                                                "INTEGER NOT NULL, PRIMARY KEY (ANO, NUM))"));
    // After `SetConexaoProjeto`, `qrPK` reads the project database, where the two key columns come
    // out in key order with their system type names.
    dm.SetConexaoProjeto(&project);
    EXPECT_EQ(dm.ConexaoProjeto(), &project);
    dm.qrPK.setParam(QStringLiteral("TABELA"), QByteArray("PEDIDO"));
    dm.qrPK.Open();
    QStringList columns;
    for (; !dm.qrPK.Eof(); dm.qrPK.Next())
        columns << dm.qrPK.fieldText(QStringLiteral("CAMPO")) + QLatin1Char(':') +
                       dm.qrPK.fieldText(QStringLiteral("TIPO_NOME"));
    EXPECT_EQ(columns, QStringList({"ANO:SHORT", "NUM:LONG"}));
    dm.qrPK.Close();
}

// The script runs through `BDExecScript`, splitting statements at `;`.
TEST_F(DataModuleWithoutDatabase, SchemaScriptBuildsTheLog) {
    EXPECT_EQ(dm.IBScript.Database, &dm.BDExecScript);
    EXPECT_EQ(dm.IBScript.Terminator, QStringLiteral(";"));
    auto created = fb::Attachment::createDatabase(fb::Client::load(), [&] {
        fb::ConnectParams p;
        p.database = db.databaseString();
        p.user = QStringLiteral("SYSDBA");
        p.password = QStringLiteral("quillbark");
        return p;
    }());
    // The creating attachment is closed so that the only attachment left open is the script's own
    // connection.
    created->disconnect();
    dm.BDExecScript.Params.setValue(QStringLiteral("Database"), db.databaseString());
    dm.IBScript.ExecuteScript();
    dm.BDExecScript.attachment().execute(
        QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA) VALUES ('a', 'ENTROU', 'T')"));
    // With one `LOG` row, the sum of the two counts should come to 2.
    auto c = dm.BDExecScript.attachment().openCursor(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM USERS) + (SELECT COUNT(*) FROM TABLES) FROM LOG"));
    ASSERT_TRUE(c->fetch());
    EXPECT_EQ(c->toInt64(0), 2);
    // The cursor is released first, so none of its statements remains on the attachment when the
    // database is dropped.
    c.reset();
    dm.BDExecScript.attachment().dropDatabase();
}

// Destroying the module while its datasets are still open must close them, close `BDLog` and clear
// the global `dmLog`.
TEST(DataModuleLifetime, DestroyCloseBDLogWithDatasetsOpen) {
    TestLogDatabase db;
    setInstallationDir(db.installationDir());
    {
        TdmLog dm;
        dm.BDLog.Open();
        dm.sqlPesq.Open();
        dm.sqlAux.setCommandText(QStringLiteral("SELECT * FROM ACAO"));
        dm.sqlAux.Open();
    }
    EXPECT_EQ(dmLog, nullptr);
    // Nothing of the module stays attached: the database can be dropped.
    EXPECT_NO_THROW(db.drop());
    // An `EXPECT` does not leave the test, so this reset still runs when a check above fails.
    setInstallationDir({});
}

} // namespace
} // namespace qir::test
