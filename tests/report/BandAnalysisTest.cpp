/*
 * Checks how analyseBands sorts the bands of each report page by their design top and links them
 * together. The pageXml helper writes the page XML, loadTemplate fills a TbndReport, and
 * analyseBands runs over the report's pages. The tests then read the PageBands and MasterBands it
 * returns, along with its list of errors. The second test also saves the template before and after
 * the analysis and compares the two.
 */
#include "report/engine/BandAnalysis.h"

#include "report/QtPrinters.h"
#include "report/engine/TbndReport.h"
#include "report/template/TemplateXml.h"

#include <gtest/gtest.h>

namespace qir::report {
namespace {

// A report page of bands given as "Class:Name:Top", in any order.
QByteArray pageXml(const QString& name, const QStringList& bands) {
    // Each entry is split on ':' into a class suffix, a name and a top, so it needs at least three
    // parts; every band gets a height of 10.
    QByteArray xml = "<page class=\"TbndReportPage\" name=\"" + name.toUtf8() + "\">";
    for (const QString& band : bands) {
        const QStringList parts = band.split(QLatin1Char(':'));
        xml += "<band class=\"Tbnd" + parts[0].toUtf8() + "\" name=\"" + parts[1].toUtf8() +
               "\" top=\"" + parts[2].toUtf8() + "\" height=\"10\"/>";
    }
    return xml + "</page>";
}

QString nameOf(const TbndBand* band) {
    // Returns "-" for an absent band, so a missing header or footer can be compared as a string.
    return band ? band->name : QStringLiteral("-");
}

TEST(BandAnalysis, DataBandsGatherTheirHeadersFootersAndGroupsByDesignTop) {
    TbndReport report;
    // Sorted by top, the order is PF 0, GHOuter 10, GHInner 20, H 30, MD 40, F 50, GFInner 60,
    // GFOuter 70, MD2 80, PH 900. The page header at 900 and the page footer at 0 show that those
    // two are found wherever they sit.
    loadTemplate(report,
                 "<report format=\"1\">" +
                     pageXml(QStringLiteral("P"),
                             {"GroupFooter:GFInner:60", "PageFooter:PF:0", "MasterData:MD:40",
                              "GroupHeader:GHOuter:10", "Footer:F:50", "GroupHeader:GHInner:20",
                              "Header:H:30", "GroupFooter:GFOuter:70", "PageHeader:PH:900",
                              "MasterData:MD2:80"}) +
                     "</report>");
    const BandAnalysis analysis = analyseBands(report.reportPages());
    EXPECT_TRUE(analysis.errors.isEmpty()) << analysis.errors.join('\n').toStdString();
    ASSERT_EQ(analysis.pages.size(), 1u);
    const PageBands& page = analysis.pages[0];
    EXPECT_EQ(nameOf(page.pageHeader), "PH");
    EXPECT_EQ(nameOf(page.pageFooter), "PF");
    ASSERT_EQ(page.masters.size(), 2u);

    const MasterBands& md = page.masters[0];
    EXPECT_EQ(nameOf(md.band), "MD");
    EXPECT_EQ(nameOf(md.header), "H");
    EXPECT_EQ(nameOf(md.footer), "F");
    ASSERT_EQ(md.groups.size(), 2u);
    // Groups run from outer to inner by top (10, then 20), so groupFooters[i] is expected to pair
    // with groups[i].
    EXPECT_EQ(nameOf(md.groups[0]), "GHOuter");
    EXPECT_EQ(nameOf(md.groups[1]), "GHInner");
    // The first group footer closes the innermost group.
    EXPECT_EQ(nameOf(md.groupFooters[0]), "GFOuter");
    EXPECT_EQ(nameOf(md.groupFooters[1]), "GFInner");

    const MasterBands& md2 = page.masters[1];
    EXPECT_EQ(nameOf(md2.band), "MD2");
    // MD2 at 80 comes after F and both group footers, so nothing on the page is left over to
    // attach to it.
    EXPECT_EQ(nameOf(md2.header), "-");
    EXPECT_EQ(nameOf(md2.footer), "-");
    EXPECT_TRUE(md2.groups.empty());
}

TEST(BandAnalysis, FaultsAreListedInPageAndDesignOrderAndTheTemplateStaysAsItWas) {
    TbndReport report;
    loadTemplate(report, "<report format=\"1\">" +
                             pageXml(QStringLiteral("P1"),
                                     {"Header:H1:10", "GroupHeader:G1:20", "MasterData:MD1:30",
                                      "Footer:F1:50", "Footer:F2:60", "GroupFooter:GF1:70",
                                      "GroupFooter:GF2:80"}) +
                             pageXml(QStringLiteral("P2"),
                                     {"MasterData:MD2:10", "GroupHeader:G2:20", "Header:H2:30"}) +
                             "</report>");
    // Saved before the analysis so the last check can show the template comes through unchanged.
    const QByteArray before = saveTemplate(report);
    const BandAnalysis analysis = analyseBands(report.reportPages());
    // Trace for P1 (H1 10, G1 20, MD1 30, F1 50, F2 60, GF1 70, GF2 80): H1 is not directly above
    // MD1, F2 is a second footer, and GF2 has no header left to close. Trace for P2 (MD2 10, G2
    // 20, H2 30): G2 and H2 both sit below the only data band.
    EXPECT_EQ(analysis.errors,
              (QStringList{"Unconnected header/footer H1", "Unconnected header/footer F2",
                           "No group header for GF2", "No data band for the group G2",
                           "Unconnected header/footer H2"}));
    ASSERT_EQ(analysis.pages.size(), 2u);
    ASSERT_EQ(analysis.pages[0].masters.size(), 1u);
    // The faulty bands are reported, but the valid links on the same page are still recorded.
    EXPECT_EQ(nameOf(analysis.pages[0].masters[0].footer), "F1");
    EXPECT_EQ(nameOf(analysis.pages[0].masters[0].groupFooters[0]), "GF1");
    EXPECT_EQ(saveTemplate(report), before);
}

} // namespace
} // namespace qir::report
