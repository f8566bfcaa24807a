// The content index and the searches around it at two sizes of the log in
// one run (by default 1,000,000 and 10,000,000 entries), every figure beside
// its counterpart at the other size:
// - the index build from scratch, its size against the bytes of the texts;
// - `qirlog-cli search --conteudo` end to end (process start and connection
//   included) through the index, warm (best of three) and cold (the page
//   cache dropped first, as after a restart of the machine), beside the
//   plain statement's time and count;
// - the check every content search pays for entries written since the
//   index was brought up to date: through the ID floor and the change
//   record, and by reading every entry's record version;
// - a search catching up with 1,000 new and 100 changed entries;
// - `qirlog-cli timeline --by month`, counted by the server from the
//   entries and summed from the entry counts;
// - `qirlog-cli search` of every entry against isql-fb fetching the same
//   columns, with the search's peak memory per row;
// - the insert and update throughput of the log with and without the
//   change record and the entry counts, on a small log of its own.
//
// usage: qirlog_content_index_bench [--rows N[,N...]] [--reuse-index] [--no-plain]
//                                   [--candidates]
//   Each log is /var/lib/qirlog/bench-index-N/VDM_DADOS/SYSTEM.DAT with its
//   installation folder (qir.ini and the index) in install/ beside it,
//   created and seeded on the first run (`qirlog-cli seed N`; about 16
//   minutes and 11.5 GB for ten million entries on a quiet machine) and
//   kept for later runs. --reuse-index keeps an index already there.
//   --no-plain leaves out the plain statements (minutes each at 10M).
//   --candidates only asks each index for the searches' candidates.
//   Dropping the page cache needs root; without it the cold figures say so.
#include "core/InstallationDir.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/ChangeRecord.h"
#include "index/ContentIndexFile.h"
#include "index/EntryCounts.h"
#include "index/IndexError.h"
#include "index/IndexedContent.h"
#include "index/LogIndexer.h"
#include "index/LogState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

using namespace qir;

namespace {

const QString kPassword = QStringLiteral("quillbark");

std::unique_ptr<fb::Attachment> connect(const QString& database) {
    fb::ConnectParams p;
    p.database = database;
    p.user = QStringLiteral("SYSDBA");
    p.password = kPassword;
    return std::make_unique<fb::Attachment>(fb::Client::load(), p);
}

qint64 scalar(fb::Attachment& db, const QString& sql) {
    auto c = db.openCursor(sql);
    c->fetch();
    const qint64 v = c->toInt64(0);
    c->close();
    return v;
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// Empties the page cache (root only), so that the log database and the
// index are read from the disk again, as after a restart of the machine.
bool dropPageCache() {
    QProcess::execute(QStringLiteral("sync"), {});
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!drop.open(QIODevice::WriteOnly))
        return false;
    return drop.write("3\n") == 2;
}

struct ProcessRun {
    double seconds = 0;
    qint64 peakKb = 0;
    QString out;
};

// A qirlog-cli (or any) process, timed, with its peak resident memory.
ProcessRun runProcess(const QString& program, const QStringList& args) {
    QProcess p;
    const QString statsFile = QDir::tempPath() + QStringLiteral("/qirlog-bench-time.txt");
    QStringList timed{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), statsFile,
                      program};
    timed << args;
    ProcessRun run;
    run.seconds = seconds([&] {
        p.start(QStringLiteral("/usr/bin/time"), timed);
        p.waitForFinished(-1);
    });
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    QFile stats(statsFile);
    stats.open(QIODevice::ReadOnly);
    run.peakKb = stats.readAll().trimmed().split('\n').last().toLongLong();
    return run;
}

// CPU seconds of this process so far, every thread included.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// CPU seconds the database server has used so far (its process is found by
// name), 0 when it cannot be read.
double serverCpuSeconds() {
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("firebird")});
    pgrep.waitForFinished(-1);
    const QByteArray pid = pgrep.readAllStandardOutput().split('\n').first().trimmed();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return 0;
    // Fields 14 and 15, after the command name in parentheses.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QString cli() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/qirlog-cli");
}

// One log of the run: its folders, its connection, its figures.
struct Log {
    qint64 rows = 0;
    QString base, installDir, file, database;
    std::unique_ptr<fb::Attachment> db;
    std::map<std::string, QString> figures;

    void set(const std::string& key, const QString& value) {
        figures[key] = value;
        std::printf("  [%lldM] %s: %s\n", (long long)(rows / 1000000), key.c_str(),
                    qPrintable(value));
        std::fflush(stdout);
    }
};

void prepare(Log& log) {
    log.base = QStringLiteral("/var/lib/qirlog/bench-index-%1/").arg(log.rows);
    log.installDir = log.base + QStringLiteral("install/");
    log.file = log.base + QStringLiteral("VDM_DADOS/SYSTEM.DAT");
    log.database = QStringLiteral("localhost/3050:") + log.file;
    QDir().mkpath(log.installDir);
    QFile ini(log.installDir + QStringLiteral("qir.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(("[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" +
               log.base + "\r\n")
                  .toUtf8());
    ini.close();
    if (!QFileInfo::exists(log.file)) {
        std::printf("creating and seeding %lld entries (kept for later runs)...\n",
                    (long long)log.rows);
        std::fflush(stdout);
        QProcess::execute(cli(),
                          {QStringLiteral("--dir"), log.installDir, QStringLiteral("createdb")});
        QProcess::execute(cli(), {QStringLiteral("--dir"), log.installDir, QStringLiteral("seed"),
                                  QString::number(log.rows)});
    }
    log.db = connect(log.database);
}

ProcessRun search(const Log& log, const QString& content, bool useIndex) {
    QStringList args{QStringLiteral("--dir"), log.installDir, QStringLiteral("search"),
                     QStringLiteral("--conteudo"), content};
    if (!useIndex)
        args << QStringLiteral("--no-index");
    return runProcess(cli(), args);
}

QString secondsText(double s) {
    return QString::number(s, 'f', s < 10 ? 3 : 1) + QStringLiteral(" s");
}

void buildIndex(Log& log, bool reuse) {
    setInstallationDir(log.installDir);
    const QString indexFile = index::contentIndexFile();
    if (!reuse || !QFileInfo::exists(indexFile)) {
        index::IndexRun run;
        const double cpu = processCpuSeconds();
        const double serverCpu = serverCpuSeconds();
        const double s = seconds([&] { run = index::buildContentIndex(*log.db, indexFile); });
        // On a shared machine the wall-clock time includes waiting for the
        // cores; the CPU of the build and of the server tell its own work.
        log.set("index build",
                QStringLiteral("%1 (%2 entries/s); CPU: the build %3 s, the server %4 s")
                    .arg(secondsText(s))
                    .arg(qint64(double(run.read) / s))
                    .arg(processCpuSeconds() - cpu, 0, 'f', 1)
                    .arg(serverCpuSeconds() - serverCpu, 0, 'f', 1));
    }
    // The change record, as the administrator installs it, and the run of
    // `qirlog-cli index` after it that lets it take hold with the ID floor.
    try {
        index::installChangeRecord(*log.db);
    } catch (const index::IndexError&) {
        // Installed by an earlier run.
    }
    runProcess(cli(), {QStringLiteral("--dir"), log.installDir, QStringLiteral("index")});
    runProcess(cli(), {QStringLiteral("--dir"), log.installDir, QStringLiteral("index")});
    index::ContentIndexFile file(indexFile, index::ContentIndexFile::Access::ReadOnly);
    const index::ContentIndexFile::Meta meta = file.meta();
    const qint64 indexBytes = QFileInfo(indexFile).size();
    log.set("index size", QStringLiteral("%1 MB for %2 MB of texts = %3x")
                              .arg(double(indexBytes) / 1e6, 0, 'f', 0)
                              .arg(double(meta.bytes) / 1e6, 0, 'f', 0)
                              .arg(double(indexBytes) / double(meta.bytes), 0, 'f', 2));
}

// What the index alone answers for `content` (a search that may only read
// it, the best of three), and how long that takes: the rest of a search is
// the server's reading of the candidates.
QString candidatesText(Log& log, const QString& content) {
    index::IndexedContent reader(index::contentIndexFile());
    const QString pattern = QLatin1Char('%') + content.toUpper() + QLatin1Char('%');
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, seconds([&] { reader.candidates(*log.db, pattern); }));
    return QStringLiteral("%1 candidates in %2%3")
        .arg(reader.lastSearch().candidates)
        .arg(secondsText(best))
        .arg(reader.lastSearch().narrowed ? QString()
                                          : QStringLiteral(" (not narrowed: ") +
                                                reader.lastSearch().reason + QLatin1Char(')'));
}

void contentSearches(Log& log, bool plain) {
    struct Pattern {
        const char* content;
        const char* key;
        bool plainToo;
    };
    for (const Pattern& p :
         {Pattern{"codigo=4711", "few hits", true}, Pattern{"qzxy nada", "no hit", false}}) {
        const QString content = QString::fromUtf8(p.content);
        double warm = 1e300;
        QString count;
        for (int i = 0; i < 3; ++i) {
            const ProcessRun r = search(log, content, true);
            warm = std::min(warm, r.seconds);
            count = r.out;
        }
        QString line = QStringLiteral("%1 warm, %2").arg(secondsText(warm), count);
        if (dropPageCache())
            line +=
                QStringLiteral("; cold %1").arg(secondsText(search(log, content, true).seconds));
        else
            line += QStringLiteral("; cold not measured (dropping the page cache needs root)");
        if (plain && p.plainToo) {
            const ProcessRun r = search(log, content, false);
            line += QStringLiteral("; plain statement %1%2")
                        .arg(secondsText(r.seconds),
                             r.out == count ? QStringLiteral(", same count")
                                            : QStringLiteral(", COUNTS DIFFER: ") + r.out);
        }
        log.set(std::string("search \"") + p.content + "\" (" + p.key + ")", line);
        log.set(std::string("candidates of \"") + p.content + "\"", candidatesText(log, content));
    }
}

void changeCheck(Log& log) {
    const QString indexFile = index::contentIndexFile();
    index::ContentIndexFile file(indexFile, index::ContentIndexFile::Access::ReadOnly);
    const index::ContentIndexFile::Meta meta = file.meta();
    double quick = 1e300, every = 1e300;
    bool readEvery = true;
    for (int i = 0; i < 3; ++i) {
        quick = std::min(quick, seconds([&] {
                             index::entriesWrittenSince(*log.db, meta.horizon, meta.idFloor,
                                                        &readEvery);
                         }));
        every = std::min(every, seconds([&] {
                             index::entriesWrittenSince(*log.db, meta.horizon, std::nullopt);
                         }));
    }
    log.set("change check",
            QStringLiteral("%1 through the ID floor and the change record%2; %3 reading every "
                           "entry's record version")
                .arg(secondsText(quick),
                     readEvery ? QStringLiteral(" (NOT USED: read every entry)") : QString(),
                     secondsText(every)));
}

void catchUp(Log& log) {
    const qint64 lastId = scalar(*log.db, QStringLiteral("SELECT MAX(ID) FROM LOG"));
    SeedOptions seed;
    seed.count = 1000;
    seed.randomSeed = 99;
    seedLog(*log.db, seed);
    log.db->execute(QStringLiteral(
        "UPDATE LOG SET LOG = LOG || ' alterado' WHERE ID <= 100000 AND MOD(ID, 1000) = 1"));
    const QString indexFile = index::contentIndexFile();
    index::IndexedContent reader(indexFile);
    const double readOnly =
        seconds([&] { reader.candidates(*log.db, QStringLiteral("%CODIGO=4711%")); });
    // Searches only read the index; the indexing job's next run takes them in.
    const double jobRun = seconds([&] {
        index::ContentIndexFile file(indexFile, index::ContentIndexFile::Access::ReadWrite);
        index::updateContentIndex(*log.db, file, index::readLogState(*log.db), 1000);
    });
    log.set("catch-up of 1,000 new and 100 changed entries",
            QStringLiteral("%1 found by a search, which only reads the index (%2); the "
                           "indexing job's run that takes them in: %3")
                .arg(reader.lastSearch().caughtUp)
                .arg(secondsText(readOnly))
                .arg(secondsText(jobRun)));
    log.db->execute(QStringLiteral("DELETE FROM LOG WHERE ID > %1").arg(lastId));
}

void timeline(Log& log) {
    // Every entry, chosen by a start time (read in a scan of the table) and
    // by a start date (the server walks the date index), and a working day's
    // minutes; first counted from the entries, then summed from the entry
    // counts, installed as the administrator would and folded by a run of
    // `qirlog-cli index`.
    const std::pair<const char*, QStringList> filters[] = {
        {"--hora1 00:00", {QStringLiteral("--hora1"), QStringLiteral("00:00")}},
        {"--data1 01/01/2000", {QStringLiteral("--data1"), QStringLiteral("01/01/2000")}},
        {"--hora1 08:30 --hora2 17:15",
         {QStringLiteral("--hora1"), QStringLiteral("08:30"), QStringLiteral("--hora2"),
          QStringLiteral("17:15")}},
    };
    const auto measure = [&log, &filters](const char* how) {
        for (const auto& [name, args] : filters) {
            const ProcessRun r =
                runProcess(cli(), QStringList{QStringLiteral("--dir"), log.installDir,
                                              QStringLiteral("timeline"), QStringLiteral("--by"),
                                              QStringLiteral("month")} +
                                      args);
            log.set(std::string("timeline --by month ") + name + ", " + how,
                    QStringLiteral("%1, %2 MB peak, %3 months")
                        .arg(secondsText(r.seconds))
                        .arg(double(r.peakKb) / 1024, 0, 'f', 0)
                        .arg(r.out.count(QLatin1Char('\n')) + 1));
        }
    };
    try {
        index::removeEntryCounts(*log.db); // left by an earlier run
    } catch (const index::IndexError&) {
    }
    measure("counted from the entries");
    log.set("entry counts installed (counting every entry)",
            secondsText(seconds([&] { index::installEntryCounts(*log.db); })));
    runProcess(cli(), {QStringLiteral("--dir"), log.installDir, QStringLiteral("index")});
    log.set("entry count rows (minutes / hours)",
            QStringLiteral("%1 / %2")
                .arg(scalar(*log.db, QStringLiteral("SELECT COUNT(*) FROM QIRLOG_MINUTE_COUNTS")))
                .arg(scalar(*log.db, QStringLiteral("SELECT COUNT(*) FROM QIRLOG_HOUR_COUNTS"))));
    measure("summed from the entry counts");
    index::removeEntryCounts(*log.db);
}

void wholeSearch(Log& log) {
    // The search of every entry (a start time every entry has), and
    // isql-fb fetching the same columns of the same rows; the two take
    // turns, twice, so that neither reads only what the other left in the
    // page cache, and the best of each counts.
    QFile script(QDir::tempPath() + QStringLiteral("/qirlog-bench-isql.sql"));
    script.open(QIODevice::WriteOnly);
    script.write("SET HEADING OFF;\nSELECT ID, DATA, HORA, USUARIO, ACAO, TABELA, MODULO FROM LOG "
                 "WHERE HORA >= '00:00:00' ORDER BY ID;\n");
    script.close();
    ProcessRun best;
    double bestIsql = 0;
    for (int round = 0; round < 2; ++round) {
        const ProcessRun r =
            runProcess(cli(), {QStringLiteral("--dir"), log.installDir, QStringLiteral("search"),
                               QStringLiteral("--hora1"), QStringLiteral("00:00")});
        const ProcessRun isql =
            runProcess(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("isql-fb -q -user SYSDBA -password %1 %2 -i %3 >/dev/null")
                            .arg(kPassword, log.database, script.fileName())});
        if (round == 0 || r.seconds < best.seconds)
            best = r;
        if (round == 0 || isql.seconds < bestIsql)
            bestIsql = isql.seconds;
    }
    log.set("search of every entry (best of two)",
            QStringLiteral("%1, %2 MB peak = %3 bytes per row; isql-fb %4 = %5x")
                .arg(secondsText(best.seconds))
                .arg(double(best.peakKb) / 1024, 0, 'f', 0)
                .arg(double(best.peakKb) * 1024 / double(log.rows), 0, 'f', 0)
                .arg(secondsText(bestIsql))
                .arg(best.seconds / bestIsql, 0, 'f', 2));
}

// Inserts and text updates per second on a small log of its own, in
// transactions of 100 as a busy suite commits them.
void writeThroughput() {
    const QString database =
        QStringLiteral("localhost/3050:/var/lib/qirlog/bench-index-writes.fdb");
    try {
        connect(database)->dropDatabase();
    } catch (const Error&) {
    }
    auto db = createLogDatabase(fb::Client::load(), database, {"SYSDBA", kPassword});
    constexpr int kCount = 20000;
    const auto measure = [&db](const char* what) {
        auto transaction = db->startTransaction();
        auto insert = db->prepare(logInsertStatement().replace(QRegularExpression(":[A-Z]+"), "?"),
                                  *transaction);
        const double inserts = seconds([&] {
            for (int i = 0; i < kCount; ++i) {
                insert->setText(0, "ANA");
                insert->setText(1, "ALTEROU");
                insert->setText(2, "NOTAS");
                insert->setText(3, QByteArray("Campo 1: valor ") + QByteArray::number(i) +
                                       QByteArray(400, 'x'));
                insert->setText(4, "TRIBUTOS");
                insert->execute(*transaction);
                if (i % 100 == 99) {
                    transaction->commit();
                    transaction = db->startTransaction();
                }
            }
            transaction->commit();
        });
        const qint64 first = scalar(*db, QStringLiteral("SELECT MAX(ID) FROM LOG")) - kCount + 1;
        transaction = db->startTransaction();
        auto update =
            db->prepare(QStringLiteral("UPDATE LOG SET LOG = ? WHERE ID = ?"), *transaction);
        const double updates = seconds([&] {
            for (int i = 0; i < kCount; ++i) {
                update->setText(0, QByteArray("Campo 1: corrigido ") + QByteArray::number(i));
                update->setDouble(1, double(first + i));
                update->execute(*transaction);
                if (i % 100 == 99) {
                    transaction->commit();
                    transaction = db->startTransaction();
                }
            }
            transaction->commit();
        });
        std::printf("  writes %s: %.0f inserts/s, %.0f text updates/s\n", what, kCount / inserts,
                    kCount / updates);
        std::fflush(stdout);
        return std::pair{kCount / inserts, kCount / updates};
    };
    // A first round fills the fresh database's first pages; then the two
    // ways take turns, the best of two rounds each.
    measure("(first round, not counted)");
    std::pair<double, double> without{0, 0}, with{0, 0}, counted{0, 0};
    const auto best = [](std::pair<double, double>& kept, std::pair<double, double> round) {
        kept = {std::max(kept.first, round.first), std::max(kept.second, round.second)};
    };
    for (int round = 0; round < 2; ++round) {
        best(without, measure("without the change record"));
        index::installChangeRecord(*db);
        best(with, measure("with the change record"));
        index::removeChangeRecord(*db);
        index::installEntryCounts(*db);
        best(counted, measure("with the entry counts"));
        index::removeEntryCounts(*db);
    }
    std::printf("  the change record costs inserts %.0f %%, text updates %.0f %% "
                "(%.0f and %.0f per second without it, %.0f and %.0f with it)\n",
                100.0 * (1 - with.first / without.first),
                100.0 * (1 - with.second / without.second), without.first, without.second,
                with.first, with.second);
    std::printf("  the entry counts cost inserts %.0f %% (%.0f per second with them); "
                "text updates %.0f %%\n",
                100.0 * (1 - counted.first / without.first), counted.first,
                100.0 * (1 - counted.second / without.second));
    db->dropDatabase();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<qint64> sizes{1000000, 10000000};
    bool reuseIndex = false;
    bool plain = true;
    bool candidatesOnly = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& n : args[++i].split(QLatin1Char(',')))
                sizes.push_back(n.toLongLong());
        } else if (args[i] == QLatin1String("--reuse-index")) {
            reuseIndex = true;
        } else if (args[i] == QLatin1String("--no-plain")) {
            plain = false;
        } else if (args[i] == QLatin1String("--candidates")) {
            candidatesOnly = true;
        }
    }
    std::vector<Log> logs(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        Log& log = logs[i];
        log.rows = sizes[i];
        prepare(log);
        std::printf("log of %lld entries:\n", (long long)log.rows);
        if (candidatesOnly) {
            setInstallationDir(log.installDir);
            for (const char* content : {"codigo=4711", "qzxy nada"})
                log.set(std::string("candidates of \"") + content + "\"",
                        candidatesText(log, QString::fromUtf8(content)));
            continue;
        }
        buildIndex(log, reuseIndex);
        changeCheck(log);
        contentSearches(log, plain);
        catchUp(log);
        timeline(log);
        wholeSearch(log);
    }
    if (!candidatesOnly)
        writeThroughput();

    std::printf("\nside by side:\n");
    for (const auto& [key, value] : logs.front().figures) {
        std::printf("%s\n", key.c_str());
        for (const Log& log : logs) {
            const auto found = log.figures.find(key);
            std::printf("  %9lld: %s\n", (long long)log.rows,
                        found == log.figures.end() ? "-" : qPrintable(found->second));
        }
    }
    return 0;
}
