/*
 * Runs the index command. After connecting to the log database, it either installs or removes one
 * optional log object, or it builds or updates the content index file. reasonToRebuild picks
 * between an update in place and a full build: it opens the existing file read-only and compares
 * it with the log's state. A build is followed at once by an update run on the new file, and each
 * path prints one summary line. Entry counts are folded before any index work, and their failure
 * is only reported; index failures end the run as a one-line qir::Error.
 */
#include "cli/CliCommand.h"
#include "cli/LogSearch.h"
#include "cli/ProgressLine.h"
#include "core/Error.h"
#include "data/Dados_Log.h"
#include "index/ChangeRecord.h"
#include "index/ContentIndexFile.h"
#include "index/EntryCounts.h"
#include "index/IndexError.h"
#include "index/IndexedContent.h"
#include "index/LogIndexer.h"
#include "index/LogState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

namespace qir::cli {
namespace {

// Printed by --help after the synopsis. The five options it describes are the only arguments run()
// accepts.
const char* const kHelp =
    "Builds the content index of the installation's log database (code B of\n"
    "qir.ini followed by SYSTEM.DAT), or brings it up to date with the entries\n"
    "written since it last was. The index is the file qirlog-content.idx in the\n"
    "installation folder, or where a link of that name there leads (installed:\n"
    "/var/lib/qirlog-index, written by the account qirlog-index alone); content\n"
    "searches of the viewer and of search and report only read it, to read only\n"
    "the texts that may match. Entries written since the last run are found\n"
    "from the server by every search; run this command from a scheduled job to\n"
    "keep that work small. The index is built only in a folder that no other\n"
    "user may write.\n\n"
    "  --rebuild  index every entry afresh. Done without being asked when the\n"
    "             file is missing, unreadable or of another database, or when\n"
    "             more than 1% of the entries were changed after indexing.\n"
    "  --track-changes\n"
    "             install the change record in the log database (needs the\n"
    "             rights to alter table LOG): a trigger noting which entries'\n"
    "             texts an update changes, and two small tables. Searches\n"
    "             then find the entries written since the last run without\n"
    "             reading every entry. Optional: without it they read them all.\n"
    "  --untrack-changes\n"
    "             remove the change record again.\n"
    "  --track-counts\n"
    "             install the entry counts in the log database (needs the\n"
    "             rights to alter table LOG): a trigger keeping how many\n"
    "             entries there are per date and minute, a table and a\n"
    "             procedure; counts the entries already there. A timeline\n"
    "             on dates and times alone is then summed from them instead\n"
    "             of counted from every entry. Each run of this command folds\n"
    "             the rows the trigger added. Optional: an insert costs one\n"
    "             more row.\n"
    "  --untrack-counts\n"
    "             remove the entry counts again.\n\n"
    "A build writes a new file beside the index and puts it in place when\n"
    "complete; an update is one transaction. An interrupted or failed run\n"
    "leaves the previous index as it was.\n\n"
    "Exit codes: 0 done; 1 failed (one line on stderr); 64 wrong command line.\n";

// Changed entries stay candidates of every search until a rebuild.
constexpr double kRebuildShare = 0.01;

// The C locale keeps the printed figures the same whatever the user's locale settings are.
QString withThousands(qint64 n) {
    return QLocale::c().toString(n);
}

// Why the existing index cannot be brought up to date, or empty.
QString reasonToRebuild(fb::Attachment& log, const QString& fileName) {
    // A link whose target is missing does not count as "no index yet": it goes on to the open,
    // which fails, so the reason becomes "could not be read".
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return QStringLiteral("no index yet");
    try {
        // Opened read-only, so making the decision never changes the file.
        index::ContentIndexFile file(fileName, index::ContentIndexFile::Access::ReadOnly);
        const index::ContentIndexFile::Meta meta = file.meta();
        const index::LogState state = index::readLogState(log);
        if (!state.sameDatabase({meta.database, meta.created, 0}))
            return QStringLiteral("the index was of another database");
        if (meta.horizon > state.oldestActive)
            return QStringLiteral("the index's horizon lay ahead of the log");
        // Example: with 200,000 entries the limit is 2,000 rechecks. 2,000 still allows an update;
        // 2,001 forces a rebuild.
        if (double(file.recheckCount()) > kRebuildShare * double(meta.entries))
            return QStringLiteral("more than 1% of the entries changed after indexing");
    } catch (const index::IndexError& e) {
        // An IndexError from opening or reading the file becomes a reason, so a damaged file leads
        // to a rebuild rather than a failure. Other errors, such as one from readLogState, pass on
        // to the caller.
        return QStringLiteral("the index could not be read (%1)").arg(oneLine(e.message()));
    }
    return {};
}

// The rows the entry counts' trigger added since the last run, folded into
// one per minute. A failure costs only time (the timeline sums more rows),
// so it is reported and the index run goes on.
void foldCounts(fb::Attachment& log) {
    try {
        bool kept = false;
        {
            // The transaction serves only the check and ends with its block, before the fold
            // starts.
            auto transaction = log.startTransaction();
            kept = index::entryCountsKept(log, *transaction);
        }
        if (kept)
            index::foldEntryCounts(log);
    } catch (const Error& e) {
        printLine(stderr,
                  QStringLiteral("qirlog-cli: entry counts not folded: ") + oneLine(e.message()));
    }
}

// The optional objects an administrator adds to the log database: the
// option that installs or removes each, and what is said when done.
struct LogObjectAction {
    const char* option;
    void (*act)(fb::Attachment& log);
    const char* done;
};

// Each entry pairs an option with the function that acts on the attachment and with the line
// printed once that function returns.
const LogObjectAction kLogObjectActions[] = {
    {"--track-changes", index::installChangeRecord,
     "change record installed: the next index run and the searches after it use it"},
    {"--untrack-changes", index::removeChangeRecord, "change record removed"},
    {"--track-counts", index::installEntryCounts,
     "entry counts installed: timelines on dates and times alone use them"},
    {"--untrack-counts", index::removeEntryCounts, "entry counts removed"},
};

int run(const QStringList& args) {
    bool rebuild = false;
    const LogObjectAction* action = nullptr;
    QStringList chosen;
    for (const QString& a : args) {
        const auto named =
            std::find_if(std::begin(kLogObjectActions), std::end(kLogObjectActions),
                         [&a](const LogObjectAction& o) { return a == QLatin1String(o.option); });
        if (named != std::end(kLogObjectActions))
            action = named;
        else if (a == QLatin1String("--rebuild"))
            rebuild = true;
        else
            throw UsageError{QStringLiteral("unexpected argument: ") + a};
        // Only distinct arguments count: "--rebuild --rebuild" passes, while "--rebuild
        // --track-counts" is refused below.
        if (!chosen.contains(a))
            chosen << a;
    }
    if (chosen.size() > 1)
        throw UsageError{QStringLiteral("--rebuild, --track-changes, --untrack-changes, "
                                        "--track-counts and --untrack-counts do not go together")};

    // Created before connecting, so the connection and the later read counts report on the same
    // progress line.
    ProgressLine progress;
    TdmLog dm;
    connectLogDatabase(dm, progress);
    fb::Attachment& log = dm.BDLog.attachment();
    // Installing or removing an object returns before the counts are folded or the index is
    // opened, so those runs never touch the index file.
    if (action) {
        // Refused with the server's reason (an account without the rights
        // to alter LOG), the log left as it was.
        action->act(log);
        printLine(stdout, QString::fromLatin1(action->done));
        return kExitOk;
    }
    // Runs before the index work and outside its try block, so the counts are folded even when the
    // index run fails afterwards.
    foldCounts(log);
    const QString fileName = index::contentIndexFile();
    // Native separators are used only for the printed name; the file itself is opened through
    // fileName.
    const QString shownName = QDir::toNativeSeparators(fileName);

    // --rebuild skips reasonToRebuild, so a damaged or foreign file is not even opened for
    // reading.
    QString reason = rebuild ? QStringLiteral("asked to rebuild") : reasonToRebuild(log, fileName);
    // Makes one progress callback per phase. `what` is copied into the callback, while progress is
    // captured by reference and lives until run() returns.
    const auto showRead = [&](const char* what) {
        return [&progress, what](qint64 read) {
            progress.show(QStringLiteral("%1: %2 entries read")
                              .arg(QLatin1String(what), withThousands(read)));
        };
    };
    QElapsedTimer timer;
    timer.start();
    try {
        if (reason.isEmpty()) {
            // An empty reason means the file belongs to this database and few entries changed, so
            // it is opened for writing and updated in place.
            index::ContentIndexFile file(fileName, index::ContentIndexFile::Access::ReadWrite);
            // Another run of this command may hold the file for a while.
            const index::IndexRun r = index::updateContentIndex(log, file, index::readLogState(log),
                                                                60000, showRead("catching up"));
            // Cleared first, so the summary prints on a line of its own.
            progress.clear();
            printLine(stdout,
                      QStringLiteral("%1: %2 new entries indexed, %3 changed ones "
                                     "marked for checking, in %4 s; %5 entries")
                          .arg(shownName, withThousands(r.added), withThousands(r.rechecked))
                          .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 2)
                          .arg(withThousands(r.entries)));
            return kExitOk;
        }
        // Any non-empty reason leads here, including "asked to rebuild", and that reason ends the
        // summary line.
        const index::IndexRun r = index::buildContentIndex(log, fileName, showRead("indexing"));
        // What was written while the build read is caught up at once, and
        // the ID floor takes hold (see IdFloor.h): the searches that follow
        // need not read every entry to find what is new.
        {
            // The catch-up's result is not kept: the summary reports the build's counts.
            index::ContentIndexFile file(fileName, index::ContentIndexFile::Access::ReadWrite);
            index::updateContentIndex(log, file, index::readLogState(log), 60000,
                                      showRead("catching up"));
        }
        progress.clear();
        const double seconds = double(timer.elapsed()) / 1000.0;
        // Example: 1,000,000 entries read in 12.5 s give 80,000 entries/s. The seconds > 0 guard
        // prints 0 rather than dividing by a zero-millisecond timing.
        printLine(stdout,
                  QStringLiteral("%1: %2 entries indexed in %3 s (%4 entries/s; %5)")
                      .arg(shownName, withThousands(r.entries))
                      .arg(seconds, 0, 'f', 1)
                      .arg(withThousands(qint64(seconds > 0 ? double(r.read) / seconds : 0)))
                      .arg(reason));
    } catch (const index::IndexError& e) {
        // The catch order keeps an index error from being reported as a database read failure.
        failWith(QStringLiteral("Indexing failed"), e.message());
    } catch (const Error& e) {
        // Any other qir::Error raised inside the try is reported as a failure to read the log
        // database.
        failWith(QStringLiteral("Indexing failed: reading the log database"), e.message());
    }
    // Only a completed build reaches this line: the update path returns inside the try, and
    // failWith always throws.
    return kExitOk;
}

} // namespace

Command indexCommand() {
    return {.name = "index",
            .summary = "build the content index or bring it up to date",
            .usage = {"[--dir DIR] index [--rebuild | --track-changes | --untrack-changes |\n"
                      "--track-counts | --untrack-counts]"},
            .help = kHelp,
            .run = run};
}

} // namespace qir::cli
