/*
 * Writes each distinct picture a page shows into the PDF once, as an image XObject, and gives back
 * a resource name for the page content to use. use() looks an image up by its Qt cache key. A new
 * image is written at once through write(), which reserves object numbers from the shared file
 * writer, and is then recorded with its name and object number. xObjectResources() lists every
 * recorded entry for the pages' shared resources, so it has to be called after the last use().
 */
#include "formats/PdfImages.h"

#include "formats/PdfFileWriter.h"
#include "formats/PdfStreamCompression.h"

namespace qir::exports {

QByteArray PdfImages::use(const QImage& image) {
    // A linear search by cache key: QImage copies that share data share a key and are written
    // once, while an image changed in between has a new key and becomes a new object.
    for (const Entry& e : images_) {
        if (e.cacheKey == image.cacheKey())
            return e.name;
    }
    // Names count from one in order of first use, so the third new picture becomes Im3.
    const QByteArray name = "Im" + QByteArray::number(images_.size() + 1);
    images_.push_back({image.cacheKey(), name, write(image)});
    return name;
}

// Samples as 8-bit RGB, deflated; transparency as a soft mask of its own.
int PdfImages::write(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray samples;
    samples.reserve(rgb.width() * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        samples.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    const QByteArray size = " /Width " + QByteArray::number(rgb.width()) + " /Height " +
                            QByteArray::number(rgb.height());
    QByteArray mask;
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        QByteArray alphaSamples;
        alphaSamples.reserve(alpha.width() * alpha.height());
        for (int y = 0; y < alpha.height(); ++y)
            alphaSamples.append(reinterpret_cast<const char*>(alpha.constScanLine(y)),
                                alpha.width());
        // The mask's object is reserved and written first so that its number is known for the
        // image's /SMask entry below.
        const int maskObject = out_.reserve();
        out_.writeStream(maskObject,
                         "/Type /XObject /Subtype /Image" + size +
                             " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                         deflated(alphaSamples));
        mask = " /SMask " + QByteArray::number(maskObject) + " 0 R";
    }
    const int object = out_.reserve();
    out_.writeStream(object,
                     "/Type /XObject /Subtype /Image" + size +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode" + mask,
                     deflated(samples));
    return object;
}

QByteArray PdfImages::xObjectResources() const {
    if (images_.empty())
        return {};
    QByteArray entries = "<<";
    for (const Entry& e : images_)
        entries += " /" + e.name + ' ' + QByteArray::number(e.objectNumber) + " 0 R";
    return entries + " >>";
}

} // namespace qir::exports
