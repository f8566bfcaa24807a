// Files written where they cannot be: a small tmpfs is mounted for each test
// (as root, or in a user namespace of its own: see with_mount_rights.sh;
// reported as not run where neither is allowed) and either filled to the last
// block or remounted read-only. Every writer must refuse with a clear message
// naming its file, keep the previous file whole and leave no temporary file
// behind; with only the temporary folder full, those that write through it
// refuse so and the others write as ever.
#include "LogReportSample.h"
#include "core/Error.h"
#include "core/IniFile.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/preview/PreparedReportFile.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"
#include "resultset/DataPacketXml.h"
#include "resultset/ResultSet.h"
#include "support/LogRows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

const QByteArray kPrevious = "previous contents, whole\r\n";

enum class Trouble { TargetDiskFull, TemporaryFolderFull, TargetReadOnly };

const char* describe(Trouble t) {
    switch (t) {
    case Trouble::TargetDiskFull:
        return "TargetDiskFull";
    case Trouble::TemporaryFolderFull:
        return "TemporaryFolderFull";
    case Trouble::TargetReadOnly:
        return "TargetReadOnly";
    }
    return "?";
}

// A small tmpfs (256 KB unless a test asks for more), mounted for one test.
class SmallTmpfs : public ::testing::Test {
protected:
    QTemporaryDir mountPoint;
    bool mounted = false;
    QString size = QStringLiteral("256k");

    void SetUp() override {
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=") + size, QStringLiteral("tmpfs"),
                               mountPoint.path()}) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root or a user namespace)";
        mounted = true;
    }
    // A file still open in the tmpfs keeps it busy for a moment; one held
    // for good is a fault of its own, and the tmpfs is detached all the same.
    void TearDown() override {
        if (!mounted)
            return;
        const auto unmounted = [&] {
            return QProcess::execute(QStringLiteral("umount"), {mountPoint.path()}) == 0;
        };
        if (!QTest::qWaitFor(unmounted, 5000)) {
            ADD_FAILURE() << "the tmpfs stayed busy: a file in it is still open";
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint.path()});
        }
    }

    QString path(const QString& name) const { return mountPoint.path() + QLatin1Char('/') + name; }

    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A filler up to the last free block.
    void fill() {
        QFile filler(path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

    // Root writes through file permissions; a read-only mount stops it. The
    // mount itself is made read-only (a bind remount), which a user namespace
    // of its own may do too.
    void makeReadOnly() {
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("mount"),
                      {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), mountPoint.path()}),
                  0);
    }

    QStringList filesIn(const QString& dir) const {
        QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        return left;
    }
};

// One writer of the program: the file it writes into `dir` and whether it
// goes through the temporary folder on the way (which a full temporary folder
// must then stop cleanly; every other writer must not notice it).
struct Writer {
    std::string name;
    QString fileName;
    bool usesTemporaryFolder;
    std::function<void(const QString& target)> write;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

// Appends a page holding one memo with `text`.
void addMemoPage(report::TbndPreviewPages& pages, const QString& text) {
    pages.addPage(report::PreparedPage{});
    report::PreparedBand band;
    band.name = QStringLiteral("MasterData1");
    report::PreparedObject memo;
    memo.name = QStringLiteral("DBLogLOG");
    memo.style = pages.internStyle(report::MemoTextStyle{});
    memo.text = text;
    band.objects.push_back(memo);
    pages.addBand(std::move(band));
}

std::shared_ptr<exports::ExportFilterRegistry> standardFilters() {
    static auto registry = [] {
        auto r = std::make_shared<exports::ExportFilterRegistry>();
        exports::registerStandardFilters(*r);
        return r;
    }();
    return registry;
}

// A log report document of three pages, as the exports receive it.
const exports::MemoryExportDocument& sampleDocument() {
    static const exports::MemoryExportDocument doc =
        exports::testing::logReportDocument(exports::testing::sampleEntries(40));
    return doc;
}

// Thirty log entries in a result set over memory.
struct LogSet {
    rs::MemoryProvider provider;
    rs::ResultSet set{QStringLiteral("cdsPesq")};
    LogSet() : provider(logProvider(rows())) {
        set.setProvider(&provider);
        set.open();
        for (int row = 1; row <= set.recordCount(); ++row)
            (void)set.value(row, kLog);
    }
    static std::vector<LogRow> rows() {
        std::vector<LogRow> r;
        for (int i = 1; i <= 30; ++i)
            r.emplace_back(i, QDate(2016, 12, 9), QTime(10, 0, i), cp("usuário"),
                           QByteArray("ENTROU"), QByteArray("T"), QByteArray("M"),
                           QByteArray(2000, 'a' + i % 26));
        return r;
    }
};

std::vector<Writer> writers() {
    std::vector<Writer> all{
        {"SystemIni", QStringLiteral("system.ini"), false,
         [](const QString& target) {
             // As the configuration dialog saves: both keys in one write.
             IniFile(target).writeValues("SYSTEM",
                                         {{"Servidor", QByteArray("srv01").repeated(2000)},
                                          {"Caminho", QByteArray("/dados/")}});
         }},
        {"LogXml", QStringLiteral("Log.xml"), false,
         [](const QString& target) {
             LogSet log;
             rs::saveDataPacketXml(log.set, target);
         }},
        {"PreparedReport", QStringLiteral("log.qrp"), false,
         [](const QString& target) {
             report::TbndPreviewPages pages;
             for (int i = 0; i < 3; ++i)
                 addMemoPage(pages, QString(20000, QLatin1Char('x')));
             preview::savePreparedReport(pages, target);
         }},
        {"ReportTemplate", QStringLiteral("log.xml"), false,
         [](const QString& target) {
             report::TbndReport report;
             report::loadLogReportTemplate(report);
             report::saveTemplateFile(report, target);
         }},
    };
    for (const auto& filter : standardFilters()->filters()) {
        const bool temporary =
            filter->settings().boolValue(QStringLiteral("UseFileCache")) &&
            QStringList({"xml", "rtf", "tiff", "txt", "csv"}).contains(filter->shortName());
        exports::ExportFilter* f = filter.get();
        all.push_back({"Export_" + f->shortName().toStdString(),
                       QStringLiteral("report") + f->defaultExtension(), temporary,
                       [f](const QString& target) {
                           f->setProgressCallback({});
                           (void)f->exportDocument(sampleDocument(), target);
                       }});
    }
    return all;
}

class UnwritableTarget : public SmallTmpfs,
                         public ::testing::WithParamInterface<std::tuple<Trouble, Writer>> {
protected:
    QTemporaryDir elsewhere;
    QByteArray savedTmpDir = qgetenv("TMPDIR");

    void TearDown() override {
        if (savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmpDir);
        SmallTmpfs::TearDown();
    }
};

TEST_P(UnwritableTarget, RefusesWithTheFileNamedAndKeepsThePreviousFile) {
    const auto& [trouble, writer] = GetParam();
    const bool mustRefuse = trouble != Trouble::TemporaryFolderFull || writer.usesTemporaryFolder;

    const QString targetDir =
        trouble == Trouble::TemporaryFolderFull ? elsewhere.path() : mountPoint.path();
    const QString target = targetDir + QLatin1Char('/') + writer.fileName;
    writeFile(target, kPrevious);
    switch (trouble) {
    case Trouble::TargetDiskFull:
        fill();
        break;
    case Trouble::TemporaryFolderFull:
        fill();
        qputenv("TMPDIR", QFile::encodeName(mountPoint.path()));
        break;
    case Trouble::TargetReadOnly:
        makeReadOnly();
        break;
    }
    const QStringList targetDirBefore = filesIn(targetDir);
    const QStringList tmpfsBefore = filesIn(mountPoint.path());

    try {
        writer.write(target);
        if (mustRefuse) {
            ADD_FAILURE() << "the write reported success";
        } else {
            // Written as ever (picture exports of several pages write a
            // file per page beside it), past the full temporary folder, which
            // it left as it was.
            QFile written(target);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_TRUE(written.readAll() != kPrevious || filesIn(targetDir) != targetDirBefore)
                << "nothing was written";
            EXPECT_EQ(filesIn(mountPoint.path()), tmpfsBefore) << "wrote into the temporary folder";
            return;
        }
    } catch (const Error& e) {
        EXPECT_TRUE(mustRefuse) << "writes without the temporary folder, yet: "
                                << e.message().toStdString();
        // Picture exports of several pages name the page's own file
        // ("report1.bmp"): the folder and the name's stem are always there.
        const QString stem = QDir::toNativeSeparators(targetDir + QLatin1Char('/') +
                                                      QFileInfo(target).completeBaseName());
        EXPECT_TRUE(e.message().contains(stem)) << e.message().toStdString();
        // The system's reason, not "Unknown error" (the libraries that write
        // in the temporary folder give their own texts).
        if (trouble == Trouble::TargetDiskFull) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("No space left on device")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(e.message().contains(QStringLiteral("Unknown error")))
            << e.message().toStdString();
    }
    QFile previous(target);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), kPrevious);
    EXPECT_EQ(filesIn(targetDir), targetDirBefore);
    EXPECT_EQ(filesIn(mountPoint.path()), tmpfsBefore) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Writers, UnwritableTarget,
                         ::testing::Combine(::testing::Values(Trouble::TargetDiskFull,
                                                              Trouble::TemporaryFolderFull,
                                                              Trouble::TargetReadOnly),
                                            ::testing::ValuesIn(writers())),
                         [](const auto& info) {
                             return std::string(describe(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Room for a few pictures but not for all of a run's: the pages of one run
// replace the earlier run's files all together or not at all.
class RoomForSomePictures : public SmallTmpfs {
protected:
    RoomForSomePictures() { size = QStringLiteral("12m"); } // four A4 BMPs at 96 dpi
};

TEST_F(RoomForSomePictures, AFailedPictureExportKeepsEveryEarlierPage) {
    static const exports::MemoryExportDocument longDocument =
        exports::testing::logReportDocument(exports::testing::sampleEntries(200));
    ASSERT_GE(longDocument.pageCount(), 8);
    exports::ExportFilter* bmp = standardFilters()->find(QStringLiteral("bmp"));
    ASSERT_NE(bmp, nullptr);
    bmp->setProgressCallback({});
    for (int page = 1; page <= longDocument.pageCount(); ++page)
        writeFile(path(QStringLiteral("r_%1.bmp").arg(page)), kPrevious);
    const QStringList before = filesIn(mountPoint.path());

    try {
        (void)bmp->exportDocument(longDocument, path(QStringLiteral("r.bmp")));
        ADD_FAILURE() << "the export reported success";
    } catch (const FileWriteError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("No space left on device")))
            << e.message().toStdString();
    }
    for (int page = 1; page <= longDocument.pageCount(); ++page) {
        QFile previous(path(QStringLiteral("r_%1.bmp").arg(page)));
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ(previous.readAll(), kPrevious) << "page " << page << " was replaced";
    }
    EXPECT_EQ(filesIn(mountPoint.path()), before) << "a temporary file was left";
}

// The page cache is a temporary file of its own: when it cannot be written
// the run stops with the reason, and every page made so far is still whole
// in memory.
class PageCache : public SmallTmpfs {
protected:
    report::TbndPreviewPages pages;

    // The cache file is let go before its tmpfs is unmounted.
    void TearDown() override {
        pages.clear();
        SmallTmpfs::TearDown();
    }

    void addPages(int count) {
        for (int i = pages.count(); i < count; ++i)
            addMemoPage(pages,
                        QStringLiteral("page %1 ").arg(i + 1) + QString(100000, QLatin1Char('x')));
    }
    // Adds pages until the cache refuses; returns its message.
    QString addPagesUntilRefused(int count) {
        pages.setFileCache(true, 1, mountPoint.path());
        try {
            addPages(count);
        } catch (const report::ReportError& e) {
            return e.message();
        }
        ADD_FAILURE() << "the cache took every page";
        return QString();
    }
    void expectPagesWhole() {
        for (int i = 0; i < pages.count(); ++i) {
            const auto page = pages.page(i);
            EXPECT_TRUE(page->bands.at(0).objects.at(0).text.startsWith(
                QStringLiteral("page %1 ").arg(i + 1)));
            EXPECT_EQ(page->bands.at(0).objects.at(0).text.size(),
                      100000 + QStringLiteral("page %1 ").arg(i + 1).size());
        }
    }
};

TEST_F(PageCache, AFullDiskStopsTheRunAndKeepsThePagesInMemory) {
    fill();
    const QString message = addPagesUntilRefused(20);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write the page cache: ")))
        << message.toStdString();
    EXPECT_GE(pages.count(), 5);
    EXPECT_EQ(pages.pagesWrittenOut(), 0);
    expectPagesWhole();
    pages.clear();
    EXPECT_EQ(filesIn(mountPoint.path()), QStringList{QStringLiteral("filler")});
}

TEST_F(PageCache, AReadOnlyFolderStopsTheRunWithTheFolderNamed) {
    makeReadOnly();
    const QString message = addPagesUntilRefused(20);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create the page cache in %1: ")
                                       .arg(QDir::toNativeSeparators(mountPoint.path()))))
        << message.toStdString();
    expectPagesWhole();
}

// Room for the first write-out (three pages of 200 KB) but not the second.
class RoomForOneWriteOut : public PageCache {
protected:
    RoomForOneWriteOut() { size = QStringLiteral("1600k"); }
};

// Pages that did reach the disk before it filled up come back from it.
TEST_F(RoomForOneWriteOut, PagesWrittenBeforeTheDiskFilledUpReadBack) {
    EXPECT_FALSE(addPagesUntilRefused(40).isEmpty());
    EXPECT_GT(pages.pagesWrittenOut(), 0);
    expectPagesWhole();
}

} // namespace
} // namespace qir::test
