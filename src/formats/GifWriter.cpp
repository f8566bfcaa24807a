/*
 * Writes a picture as a single-frame GIF through giflib, with a QIODevice as the sink. The picture
 * is reduced to 8-bit indexed colour and its table becomes the global colour map. The screen and
 * image descriptors are then written, followed by one line per row, and the file is closed by
 * hand. Any giflib failure ends in throwCannotCreate. The reason given is the device's own error
 * when it has a meaningful one.
 */
#include "core/AtomicFile.h"
#include "formats/PictureFiles.h"

#include <QIODevice>
#include <gif_lib.h>
#include <memory>
#include <vector>

namespace qir::exports {
namespace {

// giflib's output callback. The device rides in UserData, set by EGifOpen below, and the byte
// count the device reports is handed back to giflib.
int writeToDevice(GifFileType* gif, const GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(data), length));
}

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Closes a GIF that an error left open; a finished one is closed by hand
// to learn whether its last bytes were written.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

// QIODevice reports "Unknown error" when nothing failed on its side. In that case, or when its
// error is empty, giflib's text is kept as the reason.
[[noreturn]] void gifFailed(const QString& fileName, int error, const QIODevice& device) {
    QString reason = QString::fromUtf8(GifErrorString(error));
    if (!device.errorString().isEmpty() && device.errorString() != QLatin1String("Unknown error"))
        reason = device.errorString();
    throwCannotCreate(fileName, reason);
}

} // namespace

void writeGif(const QImage& source, QIODevice& device, const QString& fileName) {
    const QImage image =
        source.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::AvoidDither);
    const QList<QRgb> table = image.colorTable();
    // A GIF colour map must be a power of two in size. The smallest allowed here is 2, so 1 colour
    // gives 2 and 5 colours give 8. Unused entries stay black.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colours(std::size_t(mapSize), GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i)
        colours[std::size_t(i)] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                   GifByteType(qBlue(table[i]))};
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(mapSize, colours.data()));
    if (!map)
        throwCannotCreate(fileName, QStringLiteral("Not enough memory"));

    int error = 0;
    // The device travels as user data, so every byte giflib produces goes through writeToDevice.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&device, writeToDevice, &error));
    if (!gif)
        gifFailed(fileName, error, device);
    const int width = image.width();
    const int height = image.height();
    // Eight bits of colour resolution, background index 0 and the global map. The image covers the
    // whole screen, is not interlaced and has no local map.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        gifFailed(fileName, gif->Error, device);
    for (int y = 0; y < height; ++y) {
        // giflib takes a non-const line but does not change it.
        auto* line = const_cast<GifPixelType*>(image.constScanLine(y));
        if (EGifPutLine(gif.get(), line, width) == GIF_ERROR)
            gifFailed(fileName, gif->Error, device);
    }
    // release() hands the handle to EGifCloseFile, which frees it whether or not it succeeds. The
    // GifCloser deleter therefore never closes it a second time.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR)
        gifFailed(fileName, error, device);
}

} // namespace qir::exports
