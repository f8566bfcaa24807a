#include "index/IndexedContent.h"

#include "core/InstallationDir.h"
#include "data/PesqProvider.h"
#include "index/ContentIndexFile.h"
#include "index/IndexError.h"
#include "index/LogIndexer.h"
#include "index/LogState.h"
#include "index/TrigramQuery.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace qir::index {

QString contentIndexFile() {
    // An installation may keep the index elsewhere (the package: in the
    // indexing account's state folder) and say where with a link of this
    // name in its folder, which only those who may change the programs
    // may write. The link is followed here, once; the index is then opened
    // without following any.
    const QString name = installationDir() + QStringLiteral("qirlog-content.idx");
    const QFileInfo link(name);
    return link.isSymLink() ? link.symLinkTarget() : name;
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
    if (!file.exists() && !file.isSymLink()) {
        last_.reason = QStringLiteral("no index");
        return std::nullopt;
    }
    // The index is not what the indexing job writes: the search runs the
    // plain way and says why.
    const auto untrusted = [this](const QString& reason) {
        last_.reason = reason;
        std::fprintf(stderr, "qirlog: content index not used: %s\n",
                     reason.toLocal8Bit().constData());
        return std::nullopt;
    };
    try {
        // Only the indexing job writes the index; a search reads it.
        ContentIndexFile index(fileName_, ContentIndexFile::Access::ReadOnly);
        index.limitWork(QDeadlineTimer(options_.workMsecs));
        const ContentIndexFile::Meta meta = index.meta();
        const LogState state = readLogState(log);
        if (!state.sameDatabase({meta.database, meta.created, 0})) {
            last_.reason = QStringLiteral("the index is of another database");
            return std::nullopt;
        }
        // The job sets the horizon to a transaction the server has seen.
        if (meta.horizon > state.oldestActive || meta.horizon < 0 || meta.entries < 0 ||
            meta.bytes < 0)
            return untrusted(QDir::toNativeSeparators(fileName_) +
                             QStringLiteral(": its horizon lies ahead of the log"));
        std::vector<double> unindexed =
            entriesWrittenSince(log, meta.horizon, meta.idFloor, &last_.readEveryEntry);
        last_.caughtUp = qint64(unindexed.size());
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
        return untrusted(e.message());
    }
}

} // namespace qir::index
