/*
 * Keeps a content index in an SQLite file. create() writes the schema and a format row, and the
 * opening constructor checks both against a copy of the schema built in memory. add() records each
 * entry's ID, record version and text size, and sends the text to the trigram table or the ID to
 * recheck when the index cannot answer for it. match() and matchAll() turn trigram queries into
 * candidate IDs merged with the recheck IDs, and textBytes() sums the sizes of those candidates.
 * prepareForBuild() and finishBuild() bracket a build from scratch, and freeShare() and
 * compactInto() serve the compaction after it.
 */
#include "index/ContentIndexFile.h"

#include "index/IndexError.h"
#include "index/TrigramTokenizer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace qir::index {
namespace {

// content='' makes the trigram table contentless: it keeps only the term lists, so a text can be
// neither read back nor replaced, which is why add() sends a changed text to recheck. recheck keys
// are REAL so that IDs that are not whole numbers fit.
constexpr char kSchema[] =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE VIRTUAL TABLE content USING fts5(log, content='', tokenize='qirlog_trigram', "
    "detail='none', columnsize=0);"
    "CREATE TABLE entry(id INTEGER PRIMARY KEY, version INTEGER NOT NULL, bytes INTEGER NOT NULL);"
    "CREATE TABLE recheck(id REAL PRIMARY KEY) WITHOUT ROWID;";

// Whole numbers that SQLite's integer keys and a double both hold exactly.
bool isIndexableId(double id) {
    // 12.0 passes; 12.5 fails the floor test, and anything beyond 2^53 fails too, since doubles
    // there skip whole numbers.
    return std::floor(id) == id && std::fabs(id) <= 9007199254740992.0;
}

// What kSchema makes, object by object: an index file holds exactly this.
const QList<QStringList>& expectedSchema() {
    // Built once per process. Executing the same schema includes the shadow tables FTS5 creates
    // for `content`, so an opened file is compared object for object.
    static const QList<QStringList> schema = [] {
        SqliteDatabase memory(QStringLiteral("expected schema"), SqliteDatabase::Mode::Memory);
        // The tokenizer must be registered before CREATE VIRTUAL TABLE names it.
        addTrigramTokenizer(memory);
        memory.execute(kSchema);
        return memory.schema();
    }();
    return schema;
}

} // namespace

ContentIndexFile::ContentIndexFile(const QString& fileName, SqliteDatabase::Mode mode)
    : db_(fileName, mode) {
    addTrigramTokenizer(db_);
}

ContentIndexFile::ContentIndexFile(const QString& fileName, Access access)
    : db_(fileName, access == Access::ReadOnly ? SqliteDatabase::Mode::ReadOnly
                                               : SqliteDatabase::Mode::ReadWrite) {
    addTrigramTokenizer(db_);
    if (!QFileInfo::exists(fileName))
        throw IndexError(QDir::toNativeSeparators(fileName) + QStringLiteral(": no such file"));
    // Anything else in the file (a view, a trigger, another table or index)
    // is not what the indexing job writes.
    if (db_.schema() != expectedSchema())
        throw IndexError(QDir::toNativeSeparators(fileName) +
                         QStringLiteral(": not the schema of a content index"));
    SqliteStatement format = db_.prepare("SELECT value FROM meta WHERE key = 'format'");
    // A missing format row counts as unknown, and so does any number other than kIndexFormat.
    const bool known = format.step() && format.int64(0) == kIndexFormat;
    if (known)
        format.run();
    if (!known)
        throw IndexError(QDir::toNativeSeparators(fileName) +
                         QStringLiteral(": not a content index of this version"));
}

std::unique_ptr<ContentIndexFile> ContentIndexFile::create(const QString& fileName) {
    // QFileInfo::exists() follows a link, so a link that points nowhere reads as missing;
    // isSymLink() refuses it as well.
    if (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink())
        throw IndexError(QDir::toNativeSeparators(fileName) + QStringLiteral(": already exists"));
    createExclusively(fileName);
    std::unique_ptr<ContentIndexFile> file(
        new ContentIndexFile(fileName, SqliteDatabase::Mode::ReadWrite));
    // The format row goes in after the schema; meta() does not read it back, as only the opening
    // constructor checks it.
    file->db_.execute(kSchema);
    SqliteStatement format = file->db_.prepare("INSERT INTO meta VALUES('format', ?)");
    format.bind(1, qint64(kIndexFormat));
    format.run();
    return file;
}

// Unknown keys are ignored; a key without a row leaves the Meta default, such as 0 or an empty
// optional.
ContentIndexFile::Meta ContentIndexFile::meta() {
    Meta m;
    SqliteStatement s = db_.prepare("SELECT key, value FROM meta");
    while (s.step()) {
        const QByteArray key = s.text(0);
        if (key == "database")
            m.database = QString::fromUtf8(s.text(1));
        else if (key == "created")
            m.created = QString::fromUtf8(s.text(1));
        else if (key == "horizon")
            m.horizon = s.int64(1);
        else if (key == "entries")
            m.entries = s.int64(1);
        else if (key == "bytes")
            m.bytes = s.int64(1);
        else if (key == "id_floor")
            m.idFloor = s.real(1);
        else if (key == "max_id")
            m.maxId = s.real(1);
        else if (key == "pending_next")
            m.pendingNext = s.int64(1);
        else if (key == "pending_max_id")
            m.pendingMaxId = s.real(1);
    }
    return m;
}

// Texts are stored as UTF-8 and numbers as integers or reals, in whatever transaction the caller
// has open.
void ContentIndexFile::setMeta(const Meta& m) {
    SqliteStatement text = db_.prepare("INSERT OR REPLACE INTO meta VALUES(?, ?)");
    SqliteStatement number = db_.prepare("INSERT OR REPLACE INTO meta VALUES(?, ?)");
    for (const auto& [key, value] : {std::pair{"database", m.database}, {"created", m.created}}) {
        text.bind(1, QByteArray(key));
        text.bind(2, value.toUtf8());
        text.run();
    }
    for (const auto& [key, value] :
         {std::pair{"horizon", m.horizon}, {"entries", m.entries}, {"bytes", m.bytes}}) {
        number.bind(1, QByteArray(key));
        number.bind(2, value);
        number.run();
    }
    SqliteStatement remove = db_.prepare("DELETE FROM meta WHERE key = ?");
    // An unset idFloor or maxId deletes its row, so meta() reads it back as empty rather than as
    // an old value. pending_max_id is wrapped in an optional that always holds a value, so it is
    // always written.
    for (const auto& [key, value] : {std::pair{"id_floor", m.idFloor},
                                     {"max_id", m.maxId},
                                     {"pending_max_id", std::optional<double>(m.pendingMaxId)}}) {
        if (value) {
            number.bind(1, QByteArray(key));
            number.bind(2, *value);
            number.run();
        } else {
            remove.bind(1, QByteArray(key));
            remove.run();
        }
    }
    number.bind(1, QByteArray("pending_next"));
    number.bind(2, m.pendingNext);
    number.run();
}

void ContentIndexFile::limitWork(QDeadlineTimer deadline) {
    db_.limitWork(deadline);
}

void ContentIndexFile::begin(int busyMsecs) {
    db_.setBusyTimeout(busyMsecs);
    // IMMEDIATE takes the write lock at once, so any wait for another writer happens here, bounded
    // by the busy timeout, rather than at the first write.
    db_.execute("BEGIN IMMEDIATE");
}

void ContentIndexFile::commit() {
    db_.execute("COMMIT");
}

void ContentIndexFile::rollback() noexcept {
    try {
        db_.execute("ROLLBACK");
    } catch (const IndexError&) {
        // Nothing was open, or SQLite rolled back by itself.
    }
}

// The statements are prepared on the first call and reused. For example, ID 7.5 goes to recheck.
// ID 7 already indexed from version 3 gives Unchanged when read again from version 3, and recheck
// when read from version 4, while its entry row keeps version 3.
ContentIndexFile::Added ContentIndexFile::add(double id, qint64 version, const QByteArray& text) {
    if (!insertEntry_) {
        findEntry_.emplace(db_.prepare("SELECT version FROM entry WHERE id = ?"));
        insertEntry_.emplace(db_.prepare("INSERT INTO entry VALUES(?, ?, ?)"));
        insertContent_.emplace(db_.prepare("INSERT INTO content(rowid, log) VALUES(?, ?)"));
        // OR IGNORE: an ID sent to recheck twice stays there once.
        insertRecheck_.emplace(db_.prepare("INSERT OR IGNORE INTO recheck VALUES(?)"));
    }
    const auto recheck = [&] {
        insertRecheck_->bind(1, id);
        insertRecheck_->run();
        return Added::Recheck;
    };
    if (!isIndexableId(id))
        return recheck();
    const qint64 key = static_cast<qint64>(id);
    // A build reads each entry once, into an empty file: nothing to look up.
    if (!building_) {
        findEntry_->bind(1, key);
        if (findEntry_->step()) {
            const qint64 indexedVersion = findEntry_->int64(0);
            findEntry_->run();
            // The same record version was read before: its text is in. Another
            // one replaced it, and the trigram table cannot forget the old text.
            return indexedVersion == version ? Added::Unchanged : recheck();
        }
    }
    insertEntry_->bind(1, key);
    insertEntry_->bind(2, version);
    insertEntry_->bind(3, qint64(text.size()));
    insertEntry_->run();
    // An empty text gets no trigram row, only an entry row with 0 bytes.
    if (!text.isEmpty()) {
        insertContent_->bind(1, key);
        insertContent_->bindBytes(2, text);
        insertContent_->run();
    }
    return Added::New;
}

// FTS5 returns the hits in ascending rowid order. Sorting is needed only once recheck IDs are
// appended: hits {2, 5} with recheck {5, 9.5} become {2, 5, 9.5}.
std::vector<double> ContentIndexFile::match(const QString& query) {
    std::vector<double> ids;
    SqliteStatement hits = db_.prepare("SELECT rowid FROM content WHERE content MATCH ?");
    hits.bind(1, query.toUtf8());
    while (hits.step())
        ids.push_back(double(hits.int64(0)));
    const std::size_t indexed = ids.size();
    SqliteStatement recheck = db_.prepare("SELECT id FROM recheck");
    while (recheck.step())
        ids.push_back(recheck.real(0));
    if (ids.size() != indexed || !std::is_sorted(ids.begin(), ids.end())) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    return ids;
}

// The probe's LIMIT stops counting at `frequent`, so a common term costs at most that many rows.
// With 3,000,000 indexed entries, frequent is 30,000, and a term reaching that count is left out
// of the final AND query.
std::vector<double> ContentIndexFile::matchAll(const QStringList& terms, qint64 indexedEntries) {
    SqliteStatement probe = db_.prepare(
        "SELECT count(*) FROM (SELECT rowid FROM content WHERE content MATCH ? LIMIT ?)");
    const qint64 frequent = frequentTerm(indexedEntries);
    QStringList narrowing;
    for (const QString& term : terms) {
        probe.bind(1, term.toUtf8());
        probe.bind(2, frequent);
        // count(*) always yields one row, so the result of step() is not needed.
        probe.step();
        if (probe.int64(0) < frequent)
            narrowing << term;
        probe.run();
    }
    // Only frequent terms: all of them together narrow best.
    return match((narrowing.isEmpty() ? terms : narrowing).join(QStringLiteral(" AND ")));
}

qint64 ContentIndexFile::recheckCount() {
    SqliteStatement s = db_.prepare("SELECT count(*) FROM recheck");
    s.step();
    const qint64 n = s.int64(0);
    s.run();
    return n;
}

// IDs that are not whole numbers have no entry row and are skipped; IDs without an entry row add
// nothing.
qint64 ContentIndexFile::textBytes(const std::vector<double>& ids) {
    if (!entryBytes_)
        entryBytes_.emplace(db_.prepare("SELECT bytes FROM entry WHERE id = ?"));
    qint64 total = 0;
    for (const double id : ids) {
        if (!isIndexableId(id))
            continue;
        entryBytes_->bind(1, static_cast<qint64>(id));
        if (entryBytes_->step()) {
            total += entryBytes_->int64(0);
            entryBytes_->run();
        }
    }
    return total;
}

void ContentIndexFile::prepareForBuild() {
    // Without a journal or syncing, a crash leaves the file unusable; a negative cache_size is in
    // KiB, here 64 MiB.
    db_.execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536;");
    // The trigram table gathers new terms in memory and writes them out as a
    // sorted piece whenever that memory is full, merging pieces as they pile
    // up. A build writes fewer, larger pieces and merges them once at the
    // end; beyond some tens of megabytes the memory gains nothing more.
    db_.execute("INSERT INTO content(content, rank) VALUES('hashsize', 33554432);"
                "INSERT INTO content(content, rank) VALUES('automerge', 0);"
                "INSERT INTO content(content, rank) VALUES('crisismerge', 64);");
    // From here on, add() skips its lookup for the rest of this object's life.
    building_ = true;
}

void ContentIndexFile::finishBuild() {
    // The settings are kept in the file: later updates merge as usual.
    db_.execute("INSERT INTO content(content, rank) VALUES('hashsize', 1048576);"
                "INSERT INTO content(content, rank) VALUES('automerge', 4);"
                "INSERT INTO content(content, rank) VALUES('crisismerge', 16);"
                "INSERT INTO content(content) VALUES('optimize')");
}

double ContentIndexFile::freeShare() {
    const auto pragma = [this](const char* sql) {
        SqliteStatement s = db_.prepare(sql);
        s.step();
        const qint64 n = s.int64(0);
        s.run();
        return n;
    };
    const qint64 pages = pragma("PRAGMA page_count");
    // 400 free pages out of 1,000 give 0.4; a file with no pages gives 0.
    return pages > 0 ? double(pragma("PRAGMA freelist_count")) / double(pages) : 0.0;
}

void ContentIndexFile::compactInto(const QString& fileName) {
    // SQLite refuses a target that already exists and is not empty.
    SqliteStatement vacuum = db_.prepare("VACUUM INTO ?");
    vacuum.bind(1, fileName.toUtf8());
    vacuum.run();
}

} // namespace qir::index
