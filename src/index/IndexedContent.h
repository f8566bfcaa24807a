#pragma once

#include "data/ContentCandidates.h"

#include <QString>

namespace qir::index {

// The content index file of an installation: beside qir.ini, where every
// user of the installation reads it.
QString contentIndexFile();

// Content searches through the index file, when it is there and indexes the
// database the search runs on. Each search first catches up with the
// entries written since the index was last brought up to date: into the
// file when this process may write it, otherwise as candidates of their
// own. Whatever goes wrong with the file, the search runs the plain way.
class IndexedContent : public ContentCandidates {
public:
    struct Options {
        // Whether a search may bring the file up to date (when the file
        // system lets it); otherwise what it lacks are candidates of their own.
        bool mayWrite = true;
        // Candidate sets above this share of the indexed entries go the
        // plain way: the server then reads nearly every text anyway.
        double maxCandidateShare = 0.3;
        // The same for the share of the indexed text the candidates hold:
        // the server reads a candidate's text out of order, which costs
        // more than reading it in a scan.
        double maxTextShare = 0.2;
    };

    explicit IndexedContent(QString fileName) : IndexedContent(std::move(fileName), Options{}) {}
    IndexedContent(QString fileName, Options options);

    std::optional<std::vector<double>> candidates(fb::Attachment& log,
                                                  const QString& pattern) override;

    // How the last call went, for the benchmark and the tests.
    struct LastSearch {
        bool narrowed = false;
        qint64 candidates = 0;
        qint64 caughtUp = 0; // entries written since the index was brought up to date
        // Whether finding them read the record version of every entry (no
        // ID floor or no change record; see EntriesWrittenSince.h).
        bool readEveryEntry = false;
        QString reason; // why the plain statement runs, when it does
    };
    const LastSearch& lastSearch() const { return last_; }

    // How long a search waits for another process writing the index.
    static constexpr int kBusyMsecs = 200;

private:
    QString fileName_;
    Options options_;
    LastSearch last_;
};

} // namespace qir::index
