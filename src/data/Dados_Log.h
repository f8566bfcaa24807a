#pragma once

#include "data/ContentCandidates.h"
#include "data/PesqProvider.h"
#include "data/ScriptComponent.h"
#include "data/SqlConnection.h"
#include "data/SqlDataSet.h"
#include "resultset/ResultSet.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

namespace qir {

// "Entries around this one": the moment of the entry searched around and the
// statement that selects the entries of every user near it.
struct AroundSearch {
    QDate date;
    QTime time;
    QString statement;
};

// The log data module: everything that talks to the log database. Its one
// piece of logic is the set-up of the log connection `BDLog`: before every
// connect it reads the database location and the client library from
// qir.ini afresh and probes which of the installation's accounts it may use.
//
// Created once by start-up (the program-wide `dmLog`), before the main
// window; nothing connects until `BDLog` is opened. Used from the
// user-interface thread only.
class TdmLog : public QObject {
    Q_OBJECT
public:
    explicit TdmLog(QObject* parent = nullptr);
    ~TdmLog() override;

    // The insert of a log entry as the suite's modules write it (parameters
    // USUARIO, ACAO, TABELA, LOG, MODULO); this program never runs it.
    SqlDataSet sqlLog{QStringLiteral("sqlLog")};
    // General-purpose statement: the lookups of the lists and the seeding of
    // the action codes.
    SqlDataSet sqlAux{QStringLiteral("sqlAux")};
    // The search statement; each search replaces the designed text.
    SqlDataSet sqlPesq{QStringLiteral("sqlPesq")};
    // Moves the rows of sqlPesq into cdsPesq, and fetches a row's log text
    // when cdsPesq first reads it.
    PesqProvider dspPesq{pesqSource()};
    // The content index that narrows content searches (see PesqProvider);
    // none runs every search statement as it stands. Set by whoever knows
    // where the index lives.
    std::unique_ptr<ContentCandidates> contentIndex;
    // The read-only in-memory copy of the last search's rows; the sort field
    // set on it lasts for the life of the module.
    rs::ResultSet cdsPesq{QStringLiteral("cdsPesq")};
    // The log schema script, bound to BDExecScript; never run by the viewer.
    ScriptComponent IBScript;
    // Target of the schema script: the administrator account; never connected
    // by the viewer.
    SqlConnection BDExecScript{QStringLiteral("BDExecScript")};
    // Primary-key columns of the table named by parameter TABELA, read from
    // the system tables of the database of `ConexaoProjeto` (BDLog until set).
    SqlDataSet qrPK{QStringLiteral("qrPK")};
    // The log connection.
    SqlConnection BDLog{QStringLiteral("LOG")};
    // The probe connection, open only inside a probe.
    SqlConnection ConAUX{QStringLiteral("FBConnection")};

    // The account chosen by the last before-connect step; empty before it.
    QString _UserBanco;
    QString _PassBanco;

    QString CaminhoLOG() const { return FCaminhoLOG; }
    void setCaminhoLOG(const QString& value) { FCaminhoLOG = value; }
    SqlConnection* ConexaoProjeto() const { return FCnxProjeto; }
    void SetConexaoProjeto(SqlConnection* value);

    void DataModuleCreate();
    void DataModuleDestroy();

    // Runs one search: cdsPesq is closed, sqlPesq takes `statement` and
    // cdsPesq opens on it (opening BDLog first when it is closed). `order`,
    // when given, replaces cdsPesq's sort fields before the open; otherwise
    // the set keeps the order it had. Returns the number of rows found.
    // Throws qir::Error from the connection or the statement, or
    // rs::DataSetError when the rows cannot be sorted by the order kept; the
    // set is closed then.
    int runSearch(const QString& statement, std::optional<rs::SortFields> order = std::nullopt);

    // A search the user may stop, for the viewer: as runSearch() with the
    // order kept, except that cdsPesq (and every view of it) keeps its rows
    // until the new ones are all in, and sqlPesq takes `statement` for good
    // only then. `load` runs the loading step it is handed wherever the
    // caller likes (on another thread while the interface thread keeps its
    // event loop running) and returns or throws as that step did; meanwhile
    // the caller leaves BDLog, sqlPesq and cdsPesq alone. Returns the number
    // of rows found, or nothing when `control` stopped the load: then
    // nothing has changed. Other failures close cdsPesq, as runSearch()'s
    // do, and are thrown.
    using LoadStep = std::function<void(const std::function<void()>& step)>;
    std::optional<int> runSearch(const QString& statement, rs::LoadControl& control,
                                 const LoadStep& load);

    // The search "entries around this one", for the viewer's window of
    // surrounding entries and `qirlog-cli search --around` alike: entry
    // `id`'s date and time read on BDLog (opened when closed) and the
    // statement of every user's entries within `minutes` before and after
    // it. Throws qir::Error "No log entry has ID <ID>" when there is none,
    // "Log entry <ID> has no date and time" when its stamp is null, and the
    // connection's errors.
    AroundSearch aroundSearch(double id, int minutes);

    // Where a result set of the caller's (the window of surrounding
    // entries) finds its rows: `commandText` run on BDLog, which opens when
    // closed and is closed when found dead, as for the main search.
    PesqProvider::Source logSource(std::function<QString()> commandText);

    // The choices of the main window's filter lists, read through sqlAux in
    // the order shown: the tables and the users the triggers recorded, and
    // the action codes. An empty ACAO (a fresh log database) first receives
    // the standard codes, each insert committed on its own.
    QStringList tableNames();
    QStringList userNames();
    QStringList actionNames();
    // Runs every time BDLog goes from closed to open.
    void BDLogBeforeConnect(SqlConnection& sender);

    // Told of every test connection (user, whether it succeeded); for tests.
    std::function<void(const QString& user, bool succeeded)> probeObserver;

    static QString primaryKeyQuery();

private:
    // sqlPesq's statement and connection, as dspPesq reads them at each open.
    PesqProvider::Source pesqSource();
    bool TestaConexao(const QString& database, const QString& user, const QString& password);

    QString FCaminhoLOG;
    SqlConnection* FCnxProjeto = nullptr;
};

// The program's single data module; set while one exists.
extern TdmLog* dmLog;

} // namespace qir
