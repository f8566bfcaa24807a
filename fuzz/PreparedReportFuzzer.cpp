// Fuzzes the prepared report loader with arbitrary file contents: it must
// never crash; a refused file must leave the pages as they were; an accepted
// file must save and read back to the same bytes.
#include "core/Error.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/preview/PreparedReportFile.h"

#include <QBuffer>
#include <cstdlib>

namespace {

QByteArray saved(const qir::report::TbndPreviewPages& pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qir::preview::writePreparedReport(pages, buffer);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qir::report::TbndPreviewPages pages;
    const QByteArray before = saved(pages);
    try {
        qir::preview::readPreparedReport(pages, content, QStringLiteral("fuzz.qrp"));
    } catch (const qir::Error&) {
        if (saved(pages) != before)
            std::abort(); // a refused file changed the report
        return 0;
    }
    const QByteArray once = saved(pages);
    qir::report::TbndPreviewPages again;
    qir::preview::readPreparedReport(again, once, QStringLiteral("saved.qrp"));
    if (saved(again) != once)
        std::abort(); // saving is not stable
    return 0;
}
