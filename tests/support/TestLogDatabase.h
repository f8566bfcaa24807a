#pragma once

#include "data/fb/Attachment.h"
#include "support/TestInstallation.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace qir::test {

// A private log database on the test server, and an installation folder
// whose qir.ini points at it (code "B" + "SYSTEM.DAT" is this database).
//
// The database lives in its own folder under /var/lib/qirlog with a name no
// other test uses; it is created with the log schema and the grants of a
// real installation, and dropped with its folder at the end.
class TestLogDatabase {
public:
    struct Options {
        bool create = true; // false: only the folder and qir.ini (a missing database)
        int seedRows = 0;   // synthetic entries added after creation
    };

    TestLogDatabase();
    explicit TestLogDatabase(Options options);
    ~TestLogDatabase();
    TestLogDatabase(const TestLogDatabase&) = delete;
    TestLogDatabase& operator=(const TestLogDatabase&) = delete;

    TestInstallation& installation() { return installation_; }
    // The installation folder (with trailing separator), for setInstallationDir.
    const QString& installationDir() const { return installation_.dir(); }

    // Caminho_Base_Dados of qir.ini: /var/lib/qirlog/<name>/
    const QString& basePath() const { return basePath_; }
    // The database file on this machine (the server runs here).
    QString filePath() const;
    // What the data module connects to: localhost/3050:<filePath()>
    QString databaseString() const;

    // Rewrites qir.ini: the keys that point at this database, followed by
    // `extraLines` ("Key=value\r\n" each) for further keys.
    void writeQirIni(const QByteArray& extraLines = {}) const;
    // qir.ini with `port` instead of the server's (a port nobody listens on
    // makes the server unreachable).
    void writeQirIniWithPort(const QString& port) const;

    // A new attachment with the WIN1252 character set (SYSDBA by default).
    std::unique_ptr<fb::Attachment>
    connect(const QString& user = QStringLiteral("SYSDBA"),
            const QString& password = QStringLiteral("quillbark")) const;

    // Inserts one entry through the suite's insert statement (the triggers
    // number and stamp it). Texts are Windows-1252 bytes; nullopt is null.
    void insertEntry(const std::optional<QByteArray>& usuario,
                     const std::optional<QByteArray>& acao, const std::optional<QByteArray>& tabela,
                     const std::optional<QByteArray>& log,
                     const std::optional<QByteArray>& modulo) const;

    // What the database holds (the log's rows with their text lengths, the
    // three lists, the counts of the schema's objects, the generator), one
    // line per row: two snapshots differ when anything changed.
    QStringList snapshot() const;

    // Drops the database now (the destructor then only removes the folder).
    void drop();

private:
    QByteArray qirIni(const QString& port) const;

    TestInstallation installation_;
    QString name_;
    QString basePath_;
    bool created_ = false;
};

} // namespace qir::test
