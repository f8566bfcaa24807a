// Fuzzes the template loader: any bytes either load into a report or are
// refused with the report's error; a loaded template saves and loads again.
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qir::report::TbndReport report;
    try {
        qir::report::loadTemplate(report, xml);
    } catch (const qir::Error&) {
        return 0;
    }
    const QByteArray saved = qir::report::saveTemplate(report);
    qir::report::TbndReport again;
    qir::report::loadTemplate(again, saved); // what we wrote must read back
    return 0;
}
