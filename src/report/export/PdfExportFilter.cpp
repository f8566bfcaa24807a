/*
 * Writes a report as a PDF. writePdf reserves the numbers of the catalog, page tree, shared
 * resources and info first, so each page object can refer to them while pages are drawn and
 * written one at a time. After the last page it writes the used fonts and images, the resource
 * dictionary, the page tree, an optional outline, the catalog and the info. write wraps this in an
 * AtomicFile. When a password protects the document, write builds the whole file in memory first
 * and writes its encrypted form.
 */
#include "report/export/PdfExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "formats/PdfFileWriter.h"
#include "formats/PdfFonts.h"
#include "formats/PdfImages.h"
#include "formats/PdfProtection.h"
#include "formats/PdfStreamCompression.h"
#include "report/export/PdfPageContent.h"
#include "report/template/ReportUnits.h"

#include <QBuffer>
#include <QPageSize>

namespace qir::exports {
namespace {

QString orDefault(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

// D:YYYYMMDDHHmmSS+HH'mm'
QByteArray pdfDate(const QDateTime& moment) {
    // The offset is in minutes from UTC: UTC+05:30 gives 330, written as +05'30', and UTC-03:00
    // gives -180, written as -03'00'.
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
    // Page pixels divided by pixels per millimetre give millimetres; the fuzzy match snaps a size
    // close to a standard paper to that paper's exact point size.
    const QPageSize paper(QSizeF(pageSize.width() / report::kScreenPixelsPerMm,
                                 pageSize.height() / report::kScreenPixelsPerMm),
                          QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return paper.size(QPageSize::Point);
}

QByteArray mediaBox(const QSizeF& points) {
    // The media box starts at the origin, e.g. "[0 0 595 842]" for A4.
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
    // Only what a PDF of these reports can carry: they have no pictures to
    // print finer or compress harder, no markup in their texts and no check
    // boxes, so no settings for those.
    s.declare(QStringLiteral("Outline"), false);
    s.declare(QStringLiteral("Background"), false);
    // What a reader may do without the owner's password; apply only when
    // there is a password, as a document without one is not protected.
    s.declare(QStringLiteral("ProtectionFlags"),
              QStringList{QStringLiteral("ePrint"), QStringLiteral("eModify"),
                          QStringLiteral("eCopy"), QStringLiteral("eAnnot")});
    s.declare(QStringLiteral("OwnerPassword"), QString());
    s.declare(QStringLiteral("UserPassword"), QString());
    // Each viewer preference and PrintScaling starts off. catalogDictionary turns each of the
    // first five that is on into a ViewerPreferences entry.
    for (const char* name : {"HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow",
                             "CenterWindow", "PrintScaling"})
        s.declare(QString::fromLatin1(name), false);
    // Empty: taken from the report (author, subject) or the program (creator).
    s.declare(QStringLiteral("Author"), QString());
    s.declare(QStringLiteral("Subject"), QString());
    s.declare(QStringLiteral("Creator"), QString());
}

PdfProtection PdfExportFilter::protection() const {
    const ExportSettings& s = settings();
    // Each of the four permissions is granted only when its name is in the list; other names have
    // no effect.
    const QStringList flags = s.listValue(QStringLiteral("ProtectionFlags"));
    PdfProtection p;
    p.ownerPassword = s.textValue(QStringLiteral("OwnerPassword"));
    p.userPassword = s.textValue(QStringLiteral("UserPassword"));
    p.print = flags.contains(QStringLiteral("ePrint"));
    p.modify = flags.contains(QStringLiteral("eModify"));
    p.copy = flags.contains(QStringLiteral("eCopy"));
    p.annotate = flags.contains(QStringLiteral("eAnnot"));
    return p;
}

void PdfExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                            const QString& fileName) {
    // The file is committed only after all writing has returned; an exception on the way leaves
    // commit unreached.
    AtomicFile out(fileName);
    const PdfProtection protection = this->protection();
    // Without protection, the PDF goes straight into the file's device.
    if (!protection.protects()) {
        writePdf(document, pages, out.device(), fileName);
    } else {
        // Written whole first: the library encrypts a finished file.
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        writePdf(document, pages, buffer, fileName);
        // protectedPdf receives the finished plain bytes, and writeWhole puts its result into the
        // output.
        writeWhole(out.device(), protectedPdf(plain, protection, fileName), fileName);
    }
    out.commit();
}

void PdfExportFilter::writePdf(const ExportDocument& document, const std::vector<int>& pages,
                               QIODevice& device, const QString& fileName) {
    PdfFileWriter pdf(device, fileName);
    // Reserving these four numbers up front lets every page refer to the page tree and the shared
    // resources, which are written only after the last page.
    const int catalog = pdf.reserve();
    const int pageTree = pdf.reserve();
    const int resources = pdf.reserve();
    const int info = pdf.reserve();
    PdfFonts fonts(pdf);
    PdfImages images(pdf);
    // Page objects are written as the pages are drawn; the tree that lists
    // them and the fonts they use follow the last one.
    std::vector<int> pageObjects;
    pageObjects.reserve(pages.size());
    std::vector<double> paperHeights; // by page object, in points
    const bool background = settings().boolValue(QStringLiteral("Background"));
    // Every page shares one parent and one resource dictionary, so this text is built once and
    // repeated in each page object.
    const QByteArray commonEntries = " /Parent " + QByteArray::number(pageTree) +
                                     " 0 R /Resources " + QByteArray::number(resources) + " 0 R";
    for (const int index : pages) {
        const QSizeF size = document.pageSize(index);
        const QSizeF paper = paperPoints(size);
        // The content gets the paper height in points, as PDF's y axis starts at the bottom of the
        // page.
        PdfPageContent content(fonts, images, paper.height());
        // The white fill covers the page in its own pixels and comes before the document's
        // objects, so it lies underneath them.
        if (background)
            content.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        document.renderTo(index, content);
        // A page's two numbers are reserved only after its content is drawn. The content stream is
        // deflated, and its filter entry tells the reader to inflate it.
        const int contentObject = pdf.reserve();
        const int pageObject = pdf.reserve();
        pdf.writeStream(contentObject, "/Filter /FlateDecode", deflated(content.bytes()));
        pdf.writeObject(pageObject, "<< /Type /Page" + commonEntries + " /MediaBox " +
                                        mediaBox(paper) + " /Contents " +
                                        QByteArray::number(contentObject) + " 0 R >>");
        pageObjects.push_back(pageObject);
        paperHeights.push_back(paper.height());
        // pageWritten is called once per exported page, after that page's objects are out.
        pageWritten();
    }

    // Fonts are written after the pages, once the pages have drawn with them.
    fonts.writeAll();
    QByteArray resourceEntries = "<< /Font " + fonts.fontResources();
    // The XObject entry appears only when the images object reports some resources.
    if (const QByteArray xObjects = images.xObjectResources(); !xObjects.isEmpty())
        resourceEntries += " /XObject " + xObjects;
    pdf.writeObject(resources, resourceEntries + " >>");
    QByteArray kids;
    for (const int page : pageObjects)
        kids += QByteArray::number(page) + " 0 R ";
    pdf.writeObject(pageTree, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
                                  QByteArray::number(pageObjects.size()) + " >>");
    // The outline is written only when the setting is on. Otherwise 0 stands for none, and
    // catalogDictionary then leaves out the outline entries.
    const int outlines = settings().boolValue(QStringLiteral("Outline"))
                             ? writeOutline(pdf, document, pages, pageObjects, paperHeights)
                             : 0;
    pdf.writeObject(catalog, catalogDictionary(pageTree, outlines));
    pdf.writeObject(info, infoDictionary(document.info()));
    pdf.finish(catalog, info);
}

int PdfExportFilter::writeOutline(PdfFileWriter& pdf, const ExportDocument& document,
                                  const std::vector<int>& pages,
                                  const std::vector<int>& pageObjects,
                                  const std::vector<double>& paperHeights) const {
    struct Item {
        QString text;
        std::size_t page; // among the exported pages
        double top;       // points from the page's top
    };
    std::vector<Item> items;
    for (const OutlineEntry& entry : document.outline()) {
        // Entries on pages left out of the export are skipped. The position within pages also
        // indexes pageObjects and paperHeights, since both were filled in the same order.
        const auto at = std::find(pages.begin(), pages.end(), entry.page);
        if (at != pages.end())
            items.push_back({entry.text, std::size_t(at - pages.begin()),
                             entry.top / report::kScreenPixelsPerMm * 72.0 / 25.4});
    }
    if (items.empty())
        return 0;
    // The root and every item get their numbers before any is written, so each item can name its
    // parent and neighbours.
    const int root = pdf.reserve();
    std::vector<int> numbers;
    for (std::size_t i = 0; i < items.size(); ++i)
        numbers.push_back(pdf.reserve());
    const auto ref = [](int number) { return QByteArray::number(number) + " 0 R"; };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        QByteArray body = "<< /Title " + pdfTextString(item.text) + " /Parent " + ref(root);
        if (i > 0)
            body += " /Prev " + ref(numbers[i - 1]);
        if (i + 1 < items.size())
            body += " /Next " + ref(numbers[i + 1]);
        body += " /Dest [" + ref(pageObjects[item.page]) + " /XYZ 0 ";
        // The destination's y counts from the bottom: on an 842-point page, an entry 72 points
        // from the top scrolls to 770.
        appendNumber(body, paperHeights[item.page] - item.top);
        body += " 0] >>";
        pdf.writeObject(numbers[i], body);
    }
    // Count equals the number of items, all on one level under the root.
    pdf.writeObject(root, "<< /Type /Outlines /First " + ref(numbers.front()) + " /Last " +
                              ref(numbers.back()) + " /Count " +
                              QByteArray::number(numbers.size()) + " >>");
    return root;
}

QByteArray PdfExportFilter::catalogDictionary(int pageTree, int outlines) const {
    QByteArray catalog = "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R";
    // With an outline, PageMode /UseOutlines makes the reader open with the outline shown.
    if (outlines > 0)
        catalog += " /Outlines " + QByteArray::number(outlines) + " 0 R /PageMode /UseOutlines";
    QByteArray preferences;
    for (const char* name :
         {"HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow", "CenterWindow"}) {
        if (settings().boolValue(QString::fromLatin1(name)))
            preferences += " /" + QByteArray(name) + " true";
    }
    // Without print scaling the reader's print dialog starts at the actual
    // size, so the printed report has the measures of its page.
    if (!settings().boolValue(QStringLiteral("PrintScaling")))
        preferences += " /PrintScaling /None";
    // The ViewerPreferences dictionary is always written, and it is empty when no preference is on
    // and print scaling is allowed.
    catalog += " /ViewerPreferences <<" + preferences + " >>";
    return catalog + " >>";
}

QByteArray PdfExportFilter::infoDictionary(const DocumentInfo& info) const {
    const ExportSettings& s = settings();
    // A non-empty setting wins over the report's value. The creator falls back further to
    // defaultCreator when the report has none.
    const QString author = orDefault(s.textValue(QStringLiteral("Author")), info.author);
    const QString subject = orDefault(s.textValue(QStringLiteral("Subject")), info.subject);
    const QString creator = orDefault(s.textValue(QStringLiteral("Creator")),
                                      orDefault(info.creator, defaultCreator()));
    QByteArray dictionary = "<< /Title " + pdfTextString(info.title);
    if (!author.isEmpty())
        dictionary += " /Author " + pdfTextString(author);
    if (!subject.isEmpty())
        dictionary += " /Subject " + pdfTextString(subject);
    // Producer is always defaultCreator whatever the settings say, and the creation date comes
    // from clock() when the info is built.
    return dictionary + " /Creator " + pdfTextString(creator) + " /Producer " +
           pdfTextString(defaultCreator()) + " /CreationDate (" + pdfDate(clock().now()) + ") >>";
}

} // namespace qir::exports
