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
    // The pictures of `pages` drawn and encoded by up to `workers` workers
    // at once (see exportPagesPipelined): each page is drawn on the worker
    // that then runs `encode` on it, unless the document draws only on its
    // own thread; `finish` runs on the calling thread in page order.
    void exportPictures(
        const ExportDocument& document, const std::vector<int>& pages, std::size_t workers,
        const std::function<void(const QImage& picture, std::size_t page, std::size_t slot)>&
            encode,
        const std::function<void(std::size_t page, std::size_t slot)>& finish) const;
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
    // Writes one page's picture to `out`; errors name `fileName`. Runs on one
    // of the export's workers, which then writes the page's file, while later
    // pages are made ready, several pages at once: `slot` is this page's
    // alone among those in flight, for scratch kept from page to page.
    virtual void writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                            std::size_t slot) = 0;
    // Called before the first page with the number of slots the export's
    // pages will use.
    virtual void prepareSlots(std::size_t) {}
};

class BmpExportFilter : public PictureFilesExportFilter {
public:
    QString shortName() const override { return QStringLiteral("bmp"); }
    QString description() const override { return QStringLiteral("BMP image"); }
    QString defaultExtension() const override { return QStringLiteral(".bmp"); }

protected:
    void writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                    std::size_t slot) override;
};

class JpegExportFilter : public PictureFilesExportFilter {
public:
    JpegExportFilter();
    QString shortName() const override { return QStringLiteral("jpeg"); }
    QString description() const override { return QStringLiteral("JPEG image"); }
    QString defaultExtension() const override { return QStringLiteral(".jpg"); }

protected:
    void writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                    std::size_t slot) override;
};

class GifEncoder;

// GIF: each page reduced to at most 256 colours.
class GifExportFilter : public PictureFilesExportFilter {
public:
    GifExportFilter();
    ~GifExportFilter() override;
    QString shortName() const override { return QStringLiteral("gif"); }
    QString description() const override { return QStringLiteral("GIF image"); }
    QString defaultExtension() const override { return QStringLiteral(".gif"); }

protected:
    void writeImage(const QImage& image, QIODevice& out, const QString& fileName,
                    std::size_t slot) override;
    void prepareSlots(std::size_t slotCount) override;

private:
    struct Scratch;
    std::vector<std::unique_ptr<Scratch>> scratch_; // by slot, kept from export to export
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

// `image` as a JPEG file of `quality` (1 to 100) on `device`, the bytes Qt's
// own writer gives, read by libjpeg straight from the page's RGB32 pixels.
void writeJpeg(const QImage& image, int quality, QIODevice& device, const QString& fileName);

// `image` as a 24-bit BMP on `device`, the bytes Qt's own writer gives, in
// one pass over the page's RGB32 pixels.
void writeBmp(const QImage& image, QIODevice& device, const QString& fileName);

} // namespace qir::exports
