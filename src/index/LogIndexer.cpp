#include "index/LogIndexer.h"

#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "index/ContentIndexFile.h"
#include "index/EntriesWrittenSince.h"
#include "index/EntryPipe.h"
#include "index/IdFloor.h"
#include "index/IndexError.h"
#include "index/LogState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qir::index {
namespace {

// A built index with more of its pages free than this is written anew
// without them.
constexpr double kMaxFreeShare = 0.1;

// Texts up to this many bytes come in the row itself; longer ones as blobs,
// which cost round trips of their own.
constexpr int kInlineText = 2000;

// Each entry's ID, record version and text: texts up to kInlineText bytes
// in the row itself, longer ones as blobs.
QString entryColumns() {
    return QStringLiteral("ID, RDB$RECORD_VERSION, "
                          "IIF(OCTET_LENGTH(LOG) <= %1, CAST(LOG AS VARCHAR(%1)), NULL), "
                          "IIF(OCTET_LENGTH(LOG) > %1, LOG, NULL)")
        .arg(kInlineText);
}

IndexEntry entryAt(fb::Cursor& cursor) {
    IndexEntry entry{cursor.toDouble(0), cursor.toInt64(1), {}};
    if (!cursor.isNull(2))
        entry.text = cursor.textBytes(2);
    else if (!cursor.isNull(3))
        entry.text = cursor.readBlob(3);
    return entry;
}

// Runs a read of the log, calling the function it is given with the cursor
// on each entry's row (selected by entryColumns()).
using EntryRead = std::function<void(const std::function<void(fb::Cursor&)>& row)>;

// Reads every entry `readLog` gives into `index`: the log is read on a
// thread of its own (the attachment is used by nothing else meanwhile), the
// index written on this one.
void indexEntries(const EntryRead& readLog, ContentIndexFile& index, IndexRun& run,
                  const IndexProgress& progress) {
    EntryPipe pipe;
    std::thread reader([&readLog, &pipe] {
        // Thrown to end the read when the index side has stopped taking.
        struct Abandoned {};
        try {
            EntryPipe::Batch batch;
            try {
                readLog([&](fb::Cursor& cursor) {
                    batch.push_back(entryAt(cursor));
                    if (batch.size() == 1024 && !pipe.put(std::exchange(batch, {})))
                        throw Abandoned{};
                });
            } catch (const Abandoned&) {
                return;
            }
            if (!batch.empty())
                pipe.put(std::move(batch));
            pipe.finish();
        } catch (...) {
            pipe.finish(std::current_exception());
        }
    });
    try {
        EntryPipe::Batch batch;
        while (pipe.take(batch)) {
            for (const IndexEntry& entry : batch) {
                switch (index.add(entry.id, entry.version, entry.text)) {
                case ContentIndexFile::Added::New:
                    ++run.added;
                    run.bytes += entry.text.size();
                    break;
                case ContentIndexFile::Added::Recheck:
                    ++run.rechecked;
                    break;
                case ContentIndexFile::Added::Unchanged:
                    break;
                }
            }
            for (const IndexEntry& entry : batch)
                run.maxId = run.maxId ? std::max(*run.maxId, entry.id) : entry.id;
            run.read += qint64(batch.size());
            if (progress)
                progress(run.read);
        }
    } catch (...) {
        pipe.abandon();
        reader.join();
        throw;
    }
    reader.join();
    if (pipe.readFailure())
        std::rethrow_exception(pipe.readFailure());
}

bool othersMayWrite(const QString& folder) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false; // creating the file says why
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// Removes a file on the way out unless told to keep it.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(QString fileName) : fileName_(std::move(fileName)) {}
    ~TemporaryFileGuard() {
        if (!fileName_.isEmpty())
            QFile::remove(fileName_);
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void keep() { fileName_.clear(); }

private:
    QString fileName_;
};

} // namespace

IndexRun buildContentIndex(fb::Attachment& log, const QString& fileName,
                           const IndexProgress& progress) {
    // The new file is made beside the index; in a folder others may write,
    // they could put a link there for the build to write through.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (othersMayWrite(folder))
        throw IndexError(QDir::toNativeSeparators(folder) +
                         QStringLiteral(": other users may write in this folder; the index is "
                                        "built only in a folder of its own account"));
    // A build that was interrupted leaves this behind; it was never in use.
    // Removing it removes a link, never what a link leads to.
    const QString building = fileName + QStringLiteral(".building");
    const QString compact = fileName + QStringLiteral(".compact");
    QFile::remove(building);
    TemporaryFileGuard guard(building);
    TemporaryFileGuard compactGuard(compact);
    QString finished = building;

    IndexRun run;
    {
        std::unique_ptr<ContentIndexFile> index = ContentIndexFile::create(building);
        index->prepareForBuild();
        // Read before the entries: whatever the read below may miss was
        // written by a transaction from this number on.
        const LogState state = readLogState(log);
        index->begin(0);
        const EntryRead everyEntry = [&log](const std::function<void(fb::Cursor&)>& row) {
            auto cursor = log.openCursor(QStringLiteral("SELECT ") + entryColumns() +
                                         QStringLiteral(" FROM LOG"));
            while (cursor->fetch())
                row(*cursor);
            cursor->close();
        };
        indexEntries(everyEntry, *index, run, progress);
        run.entries = run.added;
        ContentIndexFile::Meta meta;
        meta.database = state.database;
        meta.created = state.created;
        meta.horizon = state.oldestActive;
        meta.entries = run.entries;
        meta.bytes = run.bytes;
        // Read after the read began: transactions from this number on write
        // IDs above those read.
        advanceIdFloor(meta, state.oldestActive, readLogState(log).nextTransaction, run.maxId);
        index->setMeta(meta);
        index->finishBuild();
        index->commit();
        // The merge leaves the pieces it merged as free pages: on a large
        // log nearly half the file. A copy without them is written once;
        // a file with little free space is kept as it is.
        if (index->freeShare() > kMaxFreeShare) {
            QFile::remove(compact);
            index->compactInto(compact);
            finished = compact;
        }
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(finished).toStdString(),
                            QFile::encodeName(fileName).toStdString(), error);
    if (error)
        throw IndexError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") +
                         QString::fromStdString(error.message()));
    (finished == building ? guard : compactGuard).keep();
    return run;
}

IndexRun updateContentIndex(fb::Attachment& log, ContentIndexFile& index, const LogState& state,
                            int busyMsecs, const IndexProgress& progress) {
    IndexRun run;
    index.begin(busyMsecs);
    try {
        ContentIndexFile::Meta meta = index.meta();
        EntriesWrittenSince written(log, meta.horizon, meta.idFloor);
        run.readEveryEntry = written.readEveryEntry();
        // The read's transaction has begun: see advanceIdFloor().
        const qint64 nextTransaction = readLogState(log).nextTransaction;
        const EntryRead writtenEntries = [&written](const std::function<void(fb::Cursor&)>& row) {
            written.read(entryColumns(), row);
        };
        indexEntries(writtenEntries, index, run, progress);
        // The floor may move on only with the horizon it holds for.
        const bool floorMoved =
            state.oldestActive >= meta.horizon &&
            advanceIdFloor(meta, state.oldestActive, nextTransaction, run.maxId);
        // A change record installed after the horizon covers the searches
        // once the horizon has passed its start.
        const std::optional<qint64> recordedSince = written.changesRecordedSince();
        const bool recordTakesHold =
            recordedSince && *recordedSince > meta.horizon && *recordedSince <= state.oldestActive;
        // With nothing to add, the file is written (a journal, waits for the
        // disk) only when moving the horizon spares later updates entries
        // they would read again, or the floor or the change record spares
        // them reading every entry.
        if (run.added == 0 && run.rechecked == 0 && !floorMoved && !recordTakesHold &&
            (run.read == 0 || state.oldestActive <= meta.horizon)) {
            index.rollback();
            run.entries = meta.entries;
            return run;
        }
        meta.horizon = std::max(meta.horizon, state.oldestActive);
        meta.entries += run.added;
        meta.bytes += run.bytes;
        run.entries = meta.entries;
        index.setMeta(meta);
        index.commit();
    } catch (...) {
        index.rollback();
        throw;
    }
    return run;
}

std::vector<double> entriesWrittenSince(fb::Attachment& log, qint64 horizon,
                                        std::optional<double> idFloor, bool* readEveryEntry) {
    EntriesWrittenSince written(log, horizon, idFloor);
    if (readEveryEntry)
        *readEveryEntry = written.readEveryEntry();
    std::vector<double> ids;
    ids.reserve(written.size());
    written.read(QStringLiteral("ID"),
                 [&ids](fb::Cursor& cursor) { ids.push_back(cursor.toDouble(0)); });
    return ids;
}

} // namespace qir::index
