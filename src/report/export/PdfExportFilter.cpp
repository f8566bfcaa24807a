#include "report/export/PdfExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "formats/PdfFileWriter.h"
#include "formats/PdfFonts.h"
#include "formats/PdfStreamCompression.h"
#include "report/export/PdfPageContent.h"
#include "report/template/ReportUnits.h"

#include <QPageSize>

namespace qir::exports {
namespace {

QString orDefault(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

// D:YYYYMMDDHHmmSS+HH'mm'
QByteArray pdfDate(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return QStringLiteral("D:%1%2%3'%4'")
        .arg(moment.toString(QStringLiteral("yyyyMMddHHmmss")), sign)
        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// The paper in points, a standard size when the page is one within a point
// or so (A4 is 595 × 842, not the 595.28 × 841.89 its millimetres make).
QSizeF paperPoints(const QSizeF& pageSize) {
    const QPageSize paper(QSizeF(pageSize.width() / report::kScreenPixelsPerMm,
                                 pageSize.height() / report::kScreenPixelsPerMm),
                          QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return paper.size(QPageSize::Point);
}

QByteArray mediaBox(const QSizeF& points) {
    QByteArray box = "[0 0 ";
    appendNumber(box, points.width());
    box += ' ';
    appendNumber(box, points.height());
    return box + ']';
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
    AtomicFile out(fileName);
    PdfFileWriter pdf(out.device(), fileName);
    const int catalog = pdf.reserve();
    const int pageTree = pdf.reserve();
    const int resources = pdf.reserve();
    const int info = pdf.reserve();
    PdfFonts fonts(pdf);
    // Page objects are written as the pages are drawn; the tree that lists
    // them and the fonts they use follow the last one.
    std::vector<int> pageObjects;
    pageObjects.reserve(pages.size());
    const bool background = settings().boolValue(QStringLiteral("Background"));
    const QByteArray commonEntries = " /Parent " + QByteArray::number(pageTree) +
                                     " 0 R /Resources " + QByteArray::number(resources) + " 0 R";
    for (const int index : pages) {
        const QSizeF size = document.pageSize(index);
        const QSizeF paper = paperPoints(size);
        PdfPageContent content(fonts, paper.height());
        if (background)
            content.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        document.renderTo(index, content);
        const int contentObject = pdf.reserve();
        const int pageObject = pdf.reserve();
        pdf.writeStream(contentObject, "/Filter /FlateDecode", deflated(content.bytes()));
        pdf.writeObject(pageObject, "<< /Type /Page" + commonEntries + " /MediaBox " +
                                        mediaBox(paper) + " /Contents " +
                                        QByteArray::number(contentObject) + " 0 R >>");
        pageObjects.push_back(pageObject);
        pageWritten();
    }

    fonts.writeAll();
    pdf.writeObject(resources, "<< /Font " + fonts.fontResources() + " >>");
    QByteArray kids;
    for (const int page : pageObjects)
        kids += QByteArray::number(page) + " 0 R ";
    pdf.writeObject(pageTree, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
                                  QByteArray::number(pageObjects.size()) + " >>");
    pdf.writeObject(catalog, catalogDictionary(pageTree));
    pdf.writeObject(info, infoDictionary(document.info()));
    pdf.finish(catalog, info);
    out.commit();
}

QByteArray PdfExportFilter::catalogDictionary(int pageTree) const {
    QByteArray catalog = "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R";
    QByteArray preferences;
    for (const char* name :
         {"HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow", "CenterWindow"}) {
        if (settings().boolValue(QString::fromLatin1(name)))
            preferences += " /" + QByteArray(name) + " true";
    }
    if (!preferences.isEmpty())
        catalog += " /ViewerPreferences <<" + preferences + " >>";
    return catalog + " >>";
}

QByteArray PdfExportFilter::infoDictionary(const DocumentInfo& info) const {
    const ExportSettings& s = settings();
    const QString author = orDefault(s.textValue(QStringLiteral("Author")), info.author);
    const QString subject = orDefault(s.textValue(QStringLiteral("Subject")), info.subject);
    const QString creator = orDefault(s.textValue(QStringLiteral("Creator")),
                                      orDefault(info.creator, defaultCreator()));
    QByteArray dictionary = "<< /Title " + pdfTextString(info.title);
    if (!author.isEmpty())
        dictionary += " /Author " + pdfTextString(author);
    if (!subject.isEmpty())
        dictionary += " /Subject " + pdfTextString(subject);
    return dictionary + " /Creator " + pdfTextString(creator) + " /Producer " +
           pdfTextString(defaultCreator()) + " /CreationDate (" + pdfDate(clock().now()) + ") >>";
}

} // namespace qir::exports
