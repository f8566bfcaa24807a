// qirlog_icon OUTDIR: the program's icon for the desktop, the SVG picture of
// the search button (a log card under a magnifying glass) from the program's
// own resource, so that the icon and the window share one drawing. Writes
// OUTDIR/scalable/apps/qirlog.svg and, drawn from it at each size of the
// icon theme, OUTDIR/<N>x<N>/apps/qirlog.png: the layout of a hicolor theme.
#include "ui/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <stdexcept>

namespace {

// The sizes a desktop asks a hicolor theme for, in pixels.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

std::runtime_error cannotCreate(const QString& path, const QString& reason) {
    return std::runtime_error(
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason).toStdString());
}

// Whole or not at all: the file appears only once everything is written.
template <typename Write> void writeFile(const QString& path, Write write) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw cannotCreate(path, QStringLiteral("Cannot create its folder"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotCreate(path, file.errorString());
    write(file);
    if (!file.commit())
        throw cannotCreate(path, file.errorString());
}

void writePng(const QImage& image, const QString& path) {
    writeFile(path, [&](QSaveFile& file) {
        QImageWriter writer(&file, "png");
        if (!writer.write(image))
            throw cannotCreate(path, writer.errorString());
    });
}

void writeSvg(const QByteArray& svg, const QString& path) {
    writeFile(path, [&](QSaveFile& file) {
        if (file.write(svg) != svg.size())
            throw cannotCreate(path, file.errorString());
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: qirlog_icon OUTDIR\n", stderr);
        return 64;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    try {
        writeSvg(qir::ui::applicationIconSvg(),
                 QStringLiteral("%1/scalable/apps/qirlog.svg").arg(outDir));
        // Drawn from the vector picture at each size: scaled, not resampled.
        for (const int side : kIconSizes)
            writePng(qir::ui::applicationIcon(side),
                     QStringLiteral("%1/%2x%2/apps/qirlog.png").arg(outDir).arg(side));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qirlog_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
