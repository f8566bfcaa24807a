// Content searches through the content index against the plain statement,
// in the same run on the same seeded log: `qirlog-cli search --conteudo`
// end to end (process start and connection included) for patterns with few
// and with many hits, the index build from scratch, a search's catch-up
// after 1,000 new entries, the change check every search pays, and the
// index size against the bytes of the texts.
//
// usage: qirlog_content_index_bench [--rows N] [--reuse-index]
//   The log is /var/lib/qirlog/bench-index-N/VDM_DADOS/SYSTEM.DAT (default
//   N = 1,000,000), created and seeded on the first run (seeding a million
//   entries takes 15-30 minutes) and kept for later runs, with its
//   installation folder (qir.ini and the index) beside it. --reuse-index
//   skips the build when that folder holds an index already.
#include "SeededLog.h"
#include "core/InstallationDir.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/ContentIndexFile.h"
#include "index/IndexedContent.h"
#include "index/LogIndexer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace qir;

namespace {

qint64 scalar(fb::Attachment& db, const QString& sql) {
    auto c = db.openCursor(sql);
    c->fetch();
    return c->toInt64(0);
}

// CPU seconds of this process so far, every thread included: on a shared
// machine the build's own work, apart from the waiting.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct SearchRun {
    double seconds = 1e300;
    QString count;
};

// The fastest of `repeat` runs of qirlog-cli search.
SearchRun timeSearch(const QString& dir, const QString& content, bool useIndex, int repeat) {
    SearchRun best;
    for (int i = 0; i < repeat; ++i) {
        QStringList args{QStringLiteral("--dir"), dir, QStringLiteral("search"),
                         QStringLiteral("--conteudo"), content};
        if (!useIndex)
            args << QStringLiteral("--no-index");
        QProcess cli;
        QElapsedTimer t;
        t.start();
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qirlog-cli"), args);
        cli.waitForFinished(-1);
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (cli.exitCode() != 0) {
            std::fprintf(stderr, "qirlog-cli failed: %s\n", cli.readAllStandardError().constData());
            std::exit(1);
        }
        best.count = QString::fromLocal8Bit(cli.readAllStandardOutput()).trimmed();
        best.seconds = std::min(best.seconds, s);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qint64 rows = 1000000;
    bool reuseIndex = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--reuse-index"))
            reuseIndex = true;
    }
    const QString base = QStringLiteral("/var/lib/qirlog/bench-index-%1/").arg(rows);
    const QString installDir = base + QStringLiteral("install/");
    const QString database =
        QStringLiteral("localhost/3050:") + base + QStringLiteral("VDM_DADOS/SYSTEM.DAT");
    QDir().mkpath(installDir);
    QFile ini(installDir + QStringLiteral("qir.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(
        ("[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base + "\r\n")
            .toUtf8());
    ini.close();
    setInstallationDir(installDir);

    // The server creates the database as its own user: its folder lets
    // everyone write, as qirlog-cli createdb makes it.
    QDir().mkpath(base + QStringLiteral("VDM_DADOS"));
    QFile::setPermissions(base + QStringLiteral("VDM_DADOS"), QFileDevice::Permissions(0x7777));
    const std::unique_ptr<fb::Attachment> log = bench::openOrSeedLog(database, rows);
    const qint64 entries = scalar(*log, QStringLiteral("SELECT COUNT(*) FROM LOG"));
    std::printf("log: %lld entries\n", (long long)entries);

    // Index build from scratch.
    const QString indexFile = index::contentIndexFile();
    if (!reuseIndex || !QFileInfo::exists(indexFile)) {
        QElapsedTimer t;
        t.start();
        const double cpuBefore = processCpuSeconds();
        const index::IndexRun run = index::buildContentIndex(*log, indexFile);
        const double s = double(t.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpuBefore;
        std::printf("index build: %lld entries in %.1f s = %.0f entries/s (goal >= 20,000); "
                    "this process's CPU %.1f s = %.0f entries per CPU second\n",
                    (long long)run.entries, s, double(run.read) / s, cpu, double(run.read) / cpu);
    }
    const qint64 textBytes = scalar(*log, QStringLiteral("SELECT SUM(OCTET_LENGTH(LOG)) FROM LOG"));
    const qint64 indexBytes = QFileInfo(indexFile).size();
    std::printf("index size: %.1f MB for %.1f MB of texts = %.2fx (goal <= 2x)\n",
                double(indexBytes) / 1e6, double(textBytes) / 1e6,
                double(indexBytes) / double(textBytes));

    // End to end through qirlog-cli search, beside the plain statement.
    struct Pattern {
        const char* content;
        const char* kind;
    };
    const Pattern patterns[] = {
        {"codigo=4711", "few hits"},
        {"qzxy nada", "no hit"},
        {"Campo 7: Lan", "many hits"},
        {"codigo=1", "many hits"},
    };
    for (const Pattern& p : patterns) {
        const SearchRun indexed = timeSearch(installDir, QString::fromUtf8(p.content), true, 3);
        const SearchRun plain = timeSearch(installDir, QString::fromUtf8(p.content), false, 1);
        std::printf(
            "search \"%s\" (%s) %s: index %.3f s, plain statement %.3f s = %.1fx faster%s\n",
            p.content, p.kind, qPrintable(indexed.count), indexed.seconds, plain.seconds,
            plain.seconds / indexed.seconds,
            indexed.count == plain.count ? "" : "  ROW COUNTS DIFFER");
        std::fflush(stdout);
    }

    // What every content search pays to find entries written since the
    // index was brought up to date, with none written: the record versions
    // of the whole log are read.
    double changeCheck = 0;
    {
        index::ContentIndexFile file(indexFile, index::ContentIndexFile::Access::ReadOnly);
        const qint64 horizon = file.meta().horizon;
        // The best of three, beside the floor of such a scan: the server
        // counting the log's records.
        std::size_t found = 0;
        changeCheck = 1e300;
        double count = 1e300;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            found = index::entriesWrittenSince(*log, horizon).size();
            changeCheck = std::min(changeCheck, double(t.nsecsElapsed()) / 1e9);
            t.restart();
            scalar(*log, QStringLiteral("SELECT COUNT(*) FROM LOG"));
            count = std::min(count, double(t.nsecsElapsed()) / 1e9);
        }
        std::printf("change check (record versions since the index's horizon, %zu found): %.3f s; "
                    "SELECT COUNT(*) FROM LOG: %.3f s\n",
                    found, changeCheck, count);
    }

    // 1,000 new entries, then one search that catches up with them; the
    // best of three rounds.
    {
        const qint64 lastId = scalar(*log, QStringLiteral("SELECT MAX(ID) FROM LOG"));
        double best = 1e300;
        qint64 caughtUp = 0;
        std::size_t candidates = 0;
        for (int round = 0; round < 3; ++round) {
            SeedOptions seed;
            seed.count = 1000;
            seed.randomSeed = 99 + round;
            seedLog(*log, seed);
            index::IndexedContent indexed(indexFile);
            QElapsedTimer t;
            t.start();
            const auto ids = indexed.candidates(*log, QStringLiteral("%CODIGO=4711%"));
            const double s = double(t.nsecsElapsed()) / 1e9;
            if (s < best) {
                best = s;
                caughtUp = indexed.lastSearch().caughtUp;
                candidates = ids ? ids->size() : 0;
            }
        }
        std::printf("catch-up of %lld new entries inside a search: %.3f s, %zu candidates; "
                    "beyond the change check every search pays: %.3f s (goal <= 0.2 s)\n",
                    (long long)caughtUp, best, candidates, best - changeCheck);
        log->execute(QStringLiteral("DELETE FROM LOG WHERE ID > %1").arg(lastId));
        // A scan collects the deleted versions now, not in the next run's
        // first search.
        scalar(*log, QStringLiteral("SELECT COUNT(*) FROM LOG"));
    }
    return 0;
}
