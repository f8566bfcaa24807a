#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qir::test {

// One run of the built qirlog-cli ($QIRLOG_BIN_DIR) with an installation
// folder: its exit code (-1 when it crashed), standard output as bytes and
// standard error as text.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline CliRun runCli(const QString& installationDir, const QStringList& args,
                     int timeoutMs = 300000) {
    QProcess p;
    p.setProgram(qEnvironmentVariable("QIRLOG_BIN_DIR") + QStringLiteral("/qirlog-cli"));
    p.setArguments(QStringList{QStringLiteral("--dir"), installationDir} + args);
    p.start();
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << p.errorString().toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace qir::test
