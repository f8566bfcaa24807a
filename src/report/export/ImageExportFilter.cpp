#include "report/export/ImageExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "formats/PictureFiles.h"
#include "report/template/ReportUnits.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>
#include <memory>

namespace qir::exports {
namespace {

// The picture of a page at `dpi` dots per inch: `image` made `size` (reused
// when it is so already), white, and `paint` drawing onto it antialiased
// with the page's target rectangle.
void paintPicture(QImage& image, QSize size, int dpi,
                  const std::function<void(QPainter& painter, const QRectF& target)>& paint) {
    if (image.size() != size || image.format() != QImage::Format_RGB32) {
        image = QImage(size, QImage::Format_RGB32);
        if (image.isNull())
            throw Error(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                            .arg(size.width())
                            .arg(size.height()));
    }
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
}

} // namespace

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
    const ExportDocument& document, const std::vector<int>& pages,
    const std::function<void(const QImage& picture, std::size_t page)>& write) {
    QImage canvas;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        drawPage(canvas, document, pages[i]);
        write(canvas, i);
        pageWritten();
    }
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
    // earlier run's. The targets are replaced in page order.
    const QStringList names = outputFileNames(fileName, pages);
    AtomicFileSet files(names);
    QByteArray bytes; // keeps its room from page to page
    exportPictures(document, pages, [&](const QImage& picture, std::size_t i) {
        // Encoded in memory first: an encoder that meets a full disk knows
        // only that its device failed, the file's own write says why.
        bytes.resize(0); // a buffer opened for writing keeps what it held
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        writeImage(picture, out, names.at(qsizetype(i)));
        files.write(i, bytes);
    });
    files.commit();
}

void BmpExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName) {
    writeBmp(image, out, fileName);
}

JpegExportFilter::JpegExportFilter() {
    settings().declare(QStringLiteral("Quality"), 90);
}

void JpegExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName) {
    const int quality = settings().intValue(QStringLiteral("Quality"));
    if (quality < 1 || quality > 100)
        throw Error(
            QStringLiteral("Invalid value \"%1\" for export setting \"Quality\"").arg(quality));
    writeJpeg(image, quality, out, fileName);
}

void GifExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName) {
    writeGif(image, out, fileName);
}

} // namespace qir::exports
