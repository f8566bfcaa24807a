// Pictures of the pages: every file opens in ImageMagick with the page's
// size, TIFF holds every page, and the pictures show the page's text.
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "ReaderTools.h"
#include "core/Error.h"
#include "report/export/ImageExportFilter.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <memory>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

class ImageExportTest : public ExportTestDir {
protected:
    MemoryExportDocument doc = logReportDocument(sampleEntries(30)); // 3 pages
};

// A4 at 96 dpi: 210 mm x 297 mm at 3.77953 px/mm, rounded.
const QString kA4 = QStringLiteral("794x1123");

TEST_F(ImageExportTest, OneFilePerPageForBmpJpegAndGif) {
    struct Case {
        std::unique_ptr<PictureFilesExportFilter> filter;
        QString format; // as identify names it
    };
    Case cases[] = {{std::make_unique<BmpExportFilter>(), "BMP3"},
                    {std::make_unique<JpegExportFilter>(), "JPEG"},
                    {std::make_unique<GifExportFilter>(), "GIF"}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const QString target = path("log" + c.filter->defaultExtension());
        ASSERT_TRUE(c.filter->exportDocument(doc, target));
        const QStringList names = c.filter->outputFileNames(target, {0, 1, 2});
        ASSERT_EQ(names.size(), 3);
        EXPECT_TRUE(names[1].endsWith("log_2" + c.filter->defaultExtension()));
        for (const QString& name : names)
            EXPECT_EQ(identifyFrames(name), QStringList{c.format + " " + kA4})
                << name.toStdString();

        // One page selected: the chosen name itself.
        c.filter->setPageRange(PageRange::parse("2"));
        const QString single = path("single" + c.filter->defaultExtension());
        ASSERT_TRUE(c.filter->exportDocument(doc, single));
        EXPECT_EQ(identifyFrames(single), QStringList{c.format + " " + kA4});
    }
}

TEST_F(ImageExportTest, TiffHoldsEveryPageInOneFile) {
    TiffExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.tif")));
    EXPECT_EQ(identifyFrames(path("log.tif")),
              (QStringList{"TIFF " + kA4, "TIFF " + kA4, "TIFF " + kA4}));
    filter.setPageRange(PageRange::parse("1,3"));
    filter.settings().set("Resolution", 150);
    ASSERT_TRUE(filter.exportDocument(doc, path("two.tif")));
    // 150 dpi: 210 mm = 1240 px, 297 mm = 1754 px.
    EXPECT_EQ(identifyFrames(path("two.tif")), (QStringList{"TIFF 1240x1754", "TIFF 1240x1754"}));
}

TEST_F(ImageExportTest, GifGetsOrdinaryFilePermissions) {
    // giflib's own file opening makes files readable by their owner only;
    // the export must give the same permissions as any other saved file.
    GifExportFilter filter;
    filter.setPageRange(PageRange::parse("1"));
    ASSERT_TRUE(filter.exportDocument(doc, path("page.gif")));
    QSaveFile reference(path("reference.txt"));
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    reference.write("x");
    ASSERT_TRUE(reference.commit());
    EXPECT_EQ(QFileInfo(path("page.gif")).permissions(),
              QFileInfo(path("reference.txt")).permissions());
    EXPECT_TRUE(QFileInfo(path("page.gif")).permissions() & QFileDevice::ReadGroup);
}

TEST_F(ImageExportTest, PicturesShowTheTextWhereThePageHasIt) {
    BmpExportFilter filter;
    const QImage page = filter.renderPage(doc, 0);
    ASSERT_EQ(page.size(), QSize(794, 1123));
    auto darkPixels = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    // The company name (12 pt bold) sits 7.56 px into the data area, which
    // starts at 16 mm x 10 mm; the margins stay white.
    EXPECT_GT(darkPixels(QRect(68, 46, 200, 18)), 200);
    EXPECT_EQ(darkPixels(QRect(0, 0, 794, 40)), 0);
    EXPECT_EQ(darkPixels(QRect(0, 0, 55, 1123)), 0);
    // The page counter is right-aligned at the right edge of its memo.
    EXPECT_GT(darkPixels(QRect(680, 1066, 50, 14)), 20);
}

TEST_F(ImageExportTest, BadSettingsAreRefusedBeforeAnyFileIsWritten) {
    JpegExportFilter jpeg;
    jpeg.settings().set("Quality", 0);
    EXPECT_THROW(jpeg.exportDocument(doc, path("bad.jpg")), qir::Error);
    BmpExportFilter bmp;
    bmp.settings().set("Resolution", 5);
    EXPECT_THROW(bmp.exportDocument(doc, path("bad.bmp")), qir::Error);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

} // namespace
