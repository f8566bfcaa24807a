// Spreadsheets, HTML and RTF: each file is opened by LibreOffice (headless
// conversion to CSV or text) and must give back every text of the report,
// the fields of one entry on one line; the files' own structure is checked
// where it carries a setting (page breaks, worksheets, properties).
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "ReaderTools.h"
#include "core/Error.h"
#include "report/export/HtmlExportFilter.h"
#include "report/export/RtfExportFilter.h"
#include "report/export/XlsxExportFilter.h"
#include "report/export/XmlSpreadsheetExportFilter.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <numeric>
#include <set>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// Passed as soffice's --convert-to argument for CSV output; expectReportTexts and lineHasInOrder
// read the result as UTF-8 text.
const QString kCsvUtf8 = QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76");
const QString kTextUtf8 = QStringLiteral("txt:Text (encoded):UTF8");

// Some line of `text` holds `parts` in this order.
bool lineHasInOrder(const QString& text, const QStringList& parts) {
    // Each line is searched on its own, so parts split across two lines do not match.
    for (const QString& line : text.split('\n')) {
        qsizetype at = 0;
        bool all = true;
        for (const QString& part : parts) {
            // The search resumes just past the previous match: with parts {"10:00", "ana"} the
            // line "10:00 ana" matches, while "ana 10:00" does not.
            at = line.indexOf(part, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all)
            return true;
    }
    return false;
}

// Counts occurrences that do not overlap, as QString::count does.
int count(const QString& text, const QString& what) {
    return int(text.count(what));
}

// Each test gets its own directory from ExportTestDir, and path() places files and LibreOffice's
// "out" directory inside it.
class TableFormatsTest : public ExportTestDir {
protected:
    // Every entry's six fields on one line, each log paragraph somewhere, and
    // the header and footer texts of every page.
    void expectReportTexts(const QString& text, int pages) {
        // Field order on a line is checked but spacing is not, so any CSV separator or padding
        // between fields passes.
        for (const SampleEntry& e : entries) {
            EXPECT_TRUE(lineHasInOrder(text, {e.date, e.time, e.user, e.action, e.table, e.module}))
                << e.date.toStdString() << " " << e.time.toStdString();
            // Each paragraph of an entry's log only has to appear somewhere, since converters may
            // wrap or place memos on lines of their own.
            for (const QString& paragraph : e.log.split('\n'))
                EXPECT_TRUE(text.contains(paragraph)) << paragraph.toStdString();
        }
        // The title and the filter text "Ação: ALTEROU" belong to the page header, so each must
        // appear exactly once per page.
        EXPECT_EQ(count(text, "Visualizador de LOG"), pages);
        EXPECT_EQ(count(text, QStringLiteral("Ação: ALTEROU")), pages);
        for (int p = 1; p <= pages; ++p)
            EXPECT_TRUE(text.contains(QStringLiteral("Página: %1 de %2").arg(p).arg(pages))) << p;
    }
    // "unzip -p" writes the member to stdout, so a member of the xlsx archive can be read as text
    // without extracting it.
    QString unzipped(const QString& archive, const QString& member) {
        return runTool("unzip", {"-p", archive, member}).out;
    }

    std::vector<SampleEntry> entries = sampleEntries(30);
    // Built from the 30 sample entries, which fill the three pages every page count below expects.
    MemoryExportDocument doc = logReportDocument(entries); // 3 pages
};

TEST_F(TableFormatsTest, ExcelWorkbookOpensWithEveryTextAndAPageBreakPerPage) {
    XlsxExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.xlsx")));
    // Reading the workbook back through LibreOffice shows it opens, and gives plain text to
    // search.
    const QString csv = libreOfficeConvert(path("log.xlsx"), kCsvUtf8, path("out"), ".csv");
    ASSERT_FALSE(csv.isEmpty());
    expectReportTexts(readUtf8(csv), 3);

    const QString sheet = unzipped(path("log.xlsx"), "xl/worksheets/sheet1.xml");
    // Three pages give two breaks, one before page 2 and one before page 3.
    EXPECT_TRUE(sheet.contains("<rowBreaks count=\"2\""))
        << "PageBreaks: one before each later page";
    EXPECT_TRUE(sheet.contains("<mergeCell ")) << "memos spanning grid columns are merged";
    EXPECT_TRUE(unzipped(path("log.xlsx"), "docProps/core.xml")
                    .contains("<dc:creator>Auditel</dc:creator>"));

    // Only the setting changes, so a missing rowBreaks element can come only from PageBreaks.
    filter.settings().set("PageBreaks", false);
    ASSERT_TRUE(filter.exportDocument(doc, path("nobreaks.xlsx")));
    EXPECT_FALSE(unzipped(path("nobreaks.xlsx"), "xl/worksheets/sheet1.xml").contains("rowBreaks"));
}

TEST_F(TableFormatsTest, ExcelWorkbookWritesPlainNumbersAsNumbersUnlessAsText) {
    MemoryExportDocument numbers;
    ExportPage page;
    // "-12,5" uses a decimal comma and is written as the number -12.5; "007", "1.234" and
    // "09.12.2016" are not plain numbers.
    for (const char* text : {"1234", "-12,5", "007", "1.234", "09.12.2016"}) {
        ExportObject o;
        o.text = text;
        o.rect = QRectF(10, 10 + 20 * page.objects.size(), 100, 16);
        page.objects.push_back(o);
    }
    numbers.addPage(page);
    XlsxExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(numbers, path("n.xlsx")));
    const QString sheet = unzipped(path("n.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<v>1234</v>"));
    EXPECT_TRUE(sheet.contains("<v>-12.5</v>"));
    // Leading zeros, thousands points and dates stay text (shared strings).
    EXPECT_EQ(count(sheet, "t=\"s\""), 3);
    // With AsText every one of the five cells becomes a shared string.
    filter.settings().set("AsText", true);
    ASSERT_TRUE(filter.exportDocument(numbers, path("t.xlsx")));
    EXPECT_EQ(count(unzipped(path("t.xlsx"), "xl/worksheets/sheet1.xml"), "t=\"s\""), 5);
}

TEST_F(TableFormatsTest, XmlSpreadsheetOpensWithEveryTextAndTheReportAuthor) {
    XmlSpreadsheetExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.xml")));
    const QString xml = readUtf8(path("log.xml"));
    EXPECT_TRUE(xml.contains("<Author>Auditel</Author>"));
    EXPECT_TRUE(xml.contains("<?mso-application progid=\"Excel.Sheet\"?>"));
    // With the filter's default settings the whole report lands in a single worksheet.
    EXPECT_EQ(count(xml, "<Worksheet "), 1) << "ssNotSplit";
    const QString csv = libreOfficeConvert(path("log.xml"), kCsvUtf8, path("out"), ".csv");
    ASSERT_FALSE(csv.isEmpty());
    expectReportTexts(readUtf8(csv), 3);
}

// Rows of each worksheet of a SpreadsheetML file, in order.
std::vector<int> rowsPerSheet(const QString& xml) {
    std::vector<int> rows;
    // Splitting on the sheet tag and dropping the first piece leaves one piece per worksheet, from
    // its tag up to the next.
    for (const QString& sheet : xml.split(QStringLiteral("<Worksheet ")).mid(1))
        rows.push_back(count(sheet, "<Row "));
    return rows;
}

// Memos of a page that start at different heights: each starts a grid row of
// its own, whatever else the grid splits.
int distinctMemoTops(const ExportPage& page) {
    std::set<int> tops;
    for (const ExportObject& o : page.objects)
        if (o.kind == ObjectKind::Memo)
            tops.insert(qRound(o.rect.top()));
    return int(tops.size());
}

TEST_F(TableFormatsTest, XmlSpreadsheetSplitsBySetting) {
    // Each call uses a new filter and writes the same file, so no setting carries over from an
    // earlier call.
    const auto exported = [&](const char* split, int rowsCount) {
        XmlSpreadsheetExportFilter filter;
        filter.settings().set("Split", QString(split));
        filter.settings().set("RowsCount", rowsCount);
        EXPECT_TRUE(filter.exportDocument(doc, path("split.xml")));
        return rowsPerSheet(readUtf8(path("split.xml")));
    };
    // One sheet holds every row of the report (EmptyLines keeps the empty
    // ones): at least a row for each memo height on each page.
    const std::vector<int> whole = exported("ssNotSplit", 0);
    ASSERT_EQ(whole.size(), 1u);
    const int rows = whole[0];
    int memoRows = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        memoRows += distinctMemoTops(doc.page(p));
    // Only a lower bound is checked, because the grid may split rows further than the memo tops.
    EXPECT_GE(rows, memoRows);

    // A sheet per page, the same rows in all.
    const std::vector<int> byPage = exported("ssRPages", 0);
    ASSERT_EQ(int(byPage.size()), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_GE(byPage[p], distinctMemoTops(doc.page(p))) << "page " << p + 1;
    // Splitting by page neither adds nor drops rows: the per-page counts add up to the single
    // sheet's count.
    EXPECT_EQ(std::accumulate(byPage.begin(), byPage.end(), 0), rows);

    // Full sheets of RowsCount rows and the rest on the last.
    for (const int limit : {100, 50}) {
        const std::vector<int> sheets = exported("ssRowsCount", limit);
        // Ceiling division: e.g. 230 rows with a limit of 100 give 3 sheets, holding 100, 100 and
        // 30 rows.
        ASSERT_EQ(int(sheets.size()), (rows + limit - 1) / limit) << limit;
        for (std::size_t i = 0; i + 1 < sheets.size(); ++i)
            EXPECT_EQ(sheets[i], limit) << "sheet " << i + 1 << " of RowsCount " << limit;
        EXPECT_EQ(sheets.back(), rows - limit * int(sheets.size() - 1)) << limit;
    }
    XmlSpreadsheetExportFilter bad;
    bad.settings().set("Split", QString("ssRowsCount"));
    // ssRowsCount with RowsCount left at 0 is rejected with a qir::Error rather than producing a
    // file.
    EXPECT_THROW(bad.exportDocument(doc, path("bad.xml")), qir::Error) << "RowsCount 0";
    bad.settings().set("Split", QString("ssSometimes"));
    // An unknown Split value also throws.
    EXPECT_THROW(bad.exportDocument(doc, path("bad.xml")), qir::Error);
}

TEST_F(TableFormatsTest, RtfOpensWithEveryTextAndTheDocumentProperties) {
    RtfExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.rtf")));
    QFile f(path("log.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    // The header declares the Windows-1252 code page, which is what makes the \' hex escapes
    // checked next decode to the right characters.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("{\\author Auditel}"));
    EXPECT_TRUE(rtf.contains("a\\'e7\\'e3o")) << "ação in Windows-1252 escapes";
    // Three pages are separated by two page breaks.
    EXPECT_EQ(rtf.count("\\page"), 2);
    const QString txt = libreOfficeConvert(path("log.rtf"), kTextUtf8, path("out"), ".txt");
    ASSERT_FALSE(txt.isEmpty());
    const QString text = readUtf8(txt);
    // Writer gives one cell per line: the fields show in order, one per line.
    for (const SampleEntry& e : entries) {
        for (const QString& t : entryTexts(e))
            EXPECT_TRUE(text.contains(t)) << t.toStdString();
    }
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Página: %1 de 3").arg(p)));

    // Without headers and footers, neither the header's filter text nor the page counter may
    // appear, yet the data still must.
    filter.settings().set("HeaderFooterMode", QString("hfNone"));
    ASSERT_TRUE(filter.exportDocument(doc, path("bare.rtf")));
    QFile bare(path("bare.rtf"));
    ASSERT_TRUE(bare.open(QIODevice::ReadOnly));
    const QByteArray bareRtf = bare.readAll();
    EXPECT_FALSE(bareRtf.contains("Filtros"));
    EXPECT_FALSE(bareRtf.contains("P\\'e1gina:"));
    EXPECT_TRUE(bareRtf.contains("CADASTRO_CONTRIBUINTE"));
}

TEST_F(TableFormatsTest, HtmlOpensWithEveryTextInFixedWidthPagesWithoutBackground) {
    HtmlExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.html")));
    const QString html = readUtf8(path("log.html"));
    // One page div per page, each with the page's width in pixels as a fixed style.
    EXPECT_EQ(count(html, "<div class=\"page\""), 3);
    EXPECT_EQ(count(html, "style=\"width:793.70px\""), 3) << "FixedWidth: the page's width";
    EXPECT_FALSE(html.contains("background")) << "Background off";
    EXPECT_FALSE(html.contains("window.print")) << "Print off";
    // A log's line break is written as <br> inside the same text, keeping the memo together.
    EXPECT_TRUE(
        html.contains(QStringLiteral("Registro 2: ação de manutenção concluída<br>Linha 1")));
    const QString txt = libreOfficeConvert(path("log.html"), kTextUtf8, path("out"), ".txt");
    ASSERT_FALSE(txt.isEmpty());
    const QString text = readUtf8(txt);
    for (const SampleEntry& e : entries) {
        for (const QString& t : entryTexts(e))
            EXPECT_TRUE(text.contains(t)) << t.toStdString();
    }
}

TEST_F(TableFormatsTest, DataOnlyLeavesHeadersAndFootersOut) {
    HtmlExportFilter filter;
    // DataOnly drops the page headers, the footers and the column captions, keeping only the
    // entries' own data.
    filter.settings().set("DataOnly", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("data.html")));
    const QString html = readUtf8(path("data.html"));
    EXPECT_FALSE(html.contains("Filtros"));
    EXPECT_FALSE(html.contains(QStringLiteral("Página:")));
    EXPECT_FALSE(html.contains(">Data<")) << "group headers are not data";
    EXPECT_TRUE(html.contains("CADASTRO_CONTRIBUINTE"));
}

TEST_F(TableFormatsTest, SuppressedPageHeadersAndFootersShowOnceEach) {
    XmlSpreadsheetExportFilter filter;
    // Page headers and footers are written once: the header from the first page only, the footer
    // from the last page only.
    filter.settings().set("SuppressPageHeadersFooters", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("once.xml")));
    const QString xml = readUtf8(path("once.xml"));
    EXPECT_EQ(count(xml, "Filtros"), 1);
    // The footers of pages 1 and 2 are left out; only the last page's counter remains.
    EXPECT_FALSE(xml.contains(QStringLiteral("Página: 1 de 3")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Página: 3 de 3")));
}

} // namespace
