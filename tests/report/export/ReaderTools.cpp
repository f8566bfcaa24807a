/*
 * Runs external readers (pdfinfo, pdftotext, ImageMagick's identify and headless LibreOffice) as
 * child processes, so tests can check exported files with real programs. Each reader goes through
 * runTool, which waits for the program to start and finish, kills it if the timeout passes, and
 * returns a ToolResult with exit code -1 when it could not run, timed out or crashed. The other
 * helpers turn that output into what a test checks: one PDF info value, page text, one line per
 * image frame, or the path of a converted file.
 */
#include "ReaderTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qir::exports::testing {

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    ToolResult r;
    // Start-up has its own fixed 10 s limit, separate from timeoutMs; on failure exitCode stays -1
    // and err carries Qt's reason.
    if (!process.waitForStarted(10000)) {
        r.err = process.errorString();
        return r;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // After kill the process is still waited for, so it is reaped before QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash gives -1 rather than whatever exitCode() reports, so callers that check for 0 treat
    // it as a failure.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

QString pdfInfoValue(const QString& pdf, const QString& key) {
    const ToolResult r =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    // The exit code is not checked: if pdfinfo fails or lacks the key, the result is empty.
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        // The key must start the line and be followed directly by ':', e.g. key "Pages" matches
        // "Pages:  3" and returns "3".
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

QString pdfText(const QString& pdf, int firstPage, int lastPage) {
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Zero or negative page numbers add no -f or -l, so pdftotext reads from the first or to the
    // last page.
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    // "-" as the output file makes pdftotext write to stdout, which runTool collects.
    args << pdf << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args).out;
}

QStringList identifyFrames(const QString& file) {
    const ToolResult r = runTool(QStringLiteral("identify"),
                                 {QStringLiteral("-format"), QStringLiteral("%m %wx%h\\n"), file});
    // A failed identify yields no frames rather than partial output.
    if (r.exitCode != 0)
        return {};
    return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString libreOfficeConvert(const QString& file, const QString& convertTo, const QString& outDir,
                           const QString& extension, const QString& inFilter) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        ADD_FAILURE() << "LibreOffice (soffice) is missing: scripts/install-deps.sh installs it";
        return {};
    }
    // A profile of our own: parallel test runs must not share one.
    const QString profile =
        QDir(QDir::tempPath())
            .filePath(
                QStringLiteral("qirlog-lo-profile-%1").arg(QCoreApplication::applicationPid()));
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile,
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << outDir
         << file;
    const ToolResult r = runTool(QStringLiteral("soffice"), args, 240000);
    // soffice names its output after the input's complete base name, e.g. "log.xlsx" with
    // extension ".csv" becomes "<outDir>/log.csv".
    const QString converted = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + extension);
    // Both a zero exit code and an existing output file are required, and the output is logged so
    // a failing test shows why.
    if (r.exitCode != 0 || !QFileInfo::exists(converted)) {
        qWarning("soffice failed (%d): %s %s", r.exitCode, qPrintable(r.out), qPrintable(r.err));
        return {};
    }
    return converted;
}

QString readUtf8(const QString& file) {
    QFile f(file);
    // An unreadable file reads as empty text.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace qir::exports::testing
