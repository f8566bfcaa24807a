// Picture exports make a page ready while the pages before are drawn and
// encoded on workers: every file still holds its own page, byte for byte
// what encoding that page alone gives, pixel for pixel what drawing it on
// the report's thread gives, and a failure on any page, in any stage,
// leaves no file.
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "core/Error.h"
#include "report/LogReportFixture.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PagePipeline.h"
#include "report/export/PreparedReportDocument.h"
#include "support/TestInstallation.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// A document whose drawing of one page fails, as a report whose page file
// cannot be read back.
class FailingPageDocument : public ExportDocument {
public:
    FailingPageDocument(const ExportDocument& pages, int failing)
        : pages_(pages), failing_(failing) {}
    int pageCount() const override { return pages_.pageCount(); }
    ExportPage page(int index) const override { return pages_.page(index); }
    DocumentInfo info() const override { return pages_.info(); }
    void render(int index, QPainter& painter, const QRectF& target) const override {
        if (index == failing_)
            throw qir::Error(QStringLiteral("page %1 cannot be read").arg(index + 1));
        pages_.render(index, painter, target);
    }

private:
    const ExportDocument& pages_;
    int failing_;
};

class PictureExportPipelineTest : public ExportTestDir {
protected:
    MemoryExportDocument doc = logReportDocument(sampleEntries(50)); // 5 pages
};

TEST_F(PictureExportPipelineTest, EveryFileHoldsItsOwnPageAsEncodedAlone) {
    ASSERT_GE(doc.pageCount(), 4);
    BmpExportFilter bmp;
    JpegExportFilter jpeg;
    GifExportFilter gif;
    for (PictureFilesExportFilter* filter : {static_cast<PictureFilesExportFilter*>(&bmp),
                                             static_cast<PictureFilesExportFilter*>(&jpeg),
                                             static_cast<PictureFilesExportFilter*>(&gif)}) {
        const QString ext = filter->defaultExtension();
        ASSERT_TRUE(filter->exportDocument(doc, path("p" + ext)));
        for (int i = 0; i < doc.pageCount(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 page %2").arg(ext).arg(i + 1).toStdString());
            filter->setPageRange(PageRange::parse(QString::number(i + 1)));
            ASSERT_TRUE(filter->exportDocument(doc, path("alone" + ext)));
            filter->setPageRange(PageRange());
            const QByteArray alone = qir::test::readFile(path("alone" + ext));
            ASSERT_FALSE(alone.isEmpty());
            EXPECT_TRUE(qir::test::readFile(path(QStringLiteral("p_%1%2").arg(i + 1).arg(ext))) ==
                        alone);
        }
    }
    // Pages of different lengths: a shorter picture after a longer one.
    EXPECT_NE(qir::test::readFile(path("p_1.gif")).size(),
              qir::test::readFile(path("p_5.gif")).size());
}

TEST_F(PictureExportPipelineTest, TiffPagesHaveTheDrawnPixelsInOrder) {
    TiffExportFilter tiff;
    ASSERT_TRUE(tiff.exportDocument(doc, path("p.tif")));
    QImageReader reader(path("p.tif"));
    ASSERT_EQ(reader.imageCount(), doc.pageCount());
    for (int i = 0; i < doc.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage read = reader.read().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(read == tiff.renderPage(doc, i));
    }
}

// A real prepared report's pages, made ready on this thread and drawn on the
// workers, have the pixels its renderer draws here, at the screen's
// resolution and at one that scales every position and pen.
TEST_F(PictureExportPipelineTest, PagesDrawnOnTheWorkersHaveThePixelsDrawnHere) {
    std::vector<qir::test::LogRow> rows = qir::test::oneLineEntries(40);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].log = qir::test::linesText(int(i % 6) + 1);
    rows[5].usuario = QStringLiteral("Usuário Padrão");
    qir::test::LogReportRun run(rows);
    ASSERT_TRUE(run.run()) << run.report.errors().join('\n').toStdString();
    const PreparedReportDocument prepared(run.report);
    ASSERT_GE(prepared.pageCount(), 4);
    for (const int dpi : {96, 150}) {
        SCOPED_TRACE(dpi);
        BmpExportFilter bmp;
        bmp.settings().set(QStringLiteral("Resolution"), dpi);
        ASSERT_TRUE(bmp.exportDocument(prepared, path("r.bmp")));
        for (int i = 0; i < prepared.pageCount(); ++i) {
            SCOPED_TRACE(i + 1);
            const QImage written(path(QStringLiteral("r_%1.bmp").arg(i + 1)));
            ASSERT_FALSE(written.isNull());
            EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) ==
                        bmp.renderPage(prepared, i));
        }
    }
}

TEST_F(PictureExportPipelineTest, AFailingPageLeavesNoFileAndKeepsTheOldOnes) {
    const FailingPageDocument failing(doc, 2);
    QFile old(path("p_1.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier run");
    old.close();
    BmpExportFilter bmp;
    TiffExportFilter tiff;
    for (ExportFilter* filter :
         {static_cast<ExportFilter*>(&bmp), static_cast<ExportFilter*>(&tiff)}) {
        SCOPED_TRACE(filter->shortName().toStdString());
        try {
            filter->exportDocument(failing, path("p" + filter->defaultExtension()));
            ADD_FAILURE() << "the export went through";
        } catch (const qir::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("page 3 cannot be read"));
        }
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"p_1.bmp"});
        EXPECT_EQ(qir::test::readFile(path("p_1.bmp")), QByteArray("earlier run"));
    }
}

// The workers write the pages' files, several at once: one that cannot be
// written stops the run with its own reason, and no page replaces anything.
TEST_F(PictureExportPipelineTest, APageFileThatCannotBeWrittenLeavesNoFile) {
    ASSERT_TRUE(QDir(folder()).mkdir("p_3.bmp"));
    QFile old(path("p_1.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier run");
    old.close();
    BmpExportFilter bmp;
    try {
        bmp.exportDocument(doc, path("p.bmp"));
        ADD_FAILURE() << "the export went through";
    } catch (const qir::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"%1\". Is a directory")
                                   .arg(QDir::toNativeSeparators(path("p_3.bmp"))));
    }
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"p_1.bmp"});
    EXPECT_EQ(qir::test::readFile(path("p_1.bmp")), QByteArray("earlier run"));
}

// The stages on their own, one encoder: pages finish in order, each after
// its encoding, and what either stage throws stops the run as thrown, once
// the worker is done.
TEST(PagePipelineTest, StagesRunInOrderAndAFailureStopsTheRun) {
    constexpr std::size_t kNone = 99;
    struct Case {
        const char* name;
        std::size_t failingDraw;
        std::size_t failingEncode;
        QStringList caller; // drawing, finishing and what was thrown
        QStringList worker; // pages encoded
    };
    const Case cases[] = {
        {"no failure", kNone, kNone, {"d0", "d1", "f0", "d2", "f1", "f2"}, {"e0", "e1", "e2"}},
        {"encoding page 2 fails", kNone, 1, {"d0", "d1", "f0", "d2", "thrown e1"}, {"e0"}},
        {"drawing page 3 fails", 2, kNone, {"d0", "d1", "f0", "d2", "thrown d2"}, {"e0", "e1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList caller;
        QStringList worker;
        std::vector<QImage> canvases(2); // by slot
        try {
            exportPagesPipelined(
                3, 1,
                [&](std::size_t page, std::size_t slot) {
                    caller << QStringLiteral("d%1").arg(page);
                    if (page == c.failingDraw)
                        throw std::runtime_error("d" + std::to_string(page));
                    QImage& canvas = canvases[slot];
                    canvas = QImage(4, 4, QImage::Format_RGB32);
                    canvas.fill(QColor(int(page), 0, 0));
                },
                [&](std::size_t page, std::size_t slot) {
                    const QImage& canvas = canvases[slot];
                    EXPECT_EQ(qRed(canvas.pixel(0, 0)), int(page)); // its own page's picture
                    if (page == c.failingEncode)
                        throw std::runtime_error("e" + std::to_string(page));
                    worker << QStringLiteral("e%1").arg(page);
                },
                [&](std::size_t page, std::size_t) { caller << QStringLiteral("f%1").arg(page); });
        } catch (const std::runtime_error& e) {
            caller << QStringLiteral("thrown %1").arg(e.what());
        }
        EXPECT_EQ(caller, c.caller);
        EXPECT_EQ(worker, c.worker);
    }
}

// With several encoders, pages are encoded at once, each in a picture of its
// own, and still finish in order; a failing encoding stops the run once the
// other workers are done.
TEST(PagePipelineTest, SeveralEncodersKeepEachPagesPictureAndFinishInOrder) {
    constexpr std::size_t kNone = 99;
    struct Case {
        const char* name;
        std::size_t failingEncode;
        QStringList caller;
        QStringList worker; // sorted: workers run in any order
    };
    const Case cases[] = {
        {"no failure",
         kNone,
         {"d0", "d1", "d2", "f0", "d3", "f1", "d4", "f2", "d5", "f3", "f4", "f5"},
         {"e0", "e1", "e2", "e3", "e4", "e5"}},
        {"encoding page 2 fails", 1, {"d0", "d1", "d2", "f0", "d3", "thrown e1"}, {"e0", "e2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList caller;
        QStringList worker;
        std::mutex workerLock;
        std::vector<QImage> canvases(3); // by slot
        try {
            exportPagesPipelined(
                6, 2,
                [&](std::size_t page, std::size_t slot) {
                    caller << QStringLiteral("d%1").arg(page);
                    QImage& canvas = canvases[slot];
                    canvas = QImage(4, 4, QImage::Format_RGB32);
                    canvas.fill(QColor(int(page), 0, 0));
                },
                [&](std::size_t page, std::size_t slot) {
                    const QImage& canvas = canvases[slot];
                    // Slow enough for the next pages to be drawn meanwhile.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    EXPECT_EQ(qRed(canvas.pixel(0, 0)), int(page));
                    EXPECT_EQ(slot, page % 3);
                    if (page == c.failingEncode)
                        throw std::runtime_error("e" + std::to_string(page));
                    const std::lock_guard lock(workerLock);
                    worker << QStringLiteral("e%1").arg(page);
                },
                [&](std::size_t page, std::size_t slot) {
                    EXPECT_EQ(slot, page % 3);
                    caller << QStringLiteral("f%1").arg(page);
                });
        } catch (const std::runtime_error& e) {
            caller << QStringLiteral("thrown %1").arg(e.what());
        }
        worker.sort();
        EXPECT_EQ(caller, c.caller);
        EXPECT_EQ(worker, c.worker);
    }
}

// What a slot's work keeps may belong to its thread: every page of a slot is
// worked on by the same thread, not the caller's, and that thread lets go of
// what it kept as the run ends, a failed run too.
TEST(PagePipelineTest, EachSlotWorksOnAThreadOfItsOwnAndLeavesThere) {
    constexpr std::size_t kNone = 99;
    for (const std::size_t failingWork : {kNone, std::size_t(3)}) {
        SCOPED_TRACE(failingWork);
        std::mutex lock;
        std::map<std::size_t, std::set<std::thread::id>> workedOn; // by slot
        std::map<std::size_t, std::vector<std::thread::id>> leftOn;
        try {
            exportPagesPipelined(
                7, 2, [](std::size_t, std::size_t) {},
                [&](std::size_t page, std::size_t slot) {
                    {
                        const std::lock_guard guard(lock);
                        workedOn[slot].insert(std::this_thread::get_id());
                    }
                    if (page == failingWork)
                        throw std::runtime_error("work failed");
                },
                [](std::size_t, std::size_t) {},
                [&](std::size_t slot) {
                    const std::lock_guard guard(lock);
                    leftOn[slot].push_back(std::this_thread::get_id());
                });
            EXPECT_EQ(failingWork, kNone);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "work failed");
        }
        ASSERT_EQ(workedOn.size(), 3u);
        std::set<std::thread::id> threads;
        for (const auto& [slot, ids] : workedOn) {
            SCOPED_TRACE(slot);
            ASSERT_EQ(ids.size(), 1u);
            EXPECT_NE(*ids.begin(), std::this_thread::get_id());
            threads.insert(*ids.begin());
            EXPECT_EQ(leftOn[slot], std::vector<std::thread::id>{*ids.begin()});
        }
        EXPECT_EQ(threads.size(), 3u);
    }
}

// Pages encoded at once: one per core, but pictures at high resolutions one
// at a time, as their memory would add up.
TEST(PagePipelineTest, EncodersFollowTheCoresAndThePicturesSize) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(pageEncodersFor(QSize(794, 1123)), std::min<std::size_t>(cores, 4)); // A4 at 96 dpi
    EXPECT_EQ(pageEncodersFor(QSize(9921, 14031)), 1u); // A4 at 1200 dpi: 557 MB a picture
}

// Pages worked on at once: one more than the encoders, where the memory of
// one more picture allows.
TEST(PagePipelineTest, OnePageMoreInFlightWhereItsPictureFits) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(pagesInFlightFor(QSize(794, 1123)), std::min<std::size_t>(cores, 4) + 1);
    EXPECT_EQ(pagesInFlightFor(QSize(9921, 14031)), 1u);
    // A4 at 300 dpi: 35 MB a picture, three to the budget: two pages in
    // flight, one more only where there is one encoder.
    EXPECT_EQ(pagesInFlightFor(QSize(2480, 3508)), 2u);
}

} // namespace
