// Index files that the indexing job does not write: a search never trusts
// them (it runs the plain way, says why on standard error, and ends at once
// however the file was made), and the job never writes where somebody else
// chose.
#include "index/ContentIndexFile.h"
#include "index/IndexError.h"
#include "index/IndexedContent.h"
#include "index/LogIndexer.h"
#include "support/TestLogDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qir::test {
namespace {

using index::IndexedContent;

// Runs one or more semicolon-separated statements straight on the SQLite file, outside the index
// code, so a case can tamper with a copy; a failed open ends only this helper, and the SQLite
// error text, when there is one, goes into the failure message.
void sql(const QString& file, const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, statement, nullptr, nullptr, &error);
    EXPECT_EQ(code, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Each test starts from a log whose full build records 300 entries; SetUp writes that build to
// goodIndex, which no case touches, while indexFile is the name a search looks for.
class UntrustedIndex : public ::testing::Test {
protected:
    TestLogDatabase db{{true, 300}};
    std::unique_ptr<fb::Attachment> log = db.connect();
    QString indexFile = db.installation().path(QStringLiteral("qirlog-content.idx"));
    QString goodIndex = db.installation().path(QStringLiteral("good.idx"));

    void SetUp() override { index::buildContentIndex(*log, goodIndex); }
    // Leaves indexFile as a byte copy of the job's own file, so a case changes exactly one thing
    // about an index that would otherwise be used.
    void freshCopy() {
        QFile::remove(indexFile);
        ASSERT_TRUE(QFile::copy(goodIndex, indexFile));
    }
};

TEST_F(UntrustedIndex, ASearchRunsThePlainWayAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    // Each case turns indexFile into one kind of file and names the text the refusal must contain,
    // both in lastSearch() and on standard error.
    const Case cases[] = {
        {"a link to an index", [&] { QFile::link(goodIndex, indexFile); },
         "a symbolic link, not the index file"},
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(indexFile).constData(), 0644); },
         "not a regular file"},
        {"a folder", [&] { QDir().mkdir(indexFile); }, "not a regular file"},
        {"a view recursing without end",
         [&] {
             freshCopy();
             // The view is harmless until read and never ends if read, so the time bound below
             // shows the schema check refuses it without running it.
             sql(indexFile, "CREATE VIEW v AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                            "SELECT n + 1 FROM r) SELECT n FROM r");
         },
         "not the schema of a content index"},
        {"a view in the place of a table",
         [&] {
             freshCopy();
             // Keeps the name the index reads from but makes it an endless view; only the kind of
             // object betrays it.
             sql(indexFile, "DROP TABLE recheck; CREATE VIEW recheck AS WITH RECURSIVE r(id) "
                            "AS (SELECT 1.0 UNION ALL SELECT id + 1 FROM r) SELECT id FROM r");
         },
         "not the schema of a content index"},
        {"a trigger",
         [&] {
             freshCopy();
             sql(indexFile, "CREATE TRIGGER t AFTER INSERT ON entry BEGIN DELETE FROM entry; END");
         },
         "not the schema of a content index"},
        {"a table more",
         [&] {
             freshCopy();
             sql(indexFile, "CREATE TABLE extra(x)");
         },
         "not the schema of a content index"},
        {"the horizon past every entry",
         [&] {
             freshCopy();
             // The largest 64-bit value puts the horizon past any transaction in the log.
             sql(indexFile, "UPDATE meta SET value = 9223372036854775807 WHERE key = 'horizon'");
         },
         "its horizon lies ahead of the log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left: remove() takes a file, link or FIFO, and rmdir()
        // takes a folder.
        QFile::remove(indexFile);
        QDir().rmdir(indexFile);
        c.make();
        IndexedContent indexed(indexFile);
        QElapsedTimer took;
        took.start();
        // Only the search's own output is captured, so the build in SetUp cannot fill the note.
        testing::internal::CaptureStderr();
        const auto candidates = indexed.candidates(*log, QStringLiteral("%codigo=1%"));
        const std::string note = testing::internal::GetCapturedStderr();
        // Five seconds bounds "ends at once", also for the FIFO, which would block an open that
        // waits for a writer.
        EXPECT_LT(took.elapsed(), 5000);
        // No value means no narrowing: the search falls back to the plain way.
        EXPECT_FALSE(candidates.has_value());
        EXPECT_TRUE(indexed.lastSearch().reason.contains(QLatin1String(c.reason)))
            << indexed.lastSearch().reason.toStdString();
        EXPECT_NE(note.find("qirlog: content index not used: "), std::string::npos) << note;
        EXPECT_NE(note.find(c.reason), std::string::npos) << note;
    }
    // The same file as the job wrote it narrows, and says nothing.
    QFile::remove(indexFile);
    QDir().rmdir(indexFile);
    freshCopy();
    // A fresh IndexedContent, so nothing from the refused cases carries over.
    IndexedContent indexed(indexFile);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(indexed.candidates(*log, QStringLiteral("%codigo=1%")).has_value())
        << indexed.lastSearch().reason.toStdString();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(UntrustedIndex, TheJobNeverWritesWhereAnotherChose) {
    // A link where the build's new file goes: removed, never written through.
    const QString victim = db.installation().path(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("somebody's file");
    }
    // The link sits at the build's working name; the build must replace it, not open it and write
    // into the file behind it.
    ASSERT_TRUE(QFile::link(victim, indexFile + QStringLiteral(".building")));
    // The build still completes, with every log entry.
    EXPECT_EQ(index::buildContentIndex(*log, indexFile).entries, 300);
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "somebody's file");
    EXPECT_FALSE(QFileInfo(indexFile).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(indexFile + QStringLiteral(".building")));

    // A folder others may write: no build there at all.
    const QString shared = db.installation().path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // World-writable with the sticky bit, as a shared temporary folder is set.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    try {
        index::buildContentIndex(*log, shared + QStringLiteral("/qirlog-content.idx"));
        ADD_FAILURE() << "built in a folder others may write";
    } catch (const index::IndexError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("other users may write in this folder")))
            << e.message().toStdString();
    }
    // The refusal comes before anything is created in the folder, not even the working file.
    EXPECT_EQ(QDir(shared).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

} // namespace
} // namespace qir::test
