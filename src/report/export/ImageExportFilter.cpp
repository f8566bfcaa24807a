#include "report/export/ImageExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "report/export/GifEncoder.h"
#include "report/export/PagePipeline.h"
#include "report/ReportUnits.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>
#include <memory>

namespace qir::exports {

ImageExportFilter::ImageExportFilter() {
    settings().declare(QStringLiteral("Resolution"), 96);
}

QStringList PictureFilesExportFilter::outputFileNames(const QString& fileName,
                                               const std::vector<int>& pageIndices) const {
    if (pageIndices.size() <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QStringList names;
    for (const int index : pageIndices)
        names << info.dir().filePath(
            QStringLiteral("%1_%2%3").arg(info.completeBaseName()).arg(index + 1).arg(suffix));
    return names;
}

QSize ImageExportFilter::pictureSize(const ExportDocument& document, int pageIndex) const {
    const int dpi = settings().intValue(QStringLiteral("Resolution"));
    if (dpi < 24 || dpi > 1200)
        throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"Resolution\"").arg(dpi));
    const QSizeF size = document.pageSize(pageIndex) * (dpi / report::kScreenDpi);
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

void ImageExportFilter::drawPage(QImage& image, const ExportDocument& document, int pageIndex) const {
    const QSize size = pictureSize(document, pageIndex);
    if (image.size() != size || image.format() != QImage::Format_RGB32) {
        image = QImage(size, QImage::Format_RGB32);
        if (image.isNull())
            throw Error(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                            .arg(size.width())
                            .arg(size.height()));
    }
    const int dpi = settings().intValue(QStringLiteral("Resolution"));
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    document.render(pageIndex, painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
}

QImage ImageExportFilter::renderPage(const ExportDocument& document, int pageIndex) const {
    QImage image;
    drawPage(image, document, pageIndex);
    return image;
}

void PictureFilesExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                                     const QString& fileName) {
    // Every page is written whole beside its target before any target is
    // replaced: a run that fails or is cancelled on any page, a full disk
    // included, changes none of them, so one run's pages never mix with an
    // earlier run's.
    const QStringList names = outputFileNames(fileName, pages);
    AtomicFileSet files;
    const std::size_t encoders =
        pages.empty() ? 1 : pageEncodersFor(pictureSize(document, pages.front()));
    std::vector<QByteArray> encoded(encoders + 1); // by slot; keep their room from page to page
    prepareSlots(encoders + 1);
    exportPagesPipelined(
        pages.size(), encoders,
        [&](QImage& canvas, std::size_t i) { drawPage(canvas, document, pages[i]); },
        [&](const QImage& canvas, std::size_t i, std::size_t slot) {
            // Encoded in memory first: an encoder that meets a full disk
            // knows only that its device failed, the file's own write says
            // why.
            QByteArray& bytes = encoded[slot];
            bytes.resize(0); // a buffer opened for writing keeps what it held
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            writeImage(canvas, out, names.at(qsizetype(i)), slot);
        },
        [&](std::size_t i, std::size_t slot) {
            const QString& name = names.at(qsizetype(i));
            writeWhole(files.add(name), encoded[slot], name);
            pageWritten();
        });
    files.commit();
}

void BmpExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                                 std::size_t) {
    writeBmp(image, out, fileName);
}

JpegExportFilter::JpegExportFilter() {
    settings().declare(QStringLiteral("Quality"), 90);
}

void JpegExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                                  std::size_t) {
    const int quality = settings().intValue(QStringLiteral("Quality"));
    if (quality < 1 || quality > 100)
        throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"Quality\"").arg(quality));
    writeJpeg(image, quality, out, fileName);
}

struct GifExportFilter::Scratch {
    GifEncoder encoder;
    QByteArray encoded;
};

GifExportFilter::GifExportFilter() = default;
GifExportFilter::~GifExportFilter() = default;

void GifExportFilter::prepareSlots(std::size_t slotCount) {
    while (scratch_.size() < slotCount)
        scratch_.push_back(std::make_unique<Scratch>());
}

void GifExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                                 std::size_t slot) {
    Scratch& scratch = *scratch_.at(slot);
    scratch.encoder.encode(image, scratch.encoded);
    writeWhole(out, scratch.encoded, fileName);
}

} // namespace qir::exports
