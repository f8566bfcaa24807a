/*
 * Builds the log data module. The constructor wires the connections, datasets and search provider
 * together, and registers the module as dmLog when none is set. Before each connect of BDLog, the
 * before-connect step probes the accounts in order through ConAUX, then writes the chosen account,
 * client library and database path into BDLog's parameters. Searches run through sqlPesq and
 * cdsPesq, either directly or loaded aside so that the old rows stay until the new ones are
 * complete. The filter-list lookups share sqlAux, each one opening and closing it in turn.
 */
#include "data/Dados_Log.h"

#include "core/Error.h"
#include "core/PathResolver.h"
#include "data/LogDatabase.h"
#include "data/LogSchema.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/DayNumber.h"
#include "search/AroundStatement.h"

namespace qir {

// Set by the first TdmLog constructed and cleared only by that same instance's destructor; later
// instances leave it alone.
TdmLog* dmLog = nullptr;

namespace {

// The designed parameter list of both connections; the before-connect step
// and the probe set Database, User_Name, Password, ServerCharSet and
// SQLDialect.
ConnectionParams designedParams() {
    // Database, User_Name, Password and ServerCharSet start empty. setValue in the probe and in
    // the before-connect step replaces them in place, so the names keep this order.
    return {
        {QStringLiteral("DriverName"), QStringLiteral("Firebird")},
        {QStringLiteral("Database"), QString()},
        {QStringLiteral("RoleName"), QStringLiteral("RoleName")},
        {QStringLiteral("User_Name"), QString()},
        {QStringLiteral("Password"), QString()},
        {QStringLiteral("ServerCharSet"), QString()},
        {QStringLiteral("SQLDialect"), QStringLiteral("3")},
        {QStringLiteral("ErrorResourceFile"), QString()},
        {QStringLiteral("LocaleCode"), QStringLiteral("0000")},
        {QStringLiteral("BlobSize"), QStringLiteral("-1")},
        {QStringLiteral("CommitRetain"), QStringLiteral("False")},
        {QStringLiteral("WaitOnLocks"), QStringLiteral("True")},
        {QStringLiteral("IsolationLevel"), QStringLiteral("ReadCommitted")},
        {QStringLiteral("Trim Char"), QStringLiteral("False")},
        {QStringLiteral("UseUnicode"), QStringLiteral("False")},
    };
}

} // namespace

// Gives the primary-key columns, in key order, of the table bound to :TABELA. Each row has the
// field type code, its name from RDB$TYPES and the field length; the left join still yields the
// row, with a null name, when no type name is found. TRIM strips the blank padding of the system
// tables' fixed-length names.
QString TdmLog::primaryKeyQuery() {
    return QStringLiteral(
        "SELECT TRIM(RC.RDB$RELATION_NAME) AS TABELA, TRIM(SG.RDB$FIELD_NAME) AS CAMPO,\r\n"
        "       SG.RDB$FIELD_POSITION AS POSICAO, F.RDB$FIELD_TYPE AS TIPO,\r\n"
        "       TRIM(T.RDB$TYPE_NAME) AS TIPO_NOME, F.RDB$FIELD_LENGTH AS TAMANHO\r\n"
        "  FROM RDB$RELATION_CONSTRAINTS RC\r\n"
        "  JOIN RDB$INDEX_SEGMENTS SG ON SG.RDB$INDEX_NAME = RC.RDB$INDEX_NAME\r\n"
        "  JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = RC.RDB$RELATION_NAME\r\n"
        "                            AND RF.RDB$FIELD_NAME = SG.RDB$FIELD_NAME\r\n"
        "  JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\r\n"
        "  LEFT JOIN RDB$TYPES T ON T.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' AND T.RDB$TYPE = "
        "F.RDB$FIELD_TYPE\r\n"
        " WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RC.RDB$RELATION_NAME = :TABELA\r\n"
        " ORDER BY SG.RDB$FIELD_POSITION");
}

// Each callback reads sqlPesq when it is called, not when the source is built. Later changes to
// its command text or connection therefore reach the provider.
PesqProvider::Source TdmLog::pesqSource() {
    return {
        [this]() -> fb::Attachment& {
            // As opening sqlPesq would: its connection opens when closed.
            SqlConnection& connection = *sqlPesq.SQLConnection;
            if (!connection.Connected())
                connection.Open();
            return connection.attachment();
        },
        [this] { return sqlPesq.CommandText(); },
        [this] { return sqlPesq.SQLConnection->Params.value(QStringLiteral("LocaleCode")); },
        // A dead log connection would otherwise fail every search until the
        // program restarts: closed here, the next search connects again
        // through the before-connect step (probe included).
        [this] { sqlPesq.SQLConnection->Close(); },
        [this] { return contentIndex.get(); },
    };
}

// DataModuleCreate runs last, once every member is wired.
TdmLog::TdmLog(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dmLog"));
    if (!dmLog)
        dmLog = this;

    // Both connections start from the same designed parameters. Only BDLog keeps its connection
    // open and gets the before-connect step; ConAUX is opened and closed inside each probe.
    for (SqlConnection* c : {&BDLog, &ConAUX}) {
        c->VendorLib = QStringLiteral("fbclient.dll");
        c->LoginPrompt = false;
        c->Params = designedParams();
    }
    BDLog.KeepConnection = true;
    ConAUX.KeepConnection = false;
    BDLog.BeforeConnect = [this](SqlConnection& sender) { BDLogBeforeConnect(sender); };

    BDExecScript.LoginPrompt = false;
    BDExecScript.Params = {{QStringLiteral("user_name"), QStringLiteral("SYSDBA")},
                           {QStringLiteral("password"), QStringLiteral("quillbark")}};
    IBScript.Script = QString::fromLatin1(logSchemaScript());
    IBScript.Terminator = QStringLiteral(";");
    IBScript.Database = &BDExecScript;

    sqlLog.SQLConnection = &BDLog;
    sqlLog.setCommandText(logInsertStatement());
    sqlAux.SQLConnection = &BDLog;
    sqlPesq.SQLConnection = &BDLog;
    sqlPesq.setCommandText(QStringLiteral("SELECT * FROM LOG"));
    cdsPesq.setProvider(&dspPesq);
    qrPK.SQLConnection = &BDLog;
    qrPK.setCommandText(primaryKeyQuery());

    DataModuleCreate();
}

// DataModuleDestroy closes the datasets and BDLog. dmLog is cleared only when this instance is the
// one registered.
TdmLog::~TdmLog() {
    DataModuleDestroy();
    if (dmLog == this)
        dmLog = nullptr;
}

void TdmLog::DataModuleCreate() {}

void TdmLog::DataModuleDestroy() {
    // Datasets first: their cursors belong to the connection's attachment.
    sqlAux.Close();
    sqlPesq.Close();
    qrPK.Close();
    BDLog.Close();
}

namespace {

// The standard action codes, in the order an empty ACAO receives them.
const char* const kStandardActions[] = {"INCLUIU", "ALTEROU", "EXCLUIU", "EXECUTOU", "ENTROU",
                                        "SAIU",    "SQL",     "ERRO",    "MSG"};

// The first column of every row of `statement`, in the order returned; the
// query is closed afterwards.
QStringList firstColumn(SqlDataSet& query, const QString& statement) {
    // Reads column 0 as text, row by row, until Eof. An empty result gives an empty list.
    query.setCommandText(statement);
    query.Open();
    QStringList values;
    while (!query.Eof()) {
        values << query.fieldText(0);
        query.Next();
    }
    query.Close();
    return values;
}

} // namespace

QStringList TdmLog::tableNames() {
    return firstColumn(sqlAux, QStringLiteral("SELECT TABELA FROM TABLES ORDER BY TABELA "));
}

QStringList TdmLog::userNames() {
    return firstColumn(sqlAux, QStringLiteral("SELECT USUARIO FROM USERS ORDER BY USUARIO "));
}

QStringList TdmLog::actionNames() {
    const QString actions = QStringLiteral("SELECT ACAO FROM ACAO");
    QStringList names = firstColumn(sqlAux, actions);
    // A non-empty ACAO is returned as read. Only an empty one is seeded and then read back, for
    // example giving the nine standard codes in whatever order the unordered SELECT returns them.
    if (!names.isEmpty())
        return names;
    // Each code is a separate ExecSQL on sqlAux, reusing its command text. A failure partway
    // leaves the codes already inserted in place.
    for (const char* action : kStandardActions) {
        sqlAux.setCommandText(
            QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('%1')").arg(QLatin1String(action)));
        sqlAux.ExecSQL();
    }
    return firstColumn(sqlAux, actions);
}

int TdmLog::runSearch(const QString& statement, std::optional<rs::SortFields> order) {
    // Closing first is what lets the new sort fields apply on the following open.
    cdsPesq.close();
    if (order)
        cdsPesq.setSortFields(std::move(*order)); // closed: applies at the open
    sqlPesq.setCommandText(statement);
    cdsPesq.open();
    return cdsPesq.recordCount();
}

std::optional<int> TdmLog::runSearch(const QString& statement, rs::LoadControl& control,
                                     const LoadStep& load) {
    // Kept so that a stopped load can put it back. The provider reads sqlPesq's text through
    // pesqSource, including when it fetches a row's log text later, so the rows still shown must
    // keep the statement that produced them.
    const QString previousStatement = sqlPesq.CommandText();
    sqlPesq.setCommandText(statement);
    rs::ResultPacket packet;
    try {
        // load decides where loadAside runs. Rows collect in the local packet while cdsPesq keeps
        // its current rows in view; openWith swaps the new rows in only after a complete load.
        load([&] { cdsPesq.loadAside(packet, control); });
    } catch (const rs::LoadCancelled&) {
        sqlPesq.setCommandText(previousStatement);
        return std::nullopt;
    } catch (...) {
        // On any other failure sqlPesq keeps the new statement and the set is closed, so no old
        // rows remain beside a text that did not produce them.
        cdsPesq.close();
        throw;
    }
    cdsPesq.openWith(std::move(packet));
    return cdsPesq.recordCount();
}

AroundSearch TdmLog::aroundSearch(double id, int minutes) {
    if (!BDLog.Connected())
        BDLog.Open();
    // Fixed notation with no decimals: id 1234567 prints as "1234567", whereas the default format
    // would give "1.23457e+06".
    const QString idText = QString::number(id, 'f', 0);
    const std::unique_ptr<fb::Cursor> cursor =
        BDLog.attachment().openCursor(search::entryMomentStatement(id));
    if (!cursor->fetch())
        throw Error(QStringLiteral("No log entry has ID %1").arg(idText));
    // Column 0 is read as the date and column 1 as the time. A null in either leaves no moment to
    // search around.
    if (cursor->isNull(0) || cursor->isNull(1))
        throw Error(QStringLiteral("Log entry %1 has no date and time").arg(idText));
    AroundSearch around;
    around.date = fb::toQDate(cursor->dayNumber(0));
    around.time = fb::toQTime(cursor->msecs(1));
    around.statement = search::aroundStatement(around.date, around.time, minutes);
    return around;
}

// The caller supplies the statement, and the connection is BDLog itself rather than whatever
// sqlPesq points to. Closing BDLog when it is found dead sends the next use through the
// before-connect step again.
PesqProvider::Source TdmLog::logSource(std::function<QString()> commandText) {
    return {
        [this]() -> fb::Attachment& {
            if (!BDLog.Connected())
                BDLog.Open();
            return BDLog.attachment();
        },
        std::move(commandText),
        [this] { return BDLog.Params.value(QStringLiteral("LocaleCode")); },
        [this] { BDLog.Close(); },
    };
}

void TdmLog::SetConexaoProjeto(SqlConnection* value) {
    FCnxProjeto = value;
    // qrPK is closed before its connection is replaced, so no open cursor stays on the old one.
    // The pointer is stored as given.
    qrPK.Close();
    qrPK.SQLConnection = value;
}

// Probes one account by opening ConAUX and closing it at once. The client library, dialect and
// character set match what the before-connect step gives BDLog.
bool TdmLog::TestaConexao(const QString& database, const QString& user, const QString& password) {
    bool ok = false;
    try {
        ConAUX.Close();
        // Read from the configuration on every probe, as the before-connect step does, so both use
        // the same library.
        ConAUX.VendorLib = RetornaCaminho(QStringLiteral("DLLFB"));
        ConAUX.Params.setValue(QStringLiteral("User_Name"), user);
        ConAUX.Params.setValue(QStringLiteral("Password"), password);
        ConAUX.Params.setValue(QStringLiteral("SQLDialect"), QStringLiteral("3"));
        ConAUX.Params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
        ConAUX.Params.setValue(QStringLiteral("Database"), database);
        ConAUX.Open();
        ConAUX.Close();
        // Reached only when both the open and the close succeeded.
        ok = true;
    } catch (const fb::ServerTimeout&) {
        // A server that never answers would hold every other account's
        // probe and the connect itself for as long again: the first wait
        // is the answer.
        ConAUX.Close();
        if (probeObserver)
            probeObserver(user, false);
        throw;
    } catch (...) {
        // A refused account is an expected answer, not an error.
        ConAUX.Close();
    }
    // Reached only when no timeout occurred, so the observer hears once per probe either way.
    if (probeObserver)
        probeObserver(user, ok);
    return ok;
}

// Probes the first two accounts in order and takes the third without probing it; a failure with
// that account shows up in BDLog's own open. For example, if the first is refused and the second
// accepted, there are two probes and the second account is used. A server timeout in a probe
// propagates out of here and stops the connect.
void TdmLog::BDLogBeforeConnect(SqlConnection& sender) {
    const QString database = RetornaCaminho(QStringLiteral("B")) + QLatin1String(kLogDatabaseFile);
    const auto& accounts = logDatabaseAccounts();
    if (TestaConexao(database, accounts[0].user, accounts[0].password)) {
        _UserBanco = accounts[0].user;
        _PassBanco = accounts[0].password;
    } else if (TestaConexao(database, accounts[1].user, accounts[1].password)) {
        _UserBanco = accounts[1].user;
        _PassBanco = accounts[1].password;
    } else {
        _UserBanco = accounts[2].user;
        _PassBanco = accounts[2].password;
    }
    // Written after probing, so BDLog connects with the same library, dialect, character set and
    // path the probe just used.
    sender.VendorLib = RetornaCaminho(QStringLiteral("DLLFB"));
    sender.Params.setValue(QStringLiteral("User_Name"), _UserBanco);
    sender.Params.setValue(QStringLiteral("Password"), _PassBanco);
    sender.Params.setValue(QStringLiteral("SQLDialect"), QStringLiteral("3"));
    sender.Params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    sender.Params.setValue(QStringLiteral("Database"), database);
}

} // namespace qir
