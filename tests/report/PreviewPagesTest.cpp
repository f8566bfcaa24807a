/*
 * Checks how prepared preview pages are kept in memory or written out to a cache file, how their
 * layout is dumped as JSON, and how PageRenderer draws them into images and PDF pages. The cache
 * tests build pages directly on TbndPreviewPages: a style is interned first so each object can
 * refer to it by its index, then addPage opens a page and addBand fills it. The other tests run
 * the log report through test::LogReportRun and inspect its preview pages. Rendered images are
 * checked by counting dark pixels with inkIn, and PDF output is checked through the text that the
 * external pdftotext tool extracts.
 */
#include "report/LogReportFixture.h"
#include "report/QtPrinters.h"
#include "report/prepared/LayoutDump.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/render/PageRenderer.h"
#include "report/template/ReportUnits.h"
#include "report/text/TextMeasurer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qir::report {
namespace {

// A page whose band holds one memo with a long text, so that a handful of
// pages passes a budget of 1 MiB.
PreparedPage pageSettings() {
    // Paper of 210 x 297; every other page field keeps its default.
    PreparedPage p;
    p.paperWidth = 210;
    p.paperHeight = 297;
    return p;
}

// Opens a new page, then adds one band holding one memo, so that the band lands on the page just
// started. The memo's text is "page N " followed by 200000 'x', so each page carries about 400000
// bytes of UTF-16 text, and its number can be read back from the prefix.
void addBigPage(TbndPreviewPages& pages, int number, int style) {
    pages.addPage(pageSettings());
    PreparedBand band;
    band.name = QStringLiteral("MasterData1");
    band.className = QStringLiteral("TbndMasterData");
    band.top = 10;
    band.height = 20;
    PreparedObject o;
    o.name = QStringLiteral("DBLogLOG");
    o.className = QStringLiteral("TbndMemoView");
    o.width = 600;
    o.height = 15;
    o.style = style;
    // For number 3 this gives "page 3 " plus 200000 characters, 200007 in all.
    o.text = QStringLiteral("page %1 ").arg(number) + QString(200000, QLatin1Char('x'));
    band.objects.push_back(o);
    pages.addBand(std::move(band));
}

TEST(PreviewPages, PagesBeyondTheBudgetGoToTheCacheFileAndComeBack) {
    QTemporaryDir dir;
    TbndPreviewPages pages;
    // Turns the cache on with a budget of 1 inside the temporary directory, which the existing
    // comment above counts as 1 MiB, so about three of these pages overrun it.
    pages.setFileCache(true, 1, dir.path());
    const int style = pages.internStyle(MemoTextStyle{});
    for (int i = 1; i <= 12; ++i)
        addBigPage(pages, i, style);

    EXPECT_EQ(pages.count(), 12);
    EXPECT_GT(pages.pagesWrittenOut(), 0);
    const QString file = pages.cacheFileName();
    ASSERT_FALSE(file.isEmpty());
    // The cache file is created directly in the directory that was passed in, not in some other
    // temporary location.
    EXPECT_TRUE(QFileInfo(file).absolutePath() == QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(file));
    // The first two pages and the newest one stay in memory; each write-out
    // restarts the budget.
    EXPECT_LE(pages.memoryEstimate(), 1048576 + 2 * 400100);
    // Every page, including those written out, must come back through page(i) with its own prefix
    // and full length, so a write-out that truncates or swaps texts fails here.
    for (int i = 0; i < 12; ++i) {
        const auto page = pages.page(i);
        ASSERT_EQ(page->bands.size(), 1u);
        EXPECT_TRUE(
            page->bands[0].objects[0].text.startsWith(QStringLiteral("page %1 ").arg(i + 1)))
            << i;
        EXPECT_EQ(page->bands[0].objects[0].text.size(),
                  200000 + QStringLiteral("page %1 ").arg(i + 1).size());
    }

    // clear removes the cache file and resets both the page count and the current page, which
    // becomes -1.
    pages.clear();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(pages.count(), 0);
    EXPECT_EQ(pages.curPage(), -1);
}

// With no setFileCache call, nothing is written out, no file name is set, and all the text stays
// counted in memory.
TEST(PreviewPages, WithoutTheCacheEveryPageStaysInMemory) {
    TbndPreviewPages pages;
    const int style = pages.internStyle(MemoTextStyle{});
    for (int i = 1; i <= 12; ++i)
        addBigPage(pages, i, style);
    EXPECT_EQ(pages.pagesWrittenOut(), 0);
    EXPECT_TRUE(pages.cacheFileName().isEmpty());
    // Twelve pages of at least 400000 bytes each must push the estimate beyond 4800000.
    EXPECT_GT(pages.memoryEstimate(), 12 * 400000);
}

TEST(PreviewPages, TheFirstTwoPagesAreNeverWrittenOut) {
    QTemporaryDir dir;
    TbndPreviewPages pages;
    pages.setFileCache(true, 0, dir.path()); // every page is over the budget
    const int style = pages.internStyle(MemoTextStyle{});
    for (int i = 1; i <= 6; ++i)
        addBigPage(pages, i, style);
    // Pages 3 and 4 are out; 1, 2, the most recent finished page (5) and the
    // page being filled (6) stay.
    EXPECT_EQ(pages.pagesWrittenOut(), 2);
    // Page index 2 is page 3, one of the two written out, so this read comes back from the file.
    EXPECT_EQ(pages.page(2)->bands[0].objects[0].text.left(7), "page 3 ");
}

// Runs the log report twice over the same 300 rows: once with the cache on and a budget of 0, so
// pages are written out, and once plain. Equal dumps show that a write-out and read-back loses
// nothing the dump records.
TEST(PreviewPages, ALogReportWithTheCacheReadsBackAsWithout) {
    auto rows = test::oneLineEntries(300);
    test::LogReportRun cached(rows);
    cached.report.engineOptions.useFileCache = true;
    cached.report.engineOptions.maxMemSize = 0;
    ASSERT_TRUE(cached.run());
    test::LogReportRun plain(rows);
    ASSERT_TRUE(plain.run());
    EXPECT_GT(cached.report.previewPages().pagesWrittenOut(), 0);
    EXPECT_EQ(layoutDumpJson(cached.report.previewPages()),
              layoutDumpJson(plain.report.previewPages()));
}

// Fixes the key names and figures the JSON dump carries for one band and one object of a one-entry
// log report.
TEST(LayoutDump, HasTheDocumentedShape) {
    test::LogReportRun r(test::oneLineEntries(1));
    ASSERT_TRUE(r.run());
    const QJsonObject dump =
        QJsonDocument::fromJson(layoutDumpJson(r.report.previewPages())).object();
    EXPECT_EQ(dump[QStringLiteral("totalPages")].toInt(), 1);
    const QJsonObject band =
        dump[QStringLiteral("pages")][0][QStringLiteral("bands")][0].toObject();
    // QJsonObject::keys returns keys in sorted order, so the list is written alphabetically rather
    // than in output order.
    EXPECT_EQ(band.keys(),
              (QStringList{"class", "height", "left", "name", "objects", "top", "width"}));
    EXPECT_EQ(band[QStringLiteral("class")].toString(), "TbndPageHeader");
    // The page header band's width is the data-area width from the template, compared as an exact
    // double.
    EXPECT_EQ(band[QStringLiteral("width")].toDouble(), 672.75634);
    const QJsonObject object = band[QStringLiteral("objects")][1].toObject();
    EXPECT_EQ(object.keys(),
              (QStringList{"class", "height", "left", "name", "text", "top", "width"}));
    // These are the same figures the template holds for the lbNomeRelatorio memo, so the dump must
    // not round them.
    EXPECT_EQ(object[QStringLiteral("left")].toDouble(), 7.87402083); // full precision
    EXPECT_EQ(object[QStringLiteral("height")].toDouble(), 16.0630025);
}

// Ink (non-white pixels) inside a rectangle given in pixels at 96 dpi.
int inkIn(const QImage& image, double scale, QRectF rect96) {
    // Scales the 96-dpi rectangle to image pixels, and toAlignedRect widens it outward to whole
    // pixels. Clipping to the image means any part off the page counts as no ink. For example,
    // (10, 10, 3, 3) at scale 2 covers pixels 20 to 25 each way, which is 36 pixels, with bottom
    // and right included.
    const QRect r = QRectF(rect96.topLeft() * scale, rect96.size() * scale)
                        .toAlignedRect()
                        .intersected(image.rect());
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return ink;
}

TEST(PageRenderer, DrawsTextWhereTheLayoutPutsIt) {
    test::LogReportRun r(test::oneLineEntries(2));
    ASSERT_TRUE(r.run());
    const double scale = 2; // 192 dpi
    // Page size in pixels: 210 mm times kScreenPixelsPerMm (pixels per millimetre at 96 dpi) times
    // the scale of 2.
    QImage image(qRound(210 * kScreenPixelsPerMm * scale), qRound(297 * kScreenPixelsPerMm * scale),
                 QImage::Format_RGB32);
    {
        QPainter painter(&image);
        PageRenderer renderer(r.report.measurer());
        // Draws page 0 with its top-left at the image's origin; the scale maps 96-dpi layout units
        // to image pixels.
        renderer.drawPage(painter, r.report.previewPages(), 0, QPointF(0, 0), scale);
    }
    // Object positions are relative to the data area, which starts 22 mm in from the left and 10
    // mm down.
    const QPointF dataArea(22 * kScreenPixelsPerMm, 10 * kScreenPixelsPerMm);
    // The company name at the top of the header, the counter in the footer,
    // nothing in the empty middle of the page.
    EXPECT_GT(inkIn(image, scale, QRectF(dataArea + QPointF(7.55906, 7.55906), QSizeF(300, 18))),
              200);
    // The footer band starts at 1024.25265, which is the 1046.92981 data-area height minus the
    // 22.67716 footer height. The counter memo then sits 3.77953 below that, at left 529.1342, and
    // is 139.84 wide.
    EXPECT_GT(inkIn(image, scale,
                    QRectF(dataArea + QPointF(529.1342, 1024.25265 + 3.77953), QSizeF(139.8, 15))),
              50);
    // Rows 400 to 900 below the top of the data area hold nothing for a two-entry report.
    EXPECT_EQ(inkIn(image, scale, QRectF(dataArea + QPointF(0, 400), QSizeF(672, 500))), 0);
    // The counter is right-aligned: its right half holds the ink.
    const double counterLeft = 529.1342;
    // Only the left 40 px of the counter's box are checked: a right-aligned, short text leaves
    // them blank.
    EXPECT_EQ(inkIn(image, scale,
                    QRectF(dataArea + QPointF(counterLeft, 1024.25265 + 3.77953), QSizeF(40, 15))),
              0);
    // The header rules are drawn across the data area.
    EXPECT_GT(inkIn(image, scale, QRectF(dataArea + QPointF(0, 52.4), QSizeF(672, 1.2))), 1000);
}

// Builds a one-page document holding a single 200-wide block-aligned memo, without running a
// report.
TEST(PageRenderer, JustifiedLinesReachTheRightEdgeExceptTheLast) {
    TbndPreviewPages pages;
    MemoTextStyle style;
    style.font.height = 11;
    style.hAlign = HAlign::Block;
    pages.addPage(pageSettings());
    PreparedBand band;
    band.name = QStringLiteral("B");
    band.height = 60;
    PreparedObject o;
    o.name = QStringLiteral("M");
    o.className = QStringLiteral("TbndMemoView");
    o.width = 200;
    o.height = 60;
    o.style = pages.internStyle(style);
    // Long enough to wrap into at least two lines at width 200 and font height 11.
    o.text = QStringLiteral("um dois três quatro cinco seis sete oito nove dez onze doze");
    band.objects.push_back(o);
    pages.addBand(std::move(band));

    // A scale of 4 gives finer pixels for the 4 px strips checked below.
    const double scale = 4;
    QImage image(qRound(210 * kScreenPixelsPerMm * scale), qRound(100 * kScreenPixelsPerMm * scale),
                 QImage::Format_RGB32);
    TextMeasurer measurer;
    {
        QPainter painter(&image);
        PageRenderer(measurer).drawPage(painter, pages, 0, QPointF(0, 0), scale);
    }
    // Wraps the text with the same measurer and style the renderer used, to learn the line count
    // and the line height.
    TextLayout layout(measurer, style);
    const auto lines = layout.wrap({o.text}, o.width);
    ASSERT_GE(lines.size(), 2u);
    // The checks assume the memo's top-left lands 10 mm in from both page edges.
    const QPointF memo(10 * kScreenPixelsPerMm, 10 * kScreenPixelsPerMm);
    // The text area ends gapX inside the object's right side, and that is where justified lines
    // must stop.
    const double rightEdge = o.width - style.gapX;
    // The last 4 px before the right edge of the text area: ink on the first
    // (justified) line, none on the last line.
    EXPECT_GT(inkIn(image, scale, QRectF(memo + QPointF(rightEdge - 4, 1), QSizeF(4, 10))), 0);
    // Top of the last line: for example, 3 lines of height 13 give 1 + 2 * 13 = 27.
    const double lastTop = 1 + (lines.size() - 1) * layout.lineHeight();
    EXPECT_EQ(inkIn(image, scale, QRectF(memo + QPointF(rightEdge - 4, lastTop), QSizeF(4, 10))),
              0);
}

// Renders every page of a 20-entry log report into a PDF and checks the text that pdftotext
// extracts.
TEST(PageRenderer, PdfPagesCarryTheFinalTexts) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test fails rather than skips when the tool is absent.
    ASSERT_FALSE(pdftotext.isEmpty())
        << "pdftotext is missing: scripts/install-deps.sh installs it (poppler-utils)";
    test::LogReportRun r(test::oneLineEntries(20));
    ASSERT_TRUE(r.run());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    {
        QPdfWriter writer(pdf);
        // At 600 dpi, the drawPage scale of 600/96 turns 96-dpi layout units into device pixels,
        // so a page fills the A4 sheet.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        PageRenderer renderer(r.report.measurer());
        for (int i = 0; i < r.pageCount(); ++i) {
            // A page is started only before the second and later pages, because the writer already
            // opens the first one.
            if (i > 0)
                writer.newPage();
            renderer.drawPage(painter, r.report.previewPages(), i, QPointF(0, 0), 600.0 / 96.0);
        }
    }
    QProcess p;
    // -layout keeps the text in its positions on the page, and "-" sends the output to standard
    // output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits for the tool for up to 30000 ms.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Twenty entries fill two pages, and each footer must show its page number with the total
    // already filled in.
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 1 de 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 2 de 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("09.12.2016")));
    EXPECT_TRUE(text.contains(QStringLiteral("registro 20")));
    // No page-total placeholder may survive into the printed text.
    EXPECT_FALSE(text.contains(QStringLiteral("TotalPages")));
}

} // namespace
} // namespace qir::report
