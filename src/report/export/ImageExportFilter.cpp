#include "report/export/ImageExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "report/export/GifEncoder.h"
#include "report/export/PagePictures.h"
#include "report/export/PagePipeline.h"
#include "report/template/ReportUnits.h"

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
        throw Error(
            QStringLiteral("Invalid value \"%1\" for export setting \"Resolution\"").arg(dpi));
    const QSizeF size = document.pageSize(pageIndex) * (dpi / report::kScreenDpi);
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

void ImageExportFilter::drawPage(QImage& image, const ExportDocument& document,
                                 int pageIndex) const {
    paintPicture(image, pictureSize(document, pageIndex),
                 settings().intValue(QStringLiteral("Resolution")),
                 [&](QPainter& painter, const QRectF& target) {
                     document.render(pageIndex, painter, target);
                 });
}

void ImageExportFilter::exportPictures(
    const ExportDocument& document, const std::vector<int>& pages, std::size_t workers,
    const std::function<void(const QImage& picture, std::size_t page, std::size_t slot)>& encode,
    const std::function<void(std::size_t page, std::size_t slot)>& finish) const {
    PagePictures pictures(document, settings().intValue(QStringLiteral("Resolution")), workers + 1);
    exportPagesPipelined(
        pages.size(), workers,
        [&](std::size_t i, std::size_t slot) {
            pictures.prepare(slot, pages[i], pictureSize(document, pages[i]));
        },
        [&](std::size_t i, std::size_t slot) { encode(pictures.draw(slot), i, slot); }, finish,
        [&](std::size_t slot) { pictures.leave(slot); });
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
    // earlier run's. The workers write the pages they encoded, several at
    // once; the targets are replaced in page order.
    const QStringList names = outputFileNames(fileName, pages);
    AtomicFileSet files(names);
    const std::size_t inFlight =
        pages.empty() ? 1 : pagesInFlightFor(pictureSize(document, pages.front()));
    std::vector<QByteArray> encoded(inFlight + 1); // by slot; keep their room from page to page
    prepareSlots(inFlight + 1);
    exportPictures(
        document, pages, inFlight,
        [&](const QImage& canvas, std::size_t i, std::size_t slot) {
            // Encoded in memory first: an encoder that meets a full disk
            // knows only that its device failed, the file's own write says
            // why.
            QByteArray& bytes = encoded[slot];
            bytes.resize(0); // a buffer opened for writing keeps what it held
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            writeImage(canvas, out, names.at(qsizetype(i)), slot);
            files.write(i, bytes);
        },
        [&](std::size_t, std::size_t) { pageWritten(); });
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
        throw Error(
            QStringLiteral("Invalid value \"%1\" for export setting \"Quality\"").arg(quality));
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
