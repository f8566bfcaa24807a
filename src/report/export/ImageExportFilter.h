#pragma once

#include "report/export/ExportFilter.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace qir::exports {

// Pictures of the pages, drawn at `Resolution` dots per inch (96 by default:
// one picture pixel per report pixel) on white.
class ImageExportFilter : public ExportFilter {
public:
    QImage renderPage(const ExportDocument& document, int pageIndex) const;

protected:
    ImageExportFilter();

    // Draws the page into `canvas`, which is reused when it has the
    // picture's size already: pages exported one after the other need no
    // new picture each.
    void drawPage(QImage& canvas, const ExportDocument& document, int pageIndex) const;
    QSize pictureSize(const ExportDocument& document, int pageIndex) const;
    // Each of `pages` drawn and handed to `write` in page order, one at a
    // time on the calling thread (the report's), progress told after each.
    // Workers drawing and encoding several pages at once gained less than
    // a third on two cores and nothing on a busy machine.
    void exportPictures(const ExportDocument& document, const std::vector<int>& pages,
                        const std::function<void(const QImage& picture, std::size_t page)>& write);
};

// One picture file per page: a single page is written to the chosen name;
// several pages to NAME_<page number>.EXT beside it, each file whole or not
// at all.
class PictureFilesExportFilter : public ImageExportFilter {
public:
    QStringList outputFileNames(const QString& fileName,
                                const std::vector<int>& pageIndices) const override;

protected:
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
    // Writes one page's picture to `out`; errors name `fileName`.
    virtual void writeImage(const QImage& image, QIODevice& out, const QString& fileName) = 0;
};

class BmpExportFilter : public PictureFilesExportFilter {
public:
    QString shortName() const override { return QStringLiteral("bmp"); }
    QString description() const override { return QStringLiteral("BMP image"); }
    QString defaultExtension() const override { return QStringLiteral(".bmp"); }

protected:
    void writeImage(const QImage& image, QIODevice& out, const QString& fileName) override;
};

class JpegExportFilter : public PictureFilesExportFilter {
public:
    JpegExportFilter();
    QString shortName() const override { return QStringLiteral("jpeg"); }
    QString description() const override { return QStringLiteral("JPEG image"); }
    QString defaultExtension() const override { return QStringLiteral(".jpg"); }

protected:
    void writeImage(const QImage& image, QIODevice& out, const QString& fileName) override;
};

// GIF (giflib): each page reduced to at most 256 colours.
class GifExportFilter : public PictureFilesExportFilter {
public:
    QString shortName() const override { return QStringLiteral("gif"); }
    QString description() const override { return QStringLiteral("GIF image"); }
    QString defaultExtension() const override { return QStringLiteral(".gif"); }

protected:
    void writeImage(const QImage& image, QIODevice& out, const QString& fileName) override;
};

// TIFF through libtiff: every page in one multi-page file.
class TiffExportFilter : public ImageExportFilter {
public:
    QString shortName() const override { return QStringLiteral("tiff"); }
    QString description() const override { return QStringLiteral("TIFF image"); }
    QString defaultExtension() const override { return QStringLiteral(".tif"); }

protected:
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

} // namespace qir::exports
