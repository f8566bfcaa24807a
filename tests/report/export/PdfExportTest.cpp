#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "ReaderTools.h"
#include "report/export/PdfExportFilter.h"

#include <QFileInfo>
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

} // namespace
