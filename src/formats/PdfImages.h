#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

// The pictures of a PDF being written: each one an image XObject, written
// when a page first shows it and named in the pages' shared resources, so a
// coat of arms on every page is in the file once.
namespace qir::exports {

class PdfFileWriter;

class PdfImages {
public:
    explicit PdfImages(PdfFileWriter& out) : out_(out) {}

    // The resource name ("Im1") of `image`, written now when it is new.
    QByteArray use(const QImage& image);
    // The /XObject entries of the pages' shared resources; empty when the
    // document has no pictures.
    QByteArray xObjectResources() const;

private:
    struct Entry {
        qint64 cacheKey;
        QByteArray name;
        int objectNumber;
    };
    int write(const QImage& image);

    PdfFileWriter& out_;
    std::vector<Entry> images_;
};

} // namespace qir::exports
