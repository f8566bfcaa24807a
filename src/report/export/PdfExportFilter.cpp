#include "report/export/PdfExportFilter.h"

#include "core/AtomicFile.h"
#include "report/ReportUnits.h"
#include "report/export/PdfInfoUpdate.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace qir::exports {
namespace {

constexpr int kPdfResolution = 600;

QPageSize pageSizeOf(const QSizeF& size) {
    return QPageSize(QSizeF(size.width() / report::kScreenPixelsPerMm,
                            size.height() / report::kScreenPixelsPerMm),
                     QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

QString orDefault(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

} // namespace

PdfExportFilter::PdfExportFilter() {
    setDefaultFileName(QStringLiteral("xxx.pdf"));
    ExportSettings& s = settings();
    s.declare(QStringLiteral("PrintOptimized"), false);
    s.declare(QStringLiteral("Outline"), false);
    s.declare(QStringLiteral("Background"), false);
    s.declare(QStringLiteral("HTMLTags"), true);
    s.declare(QStringLiteral("Quality"), 95);
    // Kept for the options dialog; with no passwords the document is not
    // protected and the flags do not apply.
    s.declare(QStringLiteral("ProtectionFlags"),
              QStringList{QStringLiteral("ePrint"), QStringLiteral("eModify"),
                          QStringLiteral("eCopy"), QStringLiteral("eAnnot")});
    for (const char* name : {"HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow",
                             "CenterWindow", "PrintScaling", "CheckboxAsShape"})
        s.declare(QString::fromLatin1(name), false);
    // Empty: taken from the report (author, subject) or the program (creator).
    s.declare(QStringLiteral("Author"), QString());
    s.declare(QStringLiteral("Subject"), QString());
    s.declare(QStringLiteral("Creator"), QString());
}

void PdfExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                            const QString& fileName) {
    const DocumentInfo info = document.info();
    const ExportSettings& s = settings();
    PdfDocumentProperties properties;
    properties.title = info.title;
    properties.author = orDefault(s.textValue(QStringLiteral("Author")), info.author);
    properties.subject = orDefault(s.textValue(QStringLiteral("Subject")), info.subject);
    properties.creator = orDefault(s.textValue(QStringLiteral("Creator")),
                                   orDefault(info.creator, defaultCreator()));
    for (const char* name : {"HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow",
                             "CenterWindow"}) {
        if (s.boolValue(QString::fromLatin1(name)))
            properties.viewerPreferences << QString::fromLatin1(name);
    }

    AtomicFile out(fileName);
    PdfTailRecorder recorder(out.device());
    recorder.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&recorder);
        writer.setResolution(kPdfResolution);
        writer.setTitle(info.title);
        writer.setCreator(properties.creator);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(pageSizeOf(document.pageSize(pages.front())));
        QPainter painter;
        if (!painter.begin(&writer))
            throwCannotCreate(fileName, recorder.errorString());
        const bool background = s.boolValue(QStringLiteral("Background"));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QSizeF size = document.pageSize(pages[i]);
            if (i > 0) {
                writer.setPageSize(pageSizeOf(size));
                writer.newPage();
            }
            const QRectF target(0, 0, size.width() * kPdfResolution / report::kScreenDpi,
                                size.height() * kPdfResolution / report::kScreenDpi);
            if (background)
                painter.fillRect(target, Qt::white);
            document.render(pages[i], painter, target);
            if (recorder.failed())
                throwCannotCreate(fileName, recorder.errorString());
            pageWritten();
        }
        painter.end();
    }
    if (recorder.failed())
        throwCannotCreate(fileName, recorder.errorString());
    appendInfoUpdate(recorder, properties);
    if (recorder.failed())
        throwCannotCreate(fileName, recorder.errorString());
    out.commit();
}

} // namespace qir::exports
