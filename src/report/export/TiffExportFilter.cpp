#include "formats/AtomicOutput.h"
#include "report/export/ImageExportFilter.h"

#include <algorithm>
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
    // Deflate (libtiff's own, at its fastest level) wherever this system's
    // TIFF readers read it, otherwise LZW. libtiff compresses as it writes,
    // so the pages come to it one at a time, in page order, on one worker.
    const bool deflate = TIFFIsCODECConfigured(COMPRESSION_ADOBE_DEFLATE);
    std::vector<uchar> strip; // the RGB samples of one strip
    const auto writePage = [&](const QImage& image, std::size_t i) {
        TIFF* t = tiff.get();
        const int width = image.width();
        const std::size_t rowBytes = std::size_t(width) * 3;
        const auto rowsPerStrip = uint32_t(std::max<std::size_t>(1, kStripBytes / rowBytes));
        describePage(t, width, image.height(),
                     deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW, rowsPerStrip, dpi, i,
                     pages.size());
        if (deflate)
            TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
        strip.resize(rowBytes * rowsPerStrip);
        uint32_t stripIndex = 0;
        for (int top = 0; top < image.height(); top += int(rowsPerStrip), ++stripIndex) {
            const int rows = std::min(int(rowsPerStrip), image.height() - top);
            uchar* out = strip.data();
            for (int y = top; y < top + rows; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    *out++ = uchar(qRed(in[x]));
                    *out++ = uchar(qGreen(in[x]));
                    *out++ = uchar(qBlue(in[x]));
                }
            }
            if (TIFFWriteEncodedStrip(t, stripIndex, strip.data(),
                                      tmsize_t(rowBytes * std::size_t(rows))) < 0)
                fail();
        }
        if (!TIFFWriteDirectory(t))
            fail();
    };
    exportPictures(document, pages, writePage);
    // Closing writes what libtiff still holds; a failure shows in the message.
    TIFFClose(tiff.release());
    if (!message.isEmpty())
        fail();
    scratch.publish();
}

} // namespace qir::exports
