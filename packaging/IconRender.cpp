// qirlog_icon OUTDIR: the program's icon for the desktop, drawn at each size
// of the icon theme from the search button's picture (a log card under a
// magnifying glass), so that the icon and the window share one drawing.
// Writes OUTDIR/<N>x<N>/apps/qirlog.png, the layout of a hicolor theme.
#include "ui/ButtonPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <stdexcept>

namespace {

// The sizes a desktop asks a hicolor theme for, in pixels.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QImage drawIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is vector work in 26-pixel coordinates: scaled, not resampled.
    painter.scale(double(side) / qir::ui::kPictureSize, double(side) / qir::ui::kPictureSize);
    qir::ui::paintButtonPicture(painter, qir::ui::ButtonPicture::Search);
    return image;
}

void writePng(const QImage& image, const QString& path) {
    const auto fail = [&](const QString& reason) {
        return std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason).toStdString());
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw fail(QStringLiteral("Cannot create its folder"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        throw fail(writer.errorString());
    if (!file.commit())
        throw fail(file.errorString());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: qirlog_icon OUTDIR\n", stderr);
        return 64;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    try {
        for (const int side : kIconSizes)
            writePng(drawIcon(side),
                     QStringLiteral("%1/%2x%2/apps/qirlog.png").arg(outDir).arg(side));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qirlog_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
