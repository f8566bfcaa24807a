// Fetch speed of the client binding against isql-fb, on the same server and
// database, in the same run: the short columns (ID..MODULO) of the log, the
// way a search transfers them. Also SELECT COUNT(*) over the same rows, the
// server's own floor. Prints rows per second and ratios.
//
// usage: fetch_bench [--rows N[,N...]] [--database localhost/3050:/path] [--keep] [--repeat R]
//   Without --database a private log database is created under
//   /var/lib/qirlog, seeded with the largest N, and dropped at the end
//   (unless --keep, which prints its name for the next run).
#include "core/Error.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>

using namespace qir;

namespace {

const QString kUser = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("quillbark");

QString shortColumns(qint64 rows) {
    return QStringLiteral("SELECT ID, DATA, HORA, USUARIO, ACAO, TABELA, MODULO FROM LOG WHERE ID "
                          "<= %1 ORDER BY ID")
        .arg(rows);
}

std::unique_ptr<fb::Attachment> connect(const QString& database, fb::WireCrypt crypt) {
    fb::ConnectParams p;
    p.database = database;
    p.user = kUser;
    p.password = kPassword;
    p.wireCrypt = crypt;
    return std::make_unique<fb::Attachment>(fb::Client::load(), p);
}

struct Timing {
    double seconds = 1e300;
    qint64 rows = 0;
};

// Every value of every row is read, as the result set copies them.
Timing fetchThroughBinding(const QString& database, fb::WireCrypt crypt, qint64 rows) {
    auto db = connect(database, crypt);
    QElapsedTimer t;
    t.start();
    auto c = db->openCursor(shortColumns(rows));
    Timing out;
    qint64 checksum = 0;
    while (c->fetch()) {
        ++out.rows;
        checksum += qint64(c->toDouble(0)) + c->dayNumber(1) + c->msecs(2);
        for (int col = 3; col < 7; ++col)
            checksum += c->textView(col).size();
    }
    out.seconds = double(t.nsecsElapsed()) / 1e9;
    if (checksum == 42)
        std::puts(""); // keeps the reads
    return out;
}

Timing countOnServer(const QString& database, qint64 rows) {
    auto db = connect(database, fb::WireCrypt::ClientDefault);
    QElapsedTimer t;
    t.start();
    auto c = db->openCursor(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(shortColumns(rows)));
    c->fetch();
    Timing out;
    out.rows = c->toInt64(0);
    out.seconds = double(t.nsecsElapsed()) / 1e9;
    return out;
}

// isql-fb prints every row as text; its output goes to /dev/null. Its own
// start and connect are measured with an empty query and taken off.
double runIsql(const QString& database, const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), kUser,
                                        QStringLiteral("-password"), kPassword, database});
    p.waitForStarted();
    p.write((sql + QStringLiteral(";\nQUIT;\n")).toLatin1());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        throw Error(QStringLiteral("isql-fb failed on ") + sql);
    return double(t.nsecsElapsed()) / 1e9;
}

Timing fetchThroughIsql(const QString& database, qint64 rows) {
    const double overhead = runIsql(database, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    Timing out;
    out.seconds = std::max(1e-6, runIsql(database, shortColumns(rows)) - overhead);
    out.rows = rows;
    return out;
}

void keepBest(Timing& best, const Timing& t) {
    if (t.seconds < best.seconds)
        best = t;
}

double rate(const Timing& t) {
    return double(t.rows) / t.seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<qint64> sizes = {200000, 1000000};
    QString database;
    bool keep = false;
    int repeat = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& n : args[++i].split(QLatin1Char(',')))
                sizes << n.toLongLong();
        } else if (args[i] == QLatin1String("--database") && i + 1 < args.size()) {
            database = args[++i];
        } else if (args[i] == QLatin1String("--keep")) {
            keep = true;
        } else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size()) {
            repeat = std::max(1, args[++i].toInt());
        } else {
            std::fprintf(
                stderr,
                "usage: fetch_bench [--rows N[,N...]] [--database DB] [--keep] [--repeat R]\n");
            return 64;
        }
    }
    std::sort(sizes.begin(), sizes.end());

    try {
        QString folder;
        const bool own = database.isEmpty();
        if (own) {
            folder =
                QStringLiteral("/var/lib/qirlog/bench-%1").arg(QCoreApplication::applicationPid());
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
            database = QStringLiteral("localhost/3050:%1/SYSTEM.DAT").arg(folder);
            std::printf("creating %s and seeding %lld entries...\n", qPrintable(database),
                        sizes.back());
            std::fflush(stdout);
            auto db =
                createLogDatabase(fb::Client::load(), database, logDatabaseAccounts().front());
            SeedOptions seed;
            seed.count = sizes.back();
            QElapsedTimer t;
            t.start();
            seedLog(*db, seed);
            std::printf("seeded in %.1f s (%.0f entries/s)\n", t.elapsed() / 1000.0,
                        sizes.back() * 1000.0 / t.elapsed());
        }

        std::printf("\n%9s | %-28s | %12s | %10s | %s\n", "rows", "reader", "seconds", "rows/s",
                    "vs isql");
        for (qint64 n : sizes) {
            // A first pass brings the pages into the server's cache for all.
            fetchThroughBinding(database, fb::WireCrypt::Disabled, n);
            // Rounds of every reader in turn, the best of each kept: the
            // machine is shared, so a slow moment should not hit one reader.
            Timing isql, encrypted, plain, count;
            for (int round = 0; round < repeat; ++round) {
                keepBest(isql, fetchThroughIsql(database, n));
                keepBest(encrypted, fetchThroughBinding(database, fb::WireCrypt::ClientDefault, n));
                keepBest(plain, fetchThroughBinding(database, fb::WireCrypt::Disabled, n));
                keepBest(count, countOnServer(database, n));
            }
            if (encrypted.rows != n || plain.rows != n || count.rows != n)
                throw Error(QStringLiteral("the database holds fewer than %1 entries").arg(n));
            auto line = [&](const char* what, const Timing& t) {
                std::printf("%9lld | %-28s | %12.3f | %10.0f | %.2fx\n", n, what, t.seconds,
                            rate(t), rate(t) / rate(isql));
            };
            line("isql-fb (wire encrypted)", isql);
            line("binding, wire encrypted", encrypted);
            line("binding, wire not encrypted", plain);
            line("SELECT COUNT(*) (server)", count);
            std::printf("%9s | fetch time / COUNT(*) time: encrypted %.2f, not encrypted %.2f\n",
                        "", encrypted.seconds / count.seconds, plain.seconds / count.seconds);
        }

        if (own && !keep) {
            connect(database, fb::WireCrypt::ClientDefault)->dropDatabase();
            QDir(folder).removeRecursively();
        } else if (own) {
            std::printf("\nkept: %s\n", qPrintable(database));
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "fetch_bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
