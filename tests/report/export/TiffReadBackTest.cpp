// The TIFF export compresses its pages itself, several at once: libtiff's
// own decoder reads every page back with the drawn pixels, and each page
// says the compression it has (Deflate with the horizontal predictor).
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "report/export/ImageExportFilter.h"

#include <gtest/gtest.h>
#include <memory>
#include <tiffio.h>
#include <vector>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The open file's current page as RGB32, decoded by libtiff.
QImage readPage(TIFF* t) {
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    std::vector<uint8_t> row(std::size_t(TIFFScanlineSize(t)));
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(t, row.data(), y, 0) < 0)
            return {};
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (uint32_t x = 0; x < width; ++x)
            out[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    return image;
}

class TiffReadBackTest : public ExportTestDir {
protected:
    MemoryExportDocument doc = logReportDocument(sampleEntries(50)); // 5 pages
};

TEST_F(TiffReadBackTest, LibtiffReadsEveryPageWithItsPixelsAndCompression) {
    struct Case {
        int dpi;
        bool severalStrips;
    };
    for (const Case c : {Case{96, true}, Case{25, false}}) { // 25 dpi: a small picture of odd width
        SCOPED_TRACE(c.dpi);
        TiffExportFilter tiff;
        tiff.settings().set(QStringLiteral("Resolution"), c.dpi);
        ASSERT_TRUE(tiff.exportDocument(doc, path("p.tif")));
        const std::unique_ptr<TIFF, TiffCloser> t(
            TIFFOpen(path("p.tif").toLocal8Bit().constData(), "r"));
        ASSERT_TRUE(t);
        int pages = 0;
        do {
            SCOPED_TRACE(pages + 1);
            uint16_t compression = 0;
            uint16_t predictor = 0;
            TIFFGetField(t.get(), TIFFTAG_COMPRESSION, &compression);
            TIFFGetFieldDefaulted(t.get(), TIFFTAG_PREDICTOR, &predictor);
            EXPECT_EQ(compression, COMPRESSION_ADOBE_DEFLATE);
            EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
            EXPECT_EQ(TIFFNumberOfStrips(t.get()) > 1, c.severalStrips);
            const QImage read = readPage(t.get());
            ASSERT_FALSE(read.isNull());
            EXPECT_TRUE(read == tiff.renderPage(doc, pages));
            ++pages;
        } while (TIFFReadDirectory(t.get()));
        EXPECT_EQ(pages, doc.pageCount());
    }
}

} // namespace
