// A real prepared log report, run by the engine over rows in memory, exported
// through the adapter: the pages, their texts with the page counter filled,
// and the report author.
#include "ExportTestDir.h"
#include "ReaderTools.h"
#include "report/LogReportFixture.h"
#include "report/export/CsvExportFilter.h"
#include "report/export/PdfExportFilter.h"
#include "report/export/PreparedReportDocument.h"
#include "report/export/TextExportFilter.h"
#include "report/export/XmlSpreadsheetExportFilter.h"

#include <gtest/gtest.h>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

class PreparedReportExportTest : public ExportTestDir {
protected:
    // Forty one-line entries are used. Row 3 gets an accented user name and a two-line log in raw
    // bytes. The author is set before the engine runs, so the prepared report carries it.
    void SetUp() override {
        ExportTestDir::SetUp();
        auto rows = qir::test::oneLineEntries(40);
        rows[3].usuario = QStringLiteral("Usuário Padrão");
        // The CRLF splits the log into two lines. Only the plain ASCII second line can be expected
        // to survive the text export intact.
        rows[3].log = QByteArray("a\xe7\xe3o registrada\r\nsegunda linha"); // Windows-1252 bytes
        run = std::make_unique<qir::test::LogReportRun>(rows);
        run->report.reportOptions.author = QStringLiteral("Auditel");
        ASSERT_TRUE(run->run()) << run->report.errors().join('\n').toStdString();
        ASSERT_EQ(run->pageCount(), 3); // 15 one-line entries a page
    }
    std::unique_ptr<qir::test::LogReportRun> run;
};

TEST_F(PreparedReportExportTest, ObjectsSitOnThePaperWithTheCounterFilled) {
    const PreparedReportDocument doc(run->report);
    ASSERT_EQ(doc.pageCount(), 3);
    // Page sizes are in screen pixels: the 210 mm paper width times kScreenPixelsPerMm.
    EXPECT_NEAR(doc.pageSize(0).width(), 210 * qir::report::kScreenPixelsPerMm, 1e-6);
    const ExportPage first = doc.page(0);
    // find dereferences the result of find_if directly, so every name passed to it must exist on
    // page one.
    auto find = [&](const QString& name) {
        return *std::find_if(first.objects.begin(), first.objects.end(),
                             [&](const ExportObject& o) { return o.name == name; });
    };
    // The counter reads "1 de 3", which shows the total page count was filled in after the whole
    // report was prepared.
    const ExportObject counter = find("SysMemo1");
    EXPECT_EQ(counter.text, QStringLiteral("Página: 1 de 3"));
    EXPECT_EQ(counter.band, BandKind::PageFooter);
    EXPECT_EQ(counter.hAlign, HorizontalAlignment::Right);
    EXPECT_EQ(counter.font.pointSize, 8);
    const ExportObject company = find("Memo1");
    EXPECT_EQ(company.font.pointSize, 12);
    EXPECT_TRUE(company.font.bold);
    // Memo1 is 7.55906 px into the data area, whose corner is the page's
    // left and top margins.
    const auto prepared = run->report.previewPages().page(0);
    // Object rectangles are in page coordinates: the margin, converted from millimetres to pixels,
    // plus the object's offset inside the data area.
    EXPECT_NEAR(company.rect.left(),
                prepared->leftMargin * qir::report::kScreenPixelsPerMm + 7.55906, 1e-6);
    EXPECT_NEAR(company.rect.top(), prepared->topMargin * qir::report::kScreenPixelsPerMm + 7.55906,
                1e-6);
    EXPECT_EQ(find("DBLogLOG").band, BandKind::Data);
    EXPECT_EQ(find("Line3").kind, ObjectKind::Line);
    EXPECT_EQ(doc.info().author, "Auditel");
}

TEST_F(PreparedReportExportTest, PdfTextAndPlainTextOfARealReport) {
    const PreparedReportDocument doc(run->report);
    PdfExportFilter pdf;
    ASSERT_TRUE(pdf.exportDocument(doc, path("log.pdf")));
    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Pages"), "3");
    EXPECT_EQ(pdfInfoValue(path("log.pdf"), "Author"), "Auditel");
    // pdfText with 1, 1 extracts only the first page. There the accented words must come through
    // intact, unlike in the plain-text export below.
    const QString first = pdfText(path("log.pdf"), 1, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Página: 1 de 3")));
    EXPECT_TRUE(first.contains(QStringLiteral("ação registrada")));
    EXPECT_TRUE(first.contains(QStringLiteral("Usuário Padrão")));
    EXPECT_TRUE(first.contains("09.12.2016"));
    EXPECT_TRUE(pdfText(path("log.pdf"), 3, 3).contains(QStringLiteral("Página: 3 de 3")));

    TextExportFilter txt;
    ASSERT_TRUE(txt.exportDocument(doc, path("log.txt")));
    const QString text = readUtf8(path("log.txt")); // Windows-1252: accents read as replacement
    EXPECT_TRUE(text.contains("segunda linha"));
    EXPECT_EQ(text.count("Quintara Rizizizad Divud Software"), 6) << "header and footer, 3 pages";

    XmlSpreadsheetExportFilter xml;
    ASSERT_TRUE(xml.exportDocument(doc, path("log.xml")));
    EXPECT_TRUE(readUtf8(path("log.xml")).contains("<Author>Auditel</Author>"));
}

// All three forms of a page are compared object by object at the same index, so they must list the
// same objects in the same order. The line-free page must equal the full one in everything except
// lines. The geometry page is checked only for kind, band, rectangle and whether it is a
// horizontal line.
TEST_F(PreparedReportExportTest, PagesWithoutLinesDifferOnlyInTheLinesAndGeometryKeepsThePlaces) {
    const PreparedReportDocument doc(run->report);
    int broken = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const ExportPage full = doc.page(i);
        const ExportPage bare = doc.pageWithoutLines(i);
        const ExportPage geometry = doc.pageGeometry(i);
        EXPECT_EQ(bare.size, full.size);
        EXPECT_EQ(geometry.size, full.size);
        ASSERT_EQ(bare.objects.size(), full.objects.size());
        ASSERT_EQ(geometry.objects.size(), full.objects.size());
        for (std::size_t k = 0; k < full.objects.size(); ++k) {
            const ExportObject& a = full.objects[k];
            const ExportObject& b = bare.objects[k];
            SCOPED_TRACE(a.name.toStdString());
            const ExportObject& g = geometry.objects[k];
            for (const ExportObject* placed : {&g, &b}) {
                EXPECT_EQ(placed->kind, a.kind);
                EXPECT_EQ(placed->band, a.band);
                EXPECT_EQ(placed->rect, a.rect);
            }
            EXPECT_EQ(g.isHorizontalLine(), a.isHorizontalLine());
            // This counts full-page objects that carry lines. Over three pages the count must
            // exceed 100, so finding no lines on the bare pages really shows something was
            // removed.
            broken += a.lines.empty() ? 0 : 1;
            EXPECT_TRUE(b.lines.empty());
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.text, a.text);
            EXPECT_EQ(b.font, a.font);
            EXPECT_EQ(b.hAlign, a.hAlign);
            EXPECT_EQ(b.vAlign, a.vAlign);
            EXPECT_EQ(b.wordWrap, a.wordWrap);
            EXPECT_EQ(b.frame, a.frame);
            EXPECT_EQ(b.fill, a.fill);
            EXPECT_EQ(b.gapX, a.gapX);
            EXPECT_EQ(b.gapY, a.gapY);
        }
    }
    EXPECT_GT(broken, 100) << "the full pages do carry the engine's lines";
}

} // namespace
