/*
 * Tests the TbndReport engine's run rules: band-structure checks, dataset binding, groups, the
 * double pass, cancelling, observers, page and row options, hiding values, stretching, splitting,
 * before-print hooks, fonts and error reporting. templateXml wraps band XML in a one-page template
 * whose DBLog dataset is bound to data source "ds". rowsSource supplies (ID, GRP) rows through
 * InMemoryDataSource. TemplateRun loads the template, binds the source and records error boxes,
 * and its sequence() flattens the prepared pages into "Band:text" strings. Each test then compares
 * sequences, page counts, errors or the source's open and close counters.
 */
#include "report/InMemoryDataSource.h"
#include "report/QtPrinters.h"
#include "report/engine/TbndReport.h"
#include "report/prepared/LayoutDump.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace qir::report {
namespace {

using test::InMemoryDataSource;

// A small template around a dataset DBLog of rows (ID, GRP). `bands` is the
// XML of the bands between the page header (50 px) and footer (20 px).
QByteArray templateXml(const QByteArray& bands, const QByteArray& reportAttrs = {}) {
    // reportAttrs is pasted straight into the report tag, so a non-empty value must begin with a
    // space. The footer memo prints "page/total", which is why every sequence ends in an entry
    // such as "PF:1/1".
    return "<report format=\"1\"" + reportAttrs +
           ">"
           "<reportDataSet>DBLog</reportDataSet>"
           "<dataset name=\"DBLog\" userName=\"DBLog\" dataSource=\"ds\" closeDataSource=\"true\"/>"
           "<page class=\"TbndReportPage\" name=\"P\">"
           "<band class=\"TbndPageHeader\" name=\"PH\" width=\"700\" height=\"50\"/>" +
           bands +
           "<band class=\"TbndPageFooter\" name=\"PF\" top=\"900\" width=\"700\" height=\"20\">"
           "<object class=\"TbndMemoView\" name=\"Pg\" width=\"100\" "
           "height=\"15\"><line>[Page#]/[TOTALPAGES#]</line></object>"
           "</band></page></report>";
}

// A 20 px data band with one memo showing ID. Many tests build variants of it by replacing one of
// its attributes.
const QByteArray kMaster = "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" width=\"700\" "
                           "height=\"20\" dataSet=\"DBLog\">"
                           "<object class=\"TbndMemoView\" name=\"Id\" width=\"100\" "
                           "height=\"15\"><line>[DBLog.\"ID\"]</line></object>"
                           "</band>";

std::unique_ptr<InMemoryDataSource>
rowsSource(const std::vector<std::pair<int, const char*>>& rows) {
    std::vector<std::vector<QVariant>> data;
    for (const auto& [id, group] : rows)
        data.push_back({double(id), QString::fromLatin1(group)});
    return std::make_unique<InMemoryDataSource>(
        std::vector<InMemoryDataSource::Field>{{QStringLiteral("ID"), FieldKind::Float},
                                               {QStringLiteral("GRP"), FieldKind::String}},
        std::move(data));
}

// For example, numbered(3) gives (1,"A"), (2,"A"), (3,"A"); one shared group keeps group bands
// from splitting the output.
std::vector<std::pair<int, const char*>> numbered(int n) {
    std::vector<std::pair<int, const char*>> rows;
    for (int i = 1; i <= n; ++i)
        rows.emplace_back(i, "A");
    return rows;
}

// The report holds only a raw pointer to the source. source is declared first, so it is destroyed
// after the report.
struct TemplateRun {
    TemplateRun(const QByteArray& xml, std::unique_ptr<InMemoryDataSource> src)
        : source(std::move(src)) {
        loadTemplate(report, xml);
        report.bindDataSource(QStringLiteral("ds"), source.get());
        // Captures this so error boxes are recorded rather than shown; the object must therefore
        // stay at its address while the report can still call back.
        report.showErrorBox = [this](const QString&, const QString& text) { boxes.append(text); };
    }
    bool run() { return report.prepareReport(true); }
    // "Band:text of its first object" for every band of every page.
    QStringList sequence() const {
        QStringList out;
        const QJsonObject dump = layoutDump(report.previewPages());
        for (const auto& page : dump[QStringLiteral("pages")].toArray()) {
            for (const auto& b : page[QStringLiteral("bands")].toArray()) {
                const QJsonArray objects = b[QStringLiteral("objects")].toArray();
                // A band without objects contributes only its name, for example "PH".
                out.append(b[QStringLiteral("name")].toString() +
                           (objects.isEmpty() ? QString()
                                              : QStringLiteral(":") +
                                                    objects[0][QStringLiteral("text")].toString()));
            }
            // "|" marks the end of each page, so page breaks show up in the expected lists.
            out.append(QStringLiteral("|"));
        }
        return out;
    }
    std::unique_ptr<InMemoryDataSource> source;
    TbndReport report;
    QStringList boxes;
};

TEST(EngineRules, BandStructureFaultsStopTheRunBeforeItStarts) {
    // Each case gives band XML that breaks one structure rule and the single error expected from
    // it. In the last case GF sits between GH (top 100) and MD (top 200), which gives a position
    // error rather than a missing-header error.
    const struct {
        const char* what;
        QByteArray bands;
        const char* error;
    } cases[] = {
        {"group without data band",
         kMaster + "<band class=\"TbndGroupHeader\" name=\"GH\" top=\"300\" height=\"10\" "
                   "condition=\"1\"/>",
         "No data band for the group GH"},
        {"group footer without header",
         kMaster + "<band class=\"TbndGroupFooter\" name=\"GF\" top=\"300\" height=\"10\"/>",
         "No group header for GF"},
        {"footer not under a data band",
         "<band class=\"TbndFooter\" name=\"F\" top=\"100\" height=\"10\"/>" + kMaster,
         "Unconnected header/footer F"},
        {"header not above a data band",
         kMaster + "<band class=\"TbndHeader\" name=\"H\" top=\"300\" height=\"10\"/>",
         "Unconnected header/footer H"},
        {"group footer between header and data",
         "<band class=\"TbndGroupHeader\" name=\"GH\" top=\"100\" height=\"10\" condition=\"1\"/>"
         "<band class=\"TbndGroupFooter\" name=\"GF\" top=\"150\" height=\"10\"/>" +
             kMaster,
         "Incorrect band position: GF"},
    };
    // A fresh run for each case keeps the errors and counters of one case out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateRun r(templateXml(c.bands), rowsSource(numbered(3)));
        EXPECT_FALSE(r.run());
        EXPECT_EQ(r.report.errors(), QStringList{QString::fromUtf8(c.error)});
        // In the default silent mode the message is also shown in a box, prefixed with the error
        // header line.
        EXPECT_EQ(r.boxes, QStringList{QStringLiteral("The following error(s) have occured:\r\n") +
                                       QString::fromUtf8(c.error)});
        EXPECT_EQ(r.report.previewPages().count(), 0);
        // No open means the structure is checked before the data source is touched.
        EXPECT_EQ(r.source->opens, 0);
    }
}

TEST(EngineRules, ADatasetThatIsMissingOrUnboundIsAnError) {
    // The dataset declared in the template is still DBLog, so the name "Other" matches nothing.
    TemplateRun missing(
        templateXml(kMaster).replace("<reportDataSet>DBLog", "<reportDataSet>Other"),
        rowsSource(numbered(1)));
    EXPECT_FALSE(missing.run());
    EXPECT_EQ(missing.report.errors(), QStringList{QStringLiteral("DataSet \"Other\" not found")});

    TemplateRun unbound(templateXml(kMaster), rowsSource(numbered(1)));
    // Binding nullptr to "ds" replaces the source bound in the constructor, leaving DBLog declared
    // but without data.
    unbound.report.bindDataSource(QStringLiteral("ds"), nullptr);
    EXPECT_FALSE(unbound.run());
    EXPECT_EQ(unbound.report.errors(),
              QStringList{QStringLiteral("DataSet DBLog is not connected to data")});
}

TEST(EngineRules, GroupFootersPrintOnTheLastRowOfTheirGroup) {
    const QByteArray bands =
        "<band class=\"TbndGroupHeader\" name=\"GH\" top=\"100\" width=\"700\" height=\"10\" "
        "condition=\"DBLog.&quot;GRP&quot;\">"
        "<object class=\"TbndMemoView\" name=\"G\" width=\"100\" "
        "height=\"10\"><line>[DBLog.\"GRP\"][DBLog.\"ID\"]</line></object></band>"
        "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" width=\"700\" height=\"20\" "
        "dataSet=\"DBLog\">"
        "<object class=\"TbndMemoView\" name=\"L\" width=\"100\" "
        "height=\"15\"><line>[DBLog.\"ID\"] [Line]/[Line#]</line></object></band>"
        "<band class=\"TbndGroupFooter\" name=\"GF\" top=\"300\" width=\"700\" height=\"10\">"
        "<object class=\"TbndMemoView\" name=\"F\" width=\"100\" height=\"10\"><line>end "
        "[DBLog.\"ID\"]</line></object></band>";
    TemplateRun r(templateXml(bands),
                  rowsSource({{1, "A"}, {2, "A"}, {3, "B"}, {4, "C"}, {5, "C"}}));
    ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
    // Trace: the group header takes the first row of its group (A1, B3, C4), and the footer takes
    // the values of the group's last row (end 2, end 3, end 5). [Line] restarts in each group
    // while [Line#] keeps counting, so row 3 prints "1/3".
    EXPECT_EQ(r.sequence(), (QStringList{"PH", "GH:A1", "MD:1 1/1", "MD:2 2/2", "GF:end 2", "GH:B3",
                                         "MD:3 1/3", "GF:end 3", "GH:C4", "MD:4 1/4", "MD:5 2/5",
                                         "GF:end 5", "PF:1/1", "|"}));

    TemplateRun hidden(templateXml(QByteArray(bands).replace(
                           "name=\"GF\"", "name=\"GF\" hideIfSingleDataRecord=\"true\"")),
                       rowsSource({{1, "A"}, {2, "A"}, {3, "B"}}));
    ASSERT_TRUE(hidden.run());
    // Group B has a single row, so its footer is dropped; group A has two rows and keeps its
    // footer.
    EXPECT_EQ(hidden.sequence(), (QStringList{"PH", "GH:A1", "MD:1 1/1", "MD:2 2/2", "GF:end 2",
                                              "GH:B3", "MD:3 1/3", "PF:1/1", "|"}));
}

TEST(EngineRules, DoublePassMakesThePageTotalKnown) {
    const QByteArray bands =
        QByteArray(kMaster).replace("[DBLog.\"ID\"]", "[DBLog.\"ID\"] of [TotalPages# + 0]");
    TemplateRun single(templateXml(bands), rowsSource(numbered(60)));
    ASSERT_TRUE(single.run());
    TemplateRun twice(templateXml(bands, " "), rowsSource(numbered(60)));
    twice.report.engineOptions.doublePass = true;
    ASSERT_TRUE(twice.run());
    // 60 rows of 20 px under a 50 px header with a 20 px footer: 49 + 11.
    ASSERT_EQ(single.report.previewPages().count(), 2);
    ASSERT_EQ(twice.report.previewPages().count(), 2);
    // A single pass does not yet know the total on page 1, so the expression gives 0; the double
    // pass gives 2.
    EXPECT_EQ(single.sequence().at(1), "MD:1 of 0");
    EXPECT_EQ(twice.sequence().at(1), "MD:1 of 2");
}

// Counts the pages a run announces; optionally cancels after the first.
class PageCounter final : public RunObserver {
public:
    explicit PageCounter(TbndReport& report, bool cancel = false)
        : report_(report), cancel_(cancel) {}
    // Called after each finished page, while the run is still going on.
    void pageFinished() override {
        // A run started from the event loop between pages is refused.
        EXPECT_FALSE(report_.prepareReport());
        // Counts every page but cancels only after the first, and only when asked to.
        if (++pages == 1 && cancel_)
            report_.terminate();
    }
    int pages = 0;

private:
    TbndReport& report_;
    bool cancel_;
};

TEST(EngineRules, CancelEndsTheRunAtTheNextRowWithTheFooterInPlace) {
    TemplateRun r(templateXml(kMaster), rowsSource(numbered(500)));
    PageCounter cancelling(r.report, true);
    const RunObserverScope observed(r.report, cancelling);
    // A cancelled run still returns true and leaves no errors.
    EXPECT_TRUE(r.run());
    const QStringList seq = r.sequence();
    ASSERT_EQ(r.report.previewPages().count(), 2);
    // Page 1 triggers terminate, and the run stops at the next row. Page 2 has already started, so
    // it still gets its footer, and the total reads 2.
    EXPECT_EQ(seq.at(seq.size() - 2), "PF:2/2");
    EXPECT_TRUE(r.report.errors().isEmpty());
    // The dataset is closed exactly once even though the run was cut short.
    EXPECT_EQ(r.source->closes, 1);
}

TEST(EngineRules, AnObserverHearsOnlyTheRunsOfItsScopeEvenWhenOneThrows) {
    // "[oops]" is not a known identifier, so evaluating it raises an error.
    const QByteArray bad = QByteArray(kMaster).replace("[DBLog.\"ID\"]", "[oops]");
    TemplateRun r(templateXml(bad), rowsSource(numbered(60)));
    PageCounter outer(r.report);
    const RunObserverScope outerScope(r.report, outer);
    PageCounter inner(r.report);
    {
        const RunObserverScope innerScope(r.report, inner);
        r.report.engineOptions.silentMode = SilentMode::ReThrow;
        // ReThrow turns the run's error into a ReportError that escapes run().
        EXPECT_THROW(r.run(), ReportError);
    }
    // Recorded so the check below can show the second run adds nothing to the inner counter once
    // its scope has ended.
    const int heardByInner = inner.pages;
    // Reloading the template on the same report keeps the data binding and the outer observer
    // scope; 60 rows fill 2 pages.
    loadTemplate(r.report, templateXml(kMaster));
    EXPECT_TRUE(r.run());
    EXPECT_EQ(r.report.previewPages().count(), 2);
    EXPECT_EQ(outer.pages, 2);
    EXPECT_EQ(inner.pages, heardByInner);
}

TEST(EngineRules, PageAndRowOptions) {
    // PrintIfEmpty off: no rows, no page.
    TemplateRun empty(templateXml(kMaster), rowsSource({}));
    empty.report.engineOptions.printIfEmpty = false;
    ASSERT_TRUE(empty.run());
    EXPECT_EQ(empty.report.previewPages().count(), 0);

    // StartNewPage: every row after the first begins a page.
    TemplateRun newPages(templateXml(QByteArray(kMaster).replace(
                             "name=\"MD\"", "name=\"MD\" startNewPage=\"true\"")),
                         rowsSource(numbered(3)));
    ASSERT_TRUE(newPages.run());
    // Three rows give three pages; the footer total is 3 on each page.
    EXPECT_EQ(newPages.sequence(), (QStringList{"PH", "MD:1", "PF:1/3", "|", "PH", "MD:2", "PF:2/3",
                                                "|", "PH", "MD:3", "PF:3/3", "|"}));

    // RowCount limits the rows.
    TemplateRun limited(templateXml(QByteArray(kMaster).replace(
                            "dataSet=\"DBLog\"", "dataSet=\"DBLog\" rowCount=\"2\"")),
                        rowsSource(numbered(5)));
    ASSERT_TRUE(limited.run());
    // Only the first two of the five rows print, so everything fits on one page.
    EXPECT_EQ(limited.sequence(), (QStringList{"PH", "MD:1", "MD:2", "PF:1/1", "|"}));

    // A page footer off on the last page.
    TemplateRun noLast(
        templateXml(kMaster).replace("name=\"PF\"", "name=\"PF\" printOnLastPage=\"false\""),
        rowsSource(numbered(1)));
    ASSERT_TRUE(noLast.run());
    // The only page is also the last one, so its footer is left out.
    EXPECT_EQ(noLast.sequence(), (QStringList{"PH", "MD:1", "|"}));
}

TEST(EngineRules, ZerosAndRepeatedValuesCanBeHidden) {
    const QByteArray repeated = "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" "
                                "width=\"700\" height=\"20\" dataSet=\"DBLog\">"
                                "<object class=\"TbndMemoView\" name=\"G\" width=\"100\" "
                                "height=\"15\" dataSet=\"DBLog\" dataField=\"GRP\" "
                                "suppressRepeated=\"true\"/></band>";
    TemplateRun r(templateXml(repeated), rowsSource({{1, "A"}, {2, "A"}, {3, "B"}, {4, "A"}}));
    ASSERT_TRUE(r.run());
    // Row 2 repeats "A" and prints empty. Row 4's "A" follows "B", so it prints again.
    EXPECT_EQ(r.sequence(), (QStringList{"PH", "MD:A", "MD:", "MD:B", "MD:A", "PF:1/1", "|"}));

    const QByteArray zeros =
        "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" width=\"700\" height=\"20\" "
        "dataSet=\"DBLog\">"
        "<object class=\"TbndMemoView\" name=\"Z\" width=\"100\" height=\"15\" hideZeros=\"true\">"
        "<line>[DBLog.\"ID\" - 1]</line></object></band>";
    TemplateRun z(templateXml(zeros), rowsSource(numbered(3)));
    ASSERT_TRUE(z.run());
    // ID - 1 gives 0, 1, 2 for rows 1 to 3, and only the 0 is hidden.
    EXPECT_EQ(z.sequence(), (QStringList{"PH", "MD:", "MD:1", "MD:2", "PF:1/1", "|"}));
}

TEST(EngineRules, GrowingObjectsPushThoseBelowAndStretchedBandsFollow) {
    const QByteArray bands =
        "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" width=\"700\" height=\"60\" "
        "dataSet=\"DBLog\" stretched=\"true\">"
        "<object class=\"TbndMemoView\" name=\"Grow\" width=\"300\" height=\"15\" "
        "stretchMode=\"smActualHeight\">"
        "<font height=\"11\"/><line>a</line><line>b</line><line>c</line></object>"
        "<object class=\"TbndMemoView\" name=\"Below\" top=\"20\" width=\"300\" "
        "height=\"15\"><line>x</line></object>"
        "<object class=\"TbndMemoView\" name=\"Side\" left=\"400\" width=\"50\" height=\"5\" "
        "stretchMode=\"smMaxHeight\"/>"
        "</band>";
    TemplateRun r(templateXml(bands), rowsSource(numbered(1)));
    ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
    const QJsonObject md =
        layoutDump(r.report.previewPages())[QStringLiteral("pages")][0][QStringLiteral("bands")][1]
            .toObject();
    const QJsonArray objects = md[QStringLiteral("objects")].toArray();
    // 3 lines of 8 pt: 40 px; the memo below moves by 25; the stretched band
    // ends at the lowest bottom (45 + 15), the max-height memo fills it.
    EXPECT_EQ(objects[0][QStringLiteral("height")].toDouble(), 40);
    EXPECT_EQ(objects[1][QStringLiteral("top")].toDouble(), 45);
    EXPECT_EQ(md[QStringLiteral("height")].toDouble(), 60);
    EXPECT_EQ(objects[2][QStringLiteral("height")].toDouble(), 60);
    // The template is as it was.
    EXPECT_EQ(r.report.reportPages()
                  .at(0)
                  ->findBand(QStringLiteral("MD"))
                  ->findObject(QStringLiteral("Below"))
                  ->top,
              20);
}

// A band of two long memos side by side and a short one under the first,
// split over pages.
QByteArray splitBandXml() {
    // 150 lines in Long and 100 in Side, with Below 20 px under Long showing the row's ID.
    // Together they force the band across several pages.
    QByteArray longLines;
    QByteArray sideLines;
    for (int i = 1; i <= 150; ++i)
        longLines += "<line>longo " + QByteArray::number(i) + "</line>";
    for (int i = 1; i <= 100; ++i)
        sideLines += "<line>lado " + QByteArray::number(i) + "</line>";
    return "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" width=\"700\" height=\"40\" "
           "dataSet=\"DBLog\" "
           "allowSplit=\"true\" stretched=\"true\">"
           "<object class=\"TbndMemoView\" name=\"Long\" width=\"300\" height=\"15\" "
           "stretchMode=\"smActualHeight\">" +
           longLines +
           "</object>"
           "<object class=\"TbndMemoView\" name=\"Side\" left=\"400\" width=\"200\" height=\"15\" "
           "stretchMode=\"smActualHeight\">" +
           sideLines +
           "</object>"
           "<object class=\"TbndMemoView\" name=\"Below\" top=\"20\" width=\"300\" "
           "height=\"15\"><line>[DBLog.\"ID\"]</line></object>"
           "</band>";
}

// The lines an object printed over all pages, in order.
QStringList printedLines(const TbndPreviewPages& pages, const QString& objectName) {
    QStringList lines;
    for (int p = 0; p < pages.count(); ++p) {
        for (const auto& band : pages.page(p)->bands) {
            for (const auto& object : band.objects) {
                // Empty texts are skipped, so a band piece where the memo printed nothing adds no
                // blank line. Each line is counted once however the text was split.
                if (object.name == objectName && !object.text.isEmpty())
                    lines += object.text.split(QStringLiteral("\r\n"));
            }
        }
    }
    return lines;
}

TEST(EngineRules, ASplitBandPrintsEachLineOnceAndLeavesTheTemplateForTheNextRun) {
    TemplateRun r(templateXml(splitBandXml()), rowsSource(numbered(2)));
    const QByteArray before = saveTemplate(r.report);
    ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
    ASSERT_GT(r.report.previewPages().count(), 4);
    QStringList longLines;
    for (int i = 1; i <= 150; ++i)
        longLines.append(QStringLiteral("longo %1").arg(i));
    // Each of the two rows must print every Long line once, in order, across the page breaks.
    EXPECT_EQ(printedLines(r.report.previewPages(), QStringLiteral("Long")), longLines + longLines);
    EXPECT_EQ(printedLines(r.report.previewPages(), QStringLiteral("Below")),
              (QStringList{"1", "2"}));
    // Side prints 100 lines per row, 200 over the two rows.
    EXPECT_EQ(printedLines(r.report.previewPages(), QStringLiteral("Side")).size(), 200);

    const QByteArray firstRun = layoutDumpJson(r.report.previewPages());
    EXPECT_EQ(saveTemplate(r.report), before);
    ASSERT_TRUE(r.run());
    // Saving the template and matching the second run's output to the first show that splitting
    // left no state behind in the template.
    EXPECT_EQ(layoutDumpJson(r.report.previewPages()), firstRun);
}

TEST(EngineRules, BeforePrintSeesEveryBandAndObjectAndItsChangesAreUndone) {
    TemplateRun r(templateXml(kMaster), rowsSource(numbered(1)));
    QStringList seen;
    r.report.onBeforePrint = [&](TbndComponent& c) {
        // Records every component as it is about to print, bands and objects alike.
        seen.append(c.name);
        if (c.name == QLatin1String("Id")) {
            auto& memo = static_cast<TbndMemoView&>(c);
            memo.font.bold = true; // a property the run does not restore itself
            memo.memo = QStringList{QStringLiteral("changed [Page#]")};
        }
    };
    const QByteArray before = saveTemplate(r.report);
    ASSERT_TRUE(r.run());
    // For one row, each band comes right before its objects, in print order.
    EXPECT_EQ(seen, (QStringList{"PH", "MD", "Id", "PF", "Pg"}));
    // The replaced text is evaluated on output, so [Page#] becomes 1.
    EXPECT_EQ(r.sequence().at(1), "MD:changed 1");
    // With the default options, even the bold font set in the hook is undone after the run.
    EXPECT_EQ(saveTemplate(r.report), before);

    TemplateRun kept(templateXml(kMaster), rowsSource(numbered(1)));
    // Without destroyForms the template is not reset after the run, so the hook's font change
    // stays.
    kept.report.engineOptions.destroyForms = false;
    kept.report.onBeforePrint = r.report.onBeforePrint;
    ASSERT_TRUE(kept.run());
    auto* id = static_cast<TbndMemoView*>(kept.report.reportPages()
                                              .at(0)
                                              ->findBand(QStringLiteral("MD"))
                                              ->findObject(QStringLiteral("Id")));
    EXPECT_TRUE(id->font.bold);
    // The text of a non-field memo is restored after each output anyway.
    EXPECT_EQ(id->memo, QStringList{QStringLiteral("[DBLog.\"ID\"]")});
}

TEST(EngineRules, AMissingFontStopsTheRunBeforeTheFirstPage) {
    const QByteArray bands =
        QByteArray(kMaster).replace("<line>", "<font name=\"Quintara Nonexistent Sans\"/><line>");
    TemplateRun r(templateXml(bands), rowsSource(numbered(3)));
    EXPECT_FALSE(r.run());
    ASSERT_EQ(r.report.errors().size(), 1);
    EXPECT_TRUE(r.report.errors()[0].startsWith(
        QStringLiteral("Font \"Quintara Nonexistent Sans\" is not installed")))
        << r.report.errors()[0].toStdString();
    // The font is checked before the first page is made, so no page exists.
    EXPECT_EQ(r.report.previewPages().count(), 0);
    EXPECT_EQ(r.source->closes, 1); // the dataset was finalised all the same
}

TEST(EngineRules, ErrorsAreReportedAccordingToSilentMode) {
    const QByteArray bad = QByteArray(kMaster).replace("[DBLog.\"ID\"]", "[oops]");
    TemplateRun boxes(templateXml(bad), rowsSource(numbered(1)));
    // In the default mode the error goes into a box that starts with the header line and names the
    // object, and run() returns false.
    EXPECT_FALSE(boxes.run());
    EXPECT_EQ(boxes.boxes,
              QStringList{QStringLiteral(
                  "The following error(s) have occured:\r\nId: Undeclared identifier: 'oops'")});

    TemplateRun silent(templateXml(bad), rowsSource(numbered(1)));
    silent.report.engineOptions.silentMode = SilentMode::Silent;
    EXPECT_FALSE(silent.run());
    EXPECT_TRUE(silent.boxes.isEmpty());
    // Silent mode keeps the error in errors() and shows no box.
    EXPECT_EQ(silent.report.errors().size(), 1);

    TemplateRun rethrow(templateXml(bad), rowsSource(numbered(1)));
    rethrow.report.engineOptions.silentMode = SilentMode::ReThrow;
    try {
        rethrow.run();
        FAIL() << "no exception";
    } catch (const ReportError& e) {
        // The thrown message matches the text that the box would have shown.
        EXPECT_EQ(e.message(),
                  QStringLiteral(
                      "The following error(s) have occured:\r\nId: Undeclared identifier: 'oops'"));
    }
    // The dataset is closed even though the run ended by throwing.
    EXPECT_EQ(rethrow.source->closes, 1);

    // A missing field is an error, but the run goes on to the end.
    const QByteArray missing = "<band class=\"TbndMasterData\" name=\"MD\" top=\"200\" "
                               "width=\"700\" height=\"20\" dataSet=\"DBLog\">"
                               "<object class=\"TbndMemoView\" name=\"M\" width=\"100\" "
                               "height=\"15\" dataSet=\"DBLog\" dataField=\"NOPE\"/></band>";
    TemplateRun field(templateXml(missing), rowsSource(numbered(2)));
    EXPECT_FALSE(field.run());
    // Each row prints the error text in place of the value and adds its own error: 2 rows give 2
    // errors, and the run still ends with a page footer.
    EXPECT_EQ(field.sequence(), (QStringList{"PH", "MD:Field not found: DBLog.\"NOPE\"",
                                             "MD:Field not found: DBLog.\"NOPE\"", "PF:1/1", "|"}));
    EXPECT_EQ(field.report.errors().size(), 2);
}

} // namespace
} // namespace qir::report
