#pragma once

// The seeded log databases the benchmarks run on: made and seeded on the
// first run (which takes minutes for a million entries) and reused by later
// runs, on the local test server as SYSDBA.
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qir::bench {

inline fb::ConnectParams sysdba(const QString& database) {
    fb::ConnectParams p;
    p.database = database;
    p.user = QStringLiteral("SYSDBA");
    p.password = QStringLiteral("quillbark");
    return p;
}

// "localhost/3050:/var/lib/qirlog/bench-<name>-<rows>.fdb"
inline QString benchDatabase(const char* name, qint64 rows) {
    return QStringLiteral("localhost/3050:/var/lib/qirlog/bench-%1-%2.fdb")
        .arg(QLatin1String(name))
        .arg(rows);
}

// `database` opened, or made and seeded with `rows` entries when it does not
// open. A database that holds fewer entries (a run stopped while seeding)
// would measure something else: the benchmark ends, saying to remove it.
inline std::unique_ptr<fb::Attachment> openOrSeedLog(const QString& database, qint64 rows) {
    const fb::ClientPtr client = fb::Client::load();
    std::unique_ptr<fb::Attachment> db;
    try {
        db = std::make_unique<fb::Attachment>(client, sysdba(database));
    } catch (const fb::DatabaseError&) {
        std::printf("seeding %lld entries into %s ...\n", static_cast<long long>(rows),
                    qPrintable(database));
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        db = createLogDatabase(client, database, {"SYSDBA", "quillbark"});
        SeedOptions options;
        options.count = rows;
        seedLog(*db, options);
        std::printf("seeded in %.1f s\n", timer.nsecsElapsed() / 1e9);
        std::fflush(stdout);
    }
    const auto count = db->openCursor(QStringLiteral("SELECT COUNT(*) FROM LOG"));
    count->fetch();
    if (count->toInt64(0) < rows) {
        std::fprintf(stderr, "%s holds %lld entries, fewer than %lld: remove it and run again\n",
                     qPrintable(database), static_cast<long long>(count->toInt64(0)),
                     static_cast<long long>(rows));
        std::exit(1);
    }
    return db;
}

} // namespace qir::bench
