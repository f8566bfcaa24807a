#include "index/IndexedContent.h"

#include "core/InstallationDir.h"
#include "data/PesqProvider.h"
#include "index/ContentIndexFile.h"
#include "index/IndexError.h"
#include "index/LogIndexer.h"
#include "index/LogState.h"
#include "index/TrigramQuery.h"

#include <QFileInfo>
#include <algorithm>

namespace qir::index {

QString contentIndexFile() {
    return installationDir() + QStringLiteral("qirlog-content.idx");
}

IndexedContent::IndexedContent(QString fileName, Options options)
    : fileName_(std::move(fileName)), options_(options) {}

std::optional<std::vector<double>> IndexedContent::candidates(fb::Attachment& log,
                                                              const QString& pattern) {
    last_ = {};
    const std::optional<QStringList> terms = trigramTerms(pattern);
    if (!terms) {
        last_.reason = QStringLiteral("the pattern has no three characters between wildcards");
        return std::nullopt;
    }
    const QFileInfo file(fileName_);
    if (!file.exists()) {
        last_.reason = QStringLiteral("no index");
        return std::nullopt;
    }
    try {
        // SQLite writes its journal beside the file: the folder must be
        // writable too.
        const bool writable =
            options_.mayWrite && file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
        ContentIndexFile index(fileName_, writable ? ContentIndexFile::Access::ReadWrite
                                                   : ContentIndexFile::Access::ReadOnly);
        ContentIndexFile::Meta meta = index.meta();
        const LogState state = readLogState(log);
        if (!state.sameDatabase({meta.database, meta.created, 0})) {
            last_.reason = QStringLiteral("the index is of another database");
            return std::nullopt;
        }
        std::vector<double> unindexed;
        bool caughtUp = false;
        if (writable) {
            try {
                const IndexRun run = updateContentIndex(log, index, state, kBusyMsecs);
                last_.caughtUp = run.read;
                last_.readEveryEntry = run.readEveryEntry;
                meta = index.meta();
                caughtUp = true;
            } catch (const IndexError&) {
                // Another process holds the file: the entries it lacks are
                // candidates of their own this time.
            }
        }
        if (!caughtUp) {
            unindexed = entriesWrittenSince(log, meta.horizon, meta.idFloor, &last_.readEveryEntry);
            last_.caughtUp = qint64(unindexed.size());
        }
        std::vector<double> ids = index.matchAll(*terms, meta.entries);
        if (!unindexed.empty()) {
            std::vector<double> merged;
            std::sort(unindexed.begin(), unindexed.end());
            std::set_union(ids.begin(), ids.end(), unindexed.begin(), unindexed.end(),
                           std::back_inserter(merged));
            merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
            ids = std::move(merged);
        }
        last_.candidates = qint64(ids.size());
        if (double(ids.size()) >
                options_.maxCandidateShare * double(std::max<qint64>(meta.entries, 1)) &&
            ids.size() > std::size_t(PesqProvider::kIdsPerStatement)) { // one run always pays off
            last_.reason = QStringLiteral("too many candidates");
            return std::nullopt;
        }
        // Few candidates always pay off; the bytes are added up only when
        // they may not.
        if (ids.size() > std::size_t(PesqProvider::kIdsPerStatement) &&
            double(index.textBytes(ids)) > options_.maxTextShare * double(meta.bytes)) {
            last_.reason = QStringLiteral("the candidates hold too much of the text");
            return std::nullopt;
        }
        last_.narrowed = true;
        return ids;
    } catch (const IndexError& e) {
        last_.reason = e.message();
        return std::nullopt;
    }
}

} // namespace qir::index
