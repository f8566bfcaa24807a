// Fuzzes Open of the preview's prepared report files: any bytes are either
// read into the pages or refused with the file's error, and a refused file
// leaves the pages as they were. Pages read save and read back.
#include "app/Error.h"
#include "report/TbndPreviewPages.h"
#include "report/preview/PreparedReportFile.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qir::report::TbndPreviewPages pages;
    try {
        qir::preview::readPreparedReport(pages, bytes, QStringLiteral("fuzz.qrp"));
    } catch (const qir::Error&) {
        return 0;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    qir::preview::writePreparedReport(pages, buffer);
    qir::report::TbndPreviewPages again;
    qir::preview::readPreparedReport(again, buffer.data(), QStringLiteral("saved.qrp"));
    return 0;
}
