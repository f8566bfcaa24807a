/*
 * Implements the seed command. It parses N and the date options, connects to the installation's
 * log database with the first account the server accepts, and runs seedLog with a progress
 * callback. It then prints how many entries were added, the elapsed time and the rate. Arguments
 * may come in any order; the only positional one is N.
 */
#include "cli/CliCommand.h"
#include "cli/ProgressLine.h"
#include "core/IntegerText.h"
#include "core/PathResolver.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/DatabaseError.h"

#include <QElapsedTimer>
#include <cstdio>

namespace qir::cli {
namespace {

QDate parseDay(const QString& text) {
    // Only ISO dates (YYYY-MM-DD) parse. Any other shape, or an impossible day, fails isValid and
    // becomes a usage error.
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        throw UsageError{QStringLiteral("not a date (YYYY-MM-DD): ") + text};
    return d;
}

// The first account the server accepts, in the order the viewer probes.
std::unique_ptr<fb::Attachment> connectLog(const fb::ClientPtr& client, const QString& database) {
    const auto& accounts = logDatabaseAccounts();
    // Accounts are tried in order, and only a login rejection (isc_login) moves on to the next.
    // Any other database error, or a rejection of the last account, is rethrown.
    for (size_t i = 0;; ++i) {
        fb::ConnectParams p;
        p.database = database;
        p.user = accounts[i].user;
        p.password = accounts[i].password;
        try {
            return std::make_unique<fb::Attachment>(client, p);
        } catch (const fb::DatabaseError& e) {
            if (i + 1 == accounts.size() || e.gdsCode() != isc_login)
                throw;
        }
    }
}

int run(const QStringList& rawArgs) {
    QStringList args = rawArgs;
    SeedOptions options;
    // -1 means N has not been given yet. The first argument that is not an option becomes N, and a
    // second one is "unexpected".
    qint64 count = -1;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--today")) {
            options.spreadDates = false;
        } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            if (args.isEmpty())
                throw UsageError{a + QStringLiteral(" needs a date")};
            (a == QLatin1String("--from") ? options.firstDay : options.lastDay) =
                parseDay(args.takeFirst());
        } else if (count < 0) {
            bool ok = false;
            count = a.toLongLong(&ok);
            // Text such as "12abc" or "-3" is rejected; 0 is accepted.
            if (!ok || count < 0)
                throw UsageError{QStringLiteral("N must be a whole number of entries: ") + a};
        } else {
            throw UsageError{QStringLiteral("unexpected argument: ") + a};
        }
    }
    if (count < 0)
        throw UsageError{QStringLiteral("seed needs N, the number of entries")};
    if (options.firstDay > options.lastDay)
        throw UsageError{QStringLiteral("--from is after --to")};
    options.count = count;

    // The database path is the resolver's result for B with kLogDatabaseFile appended directly.
    // The client library is loaded from the path for DLLFB.
    const QString database = RetornaCaminho(QStringLiteral("B")) + QLatin1String(kLogDatabaseFile);
    auto db = connectLog(fb::Client::load(RetornaCaminho(QStringLiteral("DLLFB"))), database);
    // Started after connecting, so the reported time and rate cover only the seeding.
    QElapsedTimer timer;
    timer.start();
    ProgressLine progress;
    // Captures the progress line and count by reference; both live until seedLog returns.
    options.progress = [&](qint64 done) {
        progress.show(QStringLiteral("seeding: %1 of %2").arg(done).arg(count));
    };
    const qint64 added = seedLog(*db, options);
    progress.clear();
    // Example: 10000 entries in 2500 ms print "2.5 s (4000 entries/s)". A zero elapsed time prints
    // a rate of 0 instead of dividing by zero.
    const double seconds = double(timer.elapsed()) / 1000.0;
    std::printf("%lld entries added to %s in %.1f s (%.0f entries/s)%s\n",
                static_cast<long long>(added), database.toLocal8Bit().constData(), seconds,
                seconds > 0 ? double(added) / seconds : 0.0,
                options.spreadDates ? "; numbered by TBI_LOG, dated by the seeder" : "");
    return int(kExitOk);
}

} // namespace

Command seedCommand() {
    return {.name = "seed",
            .summary = "add N synthetic entries to the log database",
            .usage = {"[--dir DIR] seed N [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--today]"},
            .help =
                "Adds N made-up entries that look like a municipal suite's log (users,\n"
                "the nine actions, a hundred tables, modules, texts up to tens of KB) to\n"
                "the existing log database of the installation (code B + SYSTEM.DAT).\n"
                "The entries are dated evenly from --from (default: three years ago) to\n"
                "--to (default: today). Every entry goes in through the log's triggers,\n"
                "numbered by TBI_LOG as the suite's own entries are, and gets its date and\n"
                "time in the same transaction, so the suite keeps logging while a seed\n"
                "runs and after one is interrupted. With --today every entry goes through\n"
                "the suite's own insert statement, stamped with the server's date and time.\n"
                "Inserts run in batches of 10,240 per transaction, 32 per statement when dated.\n",
            .run = run};
}

} // namespace qir::cli
