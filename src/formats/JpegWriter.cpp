#include "core/AtomicFile.h"
#include "formats/PictureFiles.h"

#include <QtMath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <jpeglib.h>

namespace qir::exports {
namespace {

// libjpeg reports errors by calling back; this one jumps out of the
// encoding, which keeps nothing but plain data in its frame.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOut(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void keepQuiet(j_common_ptr) {}

// The JFIF density Qt's writer chooses: dots per inch when the resolution is
// nearer to a whole number of those, else dots per centimetre.
void setDensity(jpeg_compress_struct& info, const QImage& image) {
    const double inchX = image.dotsPerMeterX() * 2.54 / 100.;
    const double inchY = image.dotsPerMeterY() * 2.54 / 100.;
    const double diffInch = qAbs(inchX - qRound(inchX)) + qAbs(inchY - qRound(inchY));
    const double diffCm =
        (qAbs(image.dotsPerMeterX() / 100. - qRound(image.dotsPerMeterX() / 100.)) +
         qAbs(image.dotsPerMeterY() / 100. - qRound(image.dotsPerMeterY() / 100.))) *
        2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(inchX));
        info.Y_density = UINT16(qRound(inchY));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((image.dotsPerMeterX() + 50) / 100);
        info.Y_density = UINT16((image.dotsPerMeterY() + 50) / 100);
    }
}

// Encodes an RGB32 picture into a buffer libjpeg allocates; false with
// `message` filled when libjpeg fails.
bool encode(const QImage& image, int quality, unsigned char** bytes, unsigned long* size,
            char* message) {
    jpeg_compress_struct info;
    ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpOut;
    error.manager.output_message = keepQuiet;
    if (setjmp(error.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, bytes, size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // The pixels come as they are drawn, blue, green, red and an unused
    // byte: libjpeg-turbo reads them so, with no conversion of our own.
    info.in_color_space = JCS_EXT_BGRX;
    info.input_components = 4;
    setDensity(info, image);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

} // namespace

void writeJpeg(const QImage& source, int quality, QIODevice& device, const QString& fileName) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 is read as blue, green, red, unused");
    const QImage image = source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool encoded = encode(image, quality, &bytes, &size, message);
    const std::unique_ptr<unsigned char, FreeBytes> owned(bytes);
    if (!encoded)
        throwCannotCreate(fileName, QString::fromLocal8Bit(message));
    writeWhole(device, QByteArrayView(bytes, qsizetype(size)), fileName);
}

} // namespace qir::exports
