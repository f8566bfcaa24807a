#include "report/export/AtomicOutput.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PagePipeline.h"

#include <tiffio.h>

#include <memory>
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
        throwCannotCreate(fileName, message.isEmpty() ? QStringLiteral("TIFF encoding failed") : message);
    };
    const uint16_t compression =
        TIFFIsCODECConfigured(COMPRESSION_ADOBE_DEFLATE) ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW;
    std::vector<uchar> row; // the RGB samples the codec reads, one row at a time
    exportPagesPipelined(
        pages.size(), [&](QImage& canvas, std::size_t i) { drawPage(canvas, document, pages[i]); },
        [&](const QImage& image, std::size_t i) {
            TIFF* t = tiff.get();
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            // Pages are mostly white: the fastest deflate level makes files a
            // little larger, and the export several times faster.
            if (compression == COMPRESSION_ADOBE_DEFLATE)
                TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            const auto rowsWanted = uint32_t(kStripBytes / (std::size_t(image.width()) * 3));
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, rowsWanted));
            TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpi));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpi));
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(pages.size()));
            const int width = image.width();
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
        },
        [&](std::size_t) { pageWritten(); });
    // Closing writes what libtiff still holds; a failure shows in the message.
    TIFFClose(tiff.release());
    if (!message.isEmpty())
        fail();
    scratch.publish();
}

} // namespace qir::exports
