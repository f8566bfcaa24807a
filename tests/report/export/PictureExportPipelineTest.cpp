// Picture exports of several pages: every file holds its own page, byte for
// byte what exporting that page alone gives, pixel for pixel what drawing it
// gives, and a failure on any page, drawn or written, leaves no file.
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "core/Error.h"
#include "report/LogReportFixture.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PreparedReportDocument.h"
#include "support/TestInstallation.h"

#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// A document whose drawing of one page fails, as a report whose page file
// cannot be read back.
class FailingPageDocument : public ExportDocument {
public:
    // Wraps another document and fails only when the page at the zero-based index failing is
    // drawn, so index 2 fails the third page. It keeps a reference to pages, so the wrapped
    // document must outlive this object.
    FailingPageDocument(const ExportDocument& pages, int failing)
        : pages_(pages), failing_(failing) {}
    int pageCount() const override { return pages_.pageCount(); }
    ExportPage page(int index) const override { return pages_.page(index); }
    DocumentInfo info() const override { return pages_.info(); }
    void render(int index, QPainter& painter, const QRectF& target) const override {
        // The page count, page contents and info all pass through unchanged, so the failure shows
        // up only once a filter renders. The message numbers pages from one: index 2 gives "page 3
        // cannot be read".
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

// The full export of "p" plus the extension writes one file per page, named p_N, for example
// p_1.bmp. Each page is then exported again alone, through a one-page range, and the two files
// must match byte for byte.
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
            // PageRange::parse takes one-based page numbers, so loop index i selects page i + 1.
            // The filter object is reused, so the range is cleared right after the single-page
            // export.
            filter->setPageRange(PageRange::parse(QString::number(i + 1)));
            ASSERT_TRUE(filter->exportDocument(doc, path("alone" + ext)));
            filter->setPageRange(PageRange());
            // A single-page export is read back under the plain name, with no page suffix added.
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

// TIFF puts every page into one multi-page file. The frame count must equal the page count, and
// frame i, converted to RGB32, must equal what renderPage draws for page i, which checks both
// order and pixels.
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

// A real prepared report's pages have the pixels its renderer draws, at the
// screen's resolution and at one that scales every position and pen.
TEST_F(PictureExportPipelineTest, PagesOfAPreparedReportHaveThePixelsItsRendererDraws) {
    // Rows get i % 6 + 1 log lines, so row 7 has 2 lines and row 11 has 6. Entries of uneven
    // height break pages at irregular places, and row 5 adds accented text.
    std::vector<qir::test::LogRow> rows = qir::test::oneLineEntries(40);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].log = qir::test::linesText(int(i % 6) + 1);
    rows[5].usuario = QStringLiteral("Usuário Padrão");
    qir::test::LogReportRun run(rows);
    ASSERT_TRUE(run.run()) << run.report.errors().join('\n').toStdString();
    const PreparedReportDocument prepared(run.report);
    ASSERT_GE(prepared.pageCount(), 4);
    // Each pass builds a new filter and sets its Resolution. The reference image is drawn by that
    // same filter's renderPage, so it follows the resolution too. The 150 dpi pass overwrites the
    // r_N.bmp files of the 96 dpi pass.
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

// A stale p_1.bmp is planted before the run. Drawing the third page fails, and afterwards the
// folder must hold only that stale file, untouched. Pages drawn before the failure must not be
// left behind, and neither may a TIFF file.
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
            // Reached only if exportDocument returns at all, true or false, because this failure
            // must arrive as a thrown qir::Error.
            ADD_FAILURE() << "the export went through";
        } catch (const qir::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("page 3 cannot be read"));
        }
        // The listing is checked after each filter, so the TIFF run is checked while the BMP run's
        // result is still in the folder.
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"p_1.bmp"});
        EXPECT_EQ(qir::test::readFile(path("p_1.bmp")), QByteArray("earlier run"));
    }
}

// A page's file that cannot be written stops the run with its own reason,
// and no page replaces anything.
TEST_F(PictureExportPipelineTest, APageFileThatCannotBeWrittenLeavesNoFile) {
    // A directory named p_3.bmp makes the third page's file impossible to create, while pages 1
    // and 2 render normally.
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
        // The expected reason names the path in native separators, followed by the system's
        // explanation.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"%1\". Is a directory")
                                   .arg(QDir::toNativeSeparators(path("p_3.bmp"))));
    }
    // QDir::Files leaves directories out of the listing, so the p_3.bmp directory is not counted
    // here.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"p_1.bmp"});
    EXPECT_EQ(qir::test::readFile(path("p_1.bmp")), QByteArray("earlier run"));
}

} // namespace
