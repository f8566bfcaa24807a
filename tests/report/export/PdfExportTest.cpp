#include "LogReportSample.h"
#include "ReaderTools.h"
#include "ExportTestDir.h"

#include "report/export/PdfExportFilter.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    // The preference is in the catalog that readers use.
    const ToolResult qpdf = runTool("pdfinfo", {"-meta", path("range.pdf")});
    EXPECT_EQ(qpdf.exitCode, 0);
    QFile f(path("range.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("/ViewerPreferences << /FitWindow true >>"));
}

} // namespace
