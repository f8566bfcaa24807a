#include "report/export/ImageExportFilter.h"

#include "app/Error.h"
#include "report/export/AtomicOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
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

QImage ImageExportFilter::renderPage(const ExportDocument& document, int pageIndex) const {
    const int dpi = settings().intValue(QStringLiteral("Resolution"));
    if (dpi < 24 || dpi > 1200)
        throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"Resolution\"").arg(dpi));
    const QSizeF size = document.pageSize(pageIndex) * (dpi / kDesignDpi);
    QImage image(int(std::lround(size.width())), int(std::lround(size.height())), QImage::Format_RGB32);
    if (image.isNull())
        throw Error(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                        .arg(std::lround(size.width()))
                        .arg(std::lround(size.height())));
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    document.render(pageIndex, painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
    return image;
}

void PictureFilesExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                                     const QString& fileName) {
    // Pages go to scratch files first and replace the targets only when all
    // are done: a cancelled or failed export changes none of them.
    const QStringList names = outputFileNames(fileName, pages);
    std::vector<std::unique_ptr<ScratchFile>> scratches;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QString& name = names.at(qsizetype(i));
        scratches.push_back(std::make_unique<ScratchFile>(name));
        QFile out(scratches.back()->path());
        if (!out.open(QIODevice::WriteOnly))
            throwCannotCreate(name, out.errorString());
        writeImage(renderPage(document, pages[i]), out, name);
        if (!out.flush() || out.error() != QFileDevice::NoError)
            throwCannotCreate(name, out.errorString());
        out.close();
        pageWritten();
    }
    for (const auto& scratch : scratches)
        scratch->publish();
}

namespace {

void writeWithQt(const QImage& image, QIODevice& out, const QString& fileName,
                 const QByteArray& format, int quality) {
    QImageWriter writer(&out, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        throwCannotCreate(fileName, writer.errorString());
}

} // namespace

void BmpExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName) {
    writeWithQt(image.convertToFormat(QImage::Format_RGB888), out, fileName, "bmp", -1);
}

JpegExportFilter::JpegExportFilter() {
    settings().declare(QStringLiteral("Quality"), 90);
}

void JpegExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName) {
    const int quality = settings().intValue(QStringLiteral("Quality"));
    if (quality < 1 || quality > 100)
        throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"Quality\"").arg(quality));
    writeWithQt(image, out, fileName, "jpeg", quality);
}

void GifExportFilter::writeImage(const QImage& image, QIODevice& out, const QString& fileName) {
    writeGif(image, out, fileName);
}

} // namespace qir::exports
