#pragma once

#include "data/ContentCandidates.h"

#include <QString>

namespace qir::index {

// The content index file of an installation: qirlog-content.idx in the
// installation folder, or where a link of that name there leads (the
// package's: /var/lib/qirlog-index/qirlog-content.idx).
QString contentIndexFile();

// Content searches through the index file, when it is there and indexes the
// database the search runs on. A search only reads the file (read-only,
// without following links, with SQLite's defensive settings, its schema
// checked, its work bounded); the entries written since the index was last
// brought up to date are candidates of their own. Whatever goes wrong with
// the file, the search runs the plain way; when the file is not what the
// indexing job writes, a line on standard error says why.
class IndexedContent : public ContentCandidates {
public:
    struct Options {
        // Candidate sets above this share of the indexed entries go the
        // plain way: the server then reads nearly every text anyway.
        double maxCandidateShare = 0.3;
        // The same for the share of the indexed text the candidates hold:
        // the server reads a candidate's text out of order, which costs
        // more than reading it in a scan.
        double maxTextShare = 0.2;
        // How long the index may take to answer one search; a file that
        // makes it work longer is not the job's.
        int workMsecs = 30000;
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

private:
    QString fileName_;
    Options options_;
    LastSearch last_;
};

} // namespace qir::index
