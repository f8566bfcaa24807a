#include "formats/AtomicOutput.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PagePipeline.h"
#include "report/export/TiffStripEncoder.h"

#include <memory>
#include <tiffio.h>
#include <vector>

namespace qir::exports {
namespace {

// Each strip is compressed on its own, and starting a strip costs the codec
// as much as compressing a few white rows: strips of about this size, not
// libtiff's default 8 KB, keep that cost small.
constexpr std::size_t kStripBytes = 256 * 1024;

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// libtiff's messages go to the export's error, not to the console.
int collectError(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto* message = static_cast<QString*>(userData);
    if (message->isEmpty())
        *message = QString::fromLocal8Bit(module ? module : "") + QStringLiteral(": ") +
                   QString::fromLocal8Bit(text);
    return 1;
}

// The tags of one page, `rowsPerStrip` rows to a strip.
void describePage(TIFF* t, int width, int height, uint16_t compression, uint32_t rowsPerStrip,
                  int dpi, std::size_t page, std::size_t pageCount) {
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpi));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
}

} // namespace

void TiffExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                             const QString& fileName) {
    const int dpi = settings().intValue(QStringLiteral("Resolution"));
    ScratchFile scratch(fileName);
    QString message;
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collectError, &message);
    const QByteArray path = scratch.path().toLocal8Bit();
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(path.constData(), "w", options.get()));
    if (!tiff)
        throwCannotCreate(fileName, message);
    auto fail = [&] {
        throwCannotCreate(fileName,
                          message.isEmpty() ? QStringLiteral("TIFF encoding failed") : message);
    };
    // Deflate wherever this system's TIFF readers read it: the pages are
    // then compressed by encoders of our own, several at once, and their
    // strips written as they are, in page order. Otherwise libtiff's LZW,
    // which compresses as it writes, one page at a time.
    const bool deflate = TIFFIsCODECConfigured(COMPRESSION_ADOBE_DEFLATE);
    const std::size_t inFlight =
        deflate && !pages.empty() ? pagesInFlightFor(pictureSize(document, pages.front())) : 1;
    std::vector<std::unique_ptr<TiffStripEncoder>> strips(inFlight + 1); // by slot
    std::vector<uchar> row; // the RGB samples libtiff's LZW reads, one row at a time
    const auto writeWithLzw = [&](const QImage& image, std::size_t i) {
        TIFF* t = tiff.get();
        const int width = image.width();
        describePage(t, width, image.height(), COMPRESSION_LZW,
                     TIFFDefaultStripSize(t, uint32_t(kStripBytes / (std::size_t(width) * 3))), dpi,
                     i, pages.size());
        row.resize(std::size_t(width) * 3);
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* out = row.data();
            for (int x = 0; x < width; ++x) {
                *out++ = uchar(qRed(in[x]));
                *out++ = uchar(qGreen(in[x]));
                *out++ = uchar(qBlue(in[x]));
            }
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
                fail();
        }
        if (!TIFFWriteDirectory(t))
            fail();
    };
    const auto writeStrips = [&](const TiffStripEncoder& page, std::size_t i) {
        TIFF* t = tiff.get();
        describePage(t, page.width(), page.height(), COMPRESSION_ADOBE_DEFLATE, page.rowsPerStrip(),
                     dpi, i, pages.size());
        for (std::size_t s = 0; s < page.stripCount(); ++s) {
            if (TIFFWriteRawStrip(t, uint32_t(s), const_cast<uint8_t*>(page.strip(s)),
                                  tmsize_t(page.stripSize(s))) < 0)
                fail();
        }
        if (!TIFFWriteDirectory(t))
            fail();
    };
    exportPictures(
        document, pages, inFlight,
        [&](const QImage& image, std::size_t i, std::size_t slot) {
            if (!deflate) {
                writeWithLzw(image, i); // one encoder: the pages come in order
                return;
            }
            if (!strips[slot])
                strips[slot] = std::make_unique<TiffStripEncoder>();
            strips[slot]->encode(image, kStripBytes);
        },
        [&](std::size_t i, std::size_t slot) {
            if (deflate)
                writeStrips(*strips[slot], i);
            pageWritten();
        });
    // Closing writes what libtiff still holds; a failure shows in the message.
    TIFFClose(tiff.release());
    if (!message.isEmpty())
        fail();
    scratch.publish();
}

} // namespace qir::exports
