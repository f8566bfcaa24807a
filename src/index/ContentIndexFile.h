#pragma once

#include "index/SqliteDatabase.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace qir::index {

// The content index file: an SQLite database holding
// - `content`, an FTS5 table with the trigram tokenizer (letter case folded)
//   over every indexed entry's text, keyed by the entry's ID; contentless
//   and without positions, so it keeps a fraction of the texts' size;
// - `entry`, each indexed ID with the record version its text was read from
//   and the text's size;
// - `recheck`, IDs the index cannot answer for (a text changed after it was
//   indexed, an ID that is not a whole number): always candidates;
// - `meta`, which log database it indexes and up to which transaction.
//
// Texts are the log's Windows-1252 bytes, a byte a character, as the
// server's LIKE counts them (see TrigramTokenizer.h).
class ContentIndexFile {
public:
    struct Meta {
        QString database;   // the server's path of the log database
        QString created;    // its creation moment, as the server writes it
        qint64 horizon = 0; // versions from this transaction on are not indexed yet
        qint64 entries = 0; // indexed entries
        qint64 bytes = 0;   // bytes of their texts
        // What the IDs tell of entries written later (see IdFloor.h).
        // Every entry written by a transaction from `horizon` on has an ID
        // above `idFloor`, when it is known.
        std::optional<double> idFloor;
        // The highest ID indexed.
        std::optional<double> maxId;
        // A floor to come: the highest ID indexed when transaction number
        // `pendingNext` was yet to start. It holds once the horizon passes
        // that number; 0 when there is none.
        qint64 pendingNext = 0;
        double pendingMaxId = 0;
    };

    enum class Access { ReadOnly, ReadWrite };

    // Opens an existing index. Throws IndexError when the file is missing,
    // unreadable, reached through a link, not a regular file, or not an
    // index of this format: its schema must be exactly the one create()
    // makes (no views, no triggers, nothing more).
    ContentIndexFile(const QString& fileName, Access access);
    // Creates an empty index in `fileName`, which must not exist yet (not
    // even as a link): the file is created exclusively.
    static std::unique_ptr<ContentIndexFile> create(const QString& fileName);

    Meta meta();
    void setMeta(const Meta& meta);

    // Every statement from now on fails (IndexError) once `deadline` passed.
    void limitWork(QDeadlineTimer deadline);

    // Write transactions. begin() waits at most `busyMsecs` for another
    // writer, then throws IndexError.
    void begin(int busyMsecs);
    void commit();
    void rollback() noexcept;

    enum class Added { New, Unchanged, Recheck };
    // Records the text of entry `id` (its Windows-1252 bytes) read from
    // record version `version`.
    Added add(double id, qint64 version, const QByteArray& text);

    // IDs that may match `query` (a trigramQuery()), with every recheck ID,
    // ascending and without repeats.
    std::vector<double> match(const QString& query);
    // The same for all of `terms` (a trigramTerms()), asking the index only
    // for the terms that narrow: a term held by many texts costs the query
    // far more than it takes away from the candidates.
    // `indexedEntries` (the index's entries) sets what counts as frequent.
    std::vector<double> matchAll(const QStringList& terms, qint64 indexedEntries = 0);
    // Texts holding a term from which on matchAll() leaves it out: at least
    // this many, and one in a hundred of the entries. Reading the entries
    // of a term held by 1 % of a large log costs less than the candidates it
    // takes away, each read by the server.
    static constexpr qint64 kFrequentTerm = 10000;
    static qint64 frequentTerm(qint64 indexedEntries) {
        return std::max(kFrequentTerm, indexedEntries / 100);
    }
    qint64 recheckCount();
    // The bytes of the indexed texts of `ids`: what the server would
    // read to check them.
    qint64 textBytes(const std::vector<double>& ids);

    // Settings for a build from scratch: no journal (the file is renamed into
    // place only when complete), a large cache, the trigram table's pieces
    // merged only at the end. Each entry is then added once at most.
    void prepareForBuild();
    // Puts back the settings of updates and merges the index into as few
    // pieces as it can, for faster queries.
    void finishBuild();
    // The share of the file's pages that are free: a build's final merge
    // leaves the pieces it merged behind as free pages, up to half the file.
    double freeShare();
    // Writes a copy without free pages to `fileName`, which must not exist.
    void compactInto(const QString& fileName);

private:
    ContentIndexFile(const QString& fileName, SqliteDatabase::Mode mode);

    SqliteDatabase db_;
    std::optional<SqliteStatement> findEntry_;
    std::optional<SqliteStatement> insertEntry_;
    std::optional<SqliteStatement> insertContent_;
    std::optional<SqliteStatement> insertRecheck_;
    std::optional<SqliteStatement> entryBytes_;
    bool building_ = false;
};

// Format of the file, kept in meta; another value is not read.
inline constexpr int kIndexFormat = 4;

} // namespace qir::index
