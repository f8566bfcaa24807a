#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "ReaderTools.h"
#include "core/Clock.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PdfExportFilter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

class PdfExportTest : public ExportTestDir {};

TEST_F(PdfExportTest, PagesTextAndPropertiesReadBack) {
    const auto entries = sampleEntries(40);
    const MemoryExportDocument doc = logReportDocument(entries);
    ASSERT_GE(doc.pageCount(), 3);
    PdfExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.pdf")));

    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Pages"), QString::number(doc.pageCount()));
    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Author"), "Auditel");
    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Title"), "Visualizador de LOG");
    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Subject"), "Log");
    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Creator"), "AuditelQir Quintara");
    // A4 portrait in points.
    EXPECT_TRUE(pdfInfoValue(path("log.pdf"), "Page size").startsWith("595"))
        << pdfInfoValue(path("log.pdf"), "Page size").toStdString();

    const QString first = pdfText(path("log.pdf"), 1, 1);
    EXPECT_TRUE(first.contains("Quintara Rizizizad Divud Software"));
    EXPECT_TRUE(first.contains(QStringLiteral("Usuário")));
    EXPECT_TRUE(first.contains(QStringLiteral("Ação: ALTEROU")));
    EXPECT_TRUE(first.contains(QStringLiteral("Registro 1: ação de manutenção concluída")));
    EXPECT_TRUE(first.contains(QStringLiteral("Página: 1 de %1").arg(doc.pageCount())));
    const QString last = pdfText(path("log.pdf"), doc.pageCount(), doc.pageCount());
    EXPECT_TRUE(last.contains(QStringLiteral("Registro 40:")));
    EXPECT_TRUE(last.contains(QStringLiteral("Página: %1 de %1").arg(doc.pageCount())));

    // Fonts are embedded.
    // Fonts are embedded: pdffonts' "emb" column reads yes on every font line.
    const ToolResult fonts = runTool("pdffonts", {path("log.pdf")});
    const QStringList fontLines = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontLines.isEmpty()) << fonts.out.toStdString();
    const QRegularExpression embedded(R"(\s(yes)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    for (const QString& line : fontLines)
        EXPECT_TRUE(embedded.match(line).hasMatch()) << line.toStdString();
}

// The catalog's /ViewerPreferences as qpdf reads the file (its JSON form:
// an indirect object is followed to its value).
QJsonObject viewerPreferences(const QString& pdf) {
    const ToolResult qpdf = runTool("qpdf", {"--json=2", "--json-key=qpdf", pdf});
    EXPECT_EQ(qpdf.exitCode, 0) << qpdf.err.toStdString();
    const QJsonObject objects =
        QJsonDocument::fromJson(qpdf.out.toUtf8())["qpdf"].toArray().at(1).toObject();
    const auto resolved = [&](const QJsonValue& v) {
        return v.isString() ? objects.value("obj:" + v.toString())["value"] : v;
    };
    const QJsonObject catalog = resolved(objects["trailer"]["value"]["/Root"]).toObject();
    EXPECT_EQ(catalog.value("/Type"), QJsonValue("/Catalog"));
    return resolved(catalog.value("/ViewerPreferences")).toObject();
}

TEST_F(PdfExportTest, PageRangeAndViewerPreferences) {
    const MemoryExportDocument doc = logReportDocument(sampleEntries(60));
    ASSERT_GE(doc.pageCount(), 5);
    PdfExportFilter filter;
    filter.setPageRange(PageRange::parse("1,3-4"));
    filter.settings().set("FitWindow", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("range.pdf")));
    EXPECT_EQ(pdfInfoValue(path("range.pdf"), "Pages"), "3");
    const QString text = pdfText(path("range.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 1 de")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página: 2 de")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 4 de")));
    // A reader finds the preference in the document's catalog, with the
    // one that was not set at its default (absent or false).
    const QJsonObject preferences = viewerPreferences(path("range.pdf"));
    EXPECT_EQ(preferences.value("/FitWindow"), QJsonValue(true));
    EXPECT_NE(preferences.value("/CenterWindow"), QJsonValue(true));

    filter.settings().set("FitWindow", false);
    filter.settings().set("CenterWindow", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("centered.pdf")));
    const QJsonObject centered = viewerPreferences(path("centered.pdf"));
    EXPECT_EQ(centered.value("/CenterWindow"), QJsonValue(true));
    EXPECT_NE(centered.value("/FitWindow"), QJsonValue(true));
    // Print scaling off is said in the catalog; on, the reader's own choice
    // stands.
    EXPECT_EQ(centered.value("/PrintScaling"), QJsonValue("/None"));
    filter.settings().set("PrintScaling", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("scaled.pdf")));
    EXPECT_FALSE(viewerPreferences(path("scaled.pdf")).contains("/PrintScaling"));
}

// The trailer names the document: the MD5 of the bytes before it, so the same
// document at the same moment gives the same file and another gives another.
TEST_F(PdfExportTest, TheTrailerCarriesTheDocumentsId) {
    const qir::FixedClock moment(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    const qir::ClockScope scope(moment);
    PdfExportFilter filter;
    const auto idOf = [&](const MemoryExportDocument& doc, const QString& name) {
        EXPECT_TRUE(filter.exportDocument(doc, path(name)));
        const ToolResult check = runTool("qpdf", {"--check", path(name)});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QRegularExpression id(R"(/ID \[<([0-9a-f]{32})> <\1>\] >>\nstartxref)");
        const auto m = id.match(QString::fromLatin1(bytes));
        EXPECT_TRUE(m.hasMatch());
        const qsizetype trailer = bytes.lastIndexOf("trailer\n");
        EXPECT_EQ(m.captured(1).toLatin1(),
                  QCryptographicHash::hash(bytes.left(trailer), QCryptographicHash::Md5).toHex());
        return m.captured(1);
    };
    const QString first = idOf(logReportDocument(sampleEntries(12)), "a.pdf");
    EXPECT_EQ(idOf(logReportDocument(sampleEntries(12)), "b.pdf"), first);
    EXPECT_NE(idOf(logReportDocument(sampleEntries(13)), "c.pdf"), first);
}

// `Outline` writes the document's outline entries that fall on exported
// pages, pointing there; a document without entries, as the log report, and
// the setting off write none.
TEST_F(PdfExportTest, OutlineHoldsTheEntriesOfTheExportedPages) {
    MemoryExportDocument doc = logReportDocument(sampleEntries(60));
    ASSERT_GE(doc.pageCount(), 4);
    doc.setOutline({{QStringLiteral("Início"), 0, 40},
                    {QStringLiteral("Segunda página"), 1, 300},
                    {QStringLiteral("Quarta página"), 3, 0}});
    PdfExportFilter filter;
    filter.settings().set("Outline", true);
    filter.setPageRange(PageRange::parse("1,3-4"));
    ASSERT_TRUE(filter.exportDocument(doc, path("outline.pdf")));
    const ToolResult json = runTool("qpdf", {"--json", "--json-key=outlines", path("outline.pdf")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray outlines =
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("outlines").toArray();
    ASSERT_EQ(outlines.size(), 2) << json.out.toStdString();
    EXPECT_EQ(outlines[0].toObject().value("title").toString(), QStringLiteral("Início"));
    EXPECT_EQ(outlines[0].toObject().value("destpageposfrom1").toInt(), 1);
    EXPECT_EQ(outlines[1].toObject().value("title").toString(), QStringLiteral("Quarta página"));
    EXPECT_EQ(outlines[1].toObject().value("destpageposfrom1").toInt(), 3);

    const auto hasOutlines = [&](const QString& name) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().contains("/Outlines");
    };
    EXPECT_TRUE(hasOutlines("outline.pdf"));
    filter.setPageRange(PageRange());
    ASSERT_TRUE(filter.exportDocument(logReportDocument(sampleEntries(20)), path("none.pdf")));
    EXPECT_FALSE(hasOutlines("none.pdf"));
    filter.settings().set("Outline", false);
    ASSERT_TRUE(filter.exportDocument(doc, path("off.pdf")));
    EXPECT_FALSE(hasOutlines("off.pdf"));
}

// With a password the file is encrypted and a reader grants what
// `ProtectionFlags` names, no more; the user's password opens it.
TEST_F(PdfExportTest, PasswordsProtectTheFileWithTheFlagsGiven) {
    const MemoryExportDocument doc = logReportDocument(sampleEntries(12));
    PdfExportFilter filter;
    filter.settings().set("UserPassword", QStringLiteral("leitor"));
    filter.settings().set("OwnerPassword", QStringLiteral("dono"));
    filter.settings().setFromText("ProtectionFlags", "ePrint");
    ASSERT_TRUE(filter.exportDocument(doc, path("locked.pdf")));

    EXPECT_NE(runTool("qpdf", {"--check", path("locked.pdf")}).exitCode, 0);
    EXPECT_NE(runTool("pdftotext", {path("locked.pdf"), "-"}).exitCode, 0);
    const ToolResult shown =
        runTool("qpdf", {"--password=leitor", "--show-encryption", path("locked.pdf")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.contains("R = 6")) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("print high resolution: allowed"));
    EXPECT_TRUE(shown.out.contains("extract for any purpose: not allowed"));
    EXPECT_TRUE(shown.out.contains("modify other: not allowed"));
    EXPECT_TRUE(shown.out.contains("modify annotations: not allowed"));
    const ToolResult check = runTool("qpdf", {"--password=dono", "--check", path("locked.pdf")});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const ToolResult text = runTool("pdftotext", {"-upw", "leitor", path("locked.pdf"), "-"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("Registro 1: ação de manutenção concluída")));

    // An owner's password alone: anyone opens it, with the same limits.
    filter.settings().set("UserPassword", QString());
    filter.settings().setFromText("ProtectionFlags", "eCopy");
    ASSERT_TRUE(filter.exportDocument(doc, path("limited.pdf")));
    const ToolResult limited = runTool("qpdf", {"--show-encryption", path("limited.pdf")});
    ASSERT_EQ(limited.exitCode, 0) << limited.err.toStdString();
    EXPECT_TRUE(limited.out.contains("print high resolution: not allowed"))
        << limited.out.toStdString();
    EXPECT_TRUE(limited.out.contains("extract for any purpose: allowed"));
}

TEST_F(PdfExportTest, AStrictReaderAcceptsTheFileAndTheFontsAreSubsets) {
    const MemoryExportDocument doc = logReportDocument(sampleEntries(40));
    PdfExportFilter filter;
    filter.settings().set("Background", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("log.pdf")));

    const ToolResult check = runTool("qpdf", {"--check", path("log.pdf")});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors"))
        << check.out.toStdString();

    // Name, type, encoding, then emb sub uni: every font embedded as a
    // subset ("ABCDEF+" before its name) with a Unicode map.
    const ToolResult fonts = runTool("pdffonts", {path("log.pdf")});
    const QStringList fontLines = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(fontLines.size(), 2) << fonts.out.toStdString();
    const QRegularExpression subset(R"(^[A-Z]{6}\+\S+\s.*\syes\s+yes\s+yes\s+\d+\s+\d+\s*$)");
    for (const QString& line : fontLines)
        EXPECT_TRUE(subset.match(line).hasMatch()) << line.toStdString();
    // Three whole faces of the report's font alone weigh over a megabyte.
    EXPECT_LT(QFileInfo(path("log.pdf")).size(), 300 * 1024);
}

// Where a reader puts the words of a line: pdftotext's word boxes, in points.
struct WordBox {
    QString word;
    double xMin = 0;
    double xMax = 0;
    double yMax = 0;
};

std::vector<WordBox> wordBoxes(const QString& pdf) {
    const ToolResult r = runTool("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression word(
        R"rx(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)rx");
    std::vector<WordBox> boxes;
    for (auto it = word.globalMatch(r.out); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble()});
    }
    return boxes;
}

// Glyphs stand at the advances the text was laid out with: a right-aligned
// line ends at the text area's right edge, a justified line fills the area
// from edge to edge, every glyph's offset carried through the whole line.
TEST_F(PdfExportTest, AlignedLinesReachTheEdgesOfTheTextArea) {
    const QString words =
        QStringLiteral("Alteração concluída no cadastro de contribuintes pelo usuário responsável "
                       "após conferência dos lançamentos do exercício anterior");
    ExportPage page;
    // 100 px from the left, 300 px wide, 2 px gaps: text from 76.5 pt to 298.5 pt.
    for (const auto& [align, top] : {std::pair(HorizontalAlignment::Right, 100.0),
                                     std::pair(HorizontalAlignment::Block, 300.0)}) {
        ExportObject memo;
        memo.rect = QRectF(100, top, 300, 150);
        memo.text = words;
        memo.font.family = QStringLiteral("Arial");
        memo.font.pointSize = 9;
        memo.hAlign = align;
        page.objects.push_back(memo);
    }
    MemoryExportDocument doc;
    doc.addPage(page);
    PdfExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("aligned.pdf")));

    const std::vector<WordBox> boxes = wordBoxes(path("aligned.pdf"));
    ASSERT_FALSE(boxes.empty());
    // Lines by baseline; the right-aligned memo lies above 225 pt (300 px).
    std::map<std::pair<bool, long>, std::vector<WordBox>> lines;
    for (const WordBox& box : boxes)
        lines[{box.yMax > 225, std::lround(box.yMax * 10)}].push_back(box);
    int rightLines = 0;
    int justifiedLines = 0;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const auto& [key, line] = *it;
        const bool justified = key.first;
        const auto next = std::next(it);
        const bool lastOfMemo = next == lines.end() || next->first.first != justified;
        if (!justified) {
            ++rightLines;
            EXPECT_NEAR(line.back().xMax, 298.5, 0.05) << line.back().word.toStdString();
        } else if (!lastOfMemo) {
            ++justifiedLines;
            EXPECT_NEAR(line.front().xMin, 76.5, 0.05) << line.front().word.toStdString();
            EXPECT_NEAR(line.back().xMax, 298.5, 0.05) << line.back().word.toStdString();
        } else {
            EXPECT_NEAR(line.front().xMin, 76.5, 0.05);
            EXPECT_LT(line.back().xMax, 298.5);
        }
    }
    EXPECT_GE(rightLines, 3);
    EXPECT_GE(justifiedLines, 2);
}

// How far two renderings of a page part: the share of pixels, both seen at a
// quarter of their size in grey (anti-aliasing and the readers' glyph
// shapes average out), that differ by more than a quarter of the scale.
double partedShare(const QImage& a, const QImage& b) {
    const QSize common = a.size().boundedTo(b.size());
    const auto grey = [&](const QImage& image) {
        return image.copy(QRect(QPoint(0, 0), common))
            .scaled(common / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage ga = grey(a);
    const QImage gb = grey(b);
    qint64 parted = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* la = ga.constScanLine(y);
        const uchar* lb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            parted += std::abs(int(la[x]) - int(lb[x])) > 64;
    }
    return double(parted) / double(ga.width() * ga.height());
}

// A page of the PDF export, drawn by poppler, is the page of the BMP export
// of the same report within anti-aliasing: the same texts and lines at the
// same places. Another page, or this one moved, is not.
TEST_F(PdfExportTest, PagesDrawnByAReaderMatchThePictureExport) {
    const MemoryExportDocument doc = logReportDocument(sampleEntries(30));
    ASSERT_GE(doc.pageCount(), 2);
    PdfExportFilter pdf;
    ASSERT_TRUE(pdf.exportDocument(doc, path("log.pdf")));
    BmpExportFilter bmp;
    ASSERT_TRUE(bmp.exportDocument(doc, path("log.bmp")));
    const ToolResult drawn =
        runTool("pdftoppm", {"-r", "96", "-f", "1", "-l", "2", "-png", path("log.pdf"), path("p")});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    const QStringList pngs = QDir(folder()).entryList({"p-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page + 1);
        const QImage read(path(pngs[page]));
        const QImage picture(path(QStringLiteral("log_%1.bmp").arg(page + 1)));
        ASSERT_FALSE(read.isNull());
        ASSERT_FALSE(picture.isNull());
        EXPECT_LE(std::abs(read.width() - picture.width()), 1);
        EXPECT_LE(std::abs(read.height() - picture.height()), 1);
        EXPECT_LT(partedShare(read, picture), 0.0002);
        // Another page of the same layout, and this one two pixels aside,
        // part by far more.
        const QImage otherPage(path(QStringLiteral("log_%1.bmp").arg(2 - page)));
        EXPECT_GT(partedShare(read, otherPage), 0.0004);
        EXPECT_GT(partedShare(read, picture.copy(picture.rect().translated(2, 0))), 0.003);
    }
}

} // namespace
