/*
 * Runs the log report end to end over in-memory rows and checks the prepared pages through their
 * JSON layout dump: band tops and heights in pixels, which bands land on which page, memo texts,
 * error boxes and how often the result set is closed. Each test builds rows with oneLineEntries,
 * replaces some log texts, calls run() and then reads bands by page index and name. The constants
 * below are the band figures the layout checks add up, so a change of the template's geometry
 * shows here first.
 */
#include "report/LogReportFixture.h"
#include "report/QtPrinters.h"
#include "report/template/TemplateXml.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// Figures of the log report page (pixels at 96 dpi).
constexpr double kHeaderHeight = 98.26778;
constexpr double kFooterTop = 1024.25265; // 277 mm − 6 mm
constexpr double kGroupHeader = 20.89765;
// 18.89765 is the row of fields and 15.11812 the log memo at its design height, the least the memo
// ever takes.
constexpr double kOneLineMaster = 34.01577; // 18.89765 + 15.11812
constexpr double kGroupFooter = 3.77953;
// 20.89765 + 34.01577 + 3.77953 = 58.69295, the height each one-line entry adds to a page.
constexpr double kOneLineEntry = 58.69295; // the three together
// Tolerance for the pixel comparisons, whose figures are sums of doubles and so not exact.
constexpr double kEps = 1e-6;

double num(const QJsonObject& o, const char* key) {
    return o[QLatin1String(key)].toDouble();
}

// Empty for a missing object, since LogReportRun::object then returns an empty QJsonObject.
QString text(const QJsonObject& o) {
    return o[QStringLiteral("text")].toString();
}

// Worked case: fifteen entries end at 98.26778 + 15 × 58.69295 = 978.66203. The 16th header still
// fits, ending at 999.55968, but its 34.01577 master would end at 1033.57545, past the footer top
// 1024.25265, so the master goes to page 2.
TEST(LogReportEngine, FifteenOneLineEntriesFillAPageAndTheSixteenthHeaderStaysAtItsBottom) {
    LogReportRun r(oneLineEntries(16));
    ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
    ASSERT_EQ(r.pageCount(), 2);

    EXPECT_EQ(r.countBands(0, QStringLiteral("MasterData1")), 15);
    // Sixteen headers against fifteen masters: the last header stays on page 1 although its entry
    // does not.
    EXPECT_EQ(r.countBands(0, QStringLiteral("GroupHeader1")), 16);
    EXPECT_NEAR(num(r.band(0, QStringLiteral("PageHeader1")), "top"), 0, kEps);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject gh = r.band(0, QStringLiteral("GroupHeader1"), i);
        const QJsonObject md = r.band(0, QStringLiteral("MasterData1"), i);
        EXPECT_NEAR(num(gh, "top"), kHeaderHeight + i * kOneLineEntry, kEps);
        EXPECT_NEAR(num(md, "top"), kHeaderHeight + i * kOneLineEntry + kGroupHeader, kEps);
        EXPECT_NEAR(num(md, "height"), kOneLineMaster, kEps);
        // A one-line log keeps the memo at its design height.
        EXPECT_NEAR(num(LogReportRun::object(md, QStringLiteral("DBLogLOG")), "height"), 15.11812,
                    kEps);
    }
    // The 16th entry's captions at the bottom of page 1, its entry on page 2
    // right under the page header, without captions.
    const QJsonObject lastHeader = r.band(0, QStringLiteral("GroupHeader1"), 15);
    EXPECT_NEAR(num(lastHeader, "top"), kHeaderHeight + 15 * kOneLineEntry, kEps);
    EXPECT_NEAR(num(r.band(0, QStringLiteral("PageFooter1")), "top"), kFooterTop, kEps);
    const QJsonArray page2 = r.bands(1);
    // Exactly four bands, so no group header is repeated above the continued entry.
    ASSERT_EQ(page2.size(), 4);
    EXPECT_EQ(page2[0][QStringLiteral("name")].toString(), "PageHeader1");
    EXPECT_EQ(page2[1][QStringLiteral("name")].toString(), "MasterData1");
    EXPECT_NEAR(page2[1][QStringLiteral("top")].toDouble(), kHeaderHeight, kEps);
    EXPECT_EQ(page2[2][QStringLiteral("name")].toString(), "GroupFooter1");
    // The group footer sits right after the one-line master, with no gap.
    EXPECT_NEAR(page2[2][QStringLiteral("top")].toDouble(), kHeaderHeight + kOneLineMaster, kEps);
    EXPECT_EQ(page2[3][QStringLiteral("name")].toString(), "PageFooter1");
    EXPECT_NEAR(page2[3][QStringLiteral("top")].toDouble(), kFooterTop, kEps);
    // The moved master is entry 16's, whose log text oneLineEntries sets from its number.
    EXPECT_EQ(text(LogReportRun::object(page2[1].toObject(), QStringLiteral("DBLogLOG"))),
              "registro 16");
}

TEST(LogReportEngine, LogMemoGrowsWithItsWrappedLines) {
    struct Case {
        const char* what;
        QVariant log;
        double memoHeight; // 12.72 n + 2, rounded; never below the design 15.11812
    };
    // Two lines give 12.72 × 2 + 2 = 27.44, rounded to 27; three give 40.16, rounded to 40; one
    // gives 14.72, below the design height, so 15.11812 stays. CR LF, a lone LF and a lone CR each
    // end a line, an empty line in between counts, and a zero byte ends the text, leaving two
    // lines.
    const Case cases[] = {
        {"one line", QByteArray("uma linha"), 15.11812},
        {"two lines", QByteArray("a\r\nb"), 27},
        {"three lines", QByteArray("a\nb\rc"), 40},
        {"empty line inside", QByteArray("a\r\n\r\nb"), 40},
        {"empty text", QByteArray(""), 15.11812},
        {"null", QVariant(), 15.11812},
        {"zero ends the text", QByteArray("a\r\nb\0\r\nc\r\nd", 11), 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = oneLineEntries(1);
        // Only the log changes, so any other change of the master's height would come from the row
        // of fields.
        rows[0].log = c.log;
        LogReportRun r(rows);
        ASSERT_TRUE(r.run());
        const QJsonObject md = r.band(0, QStringLiteral("MasterData1"));
        EXPECT_NEAR(num(LogReportRun::object(md, QStringLiteral("DBLogLOG")), "height"),
                    c.memoHeight, kEps);
        // The master is the 18.89765 row of fields plus the memo.
        EXPECT_NEAR(num(md, "height"), 18.89765 + c.memoHeight, kEps);
    }
}

TEST(LogReportEngine, AnEntryThatDoesNotFitMovesWholeEvenIntoTheFooterArea) {
    auto rows = oneLineEntries(2);
    // 974.89765 stays under 1024.25265, the bound the 79-line entry of the next test exceeds, so
    // this entry is moved whole rather than split; from the top 98.26778 it reaches 1073.16543.
    rows[1].log = linesText(75); // 12.72 × 75 + 2 = 956 px: 974.89765 with the fields
    LogReportRun r(rows);
    ASSERT_TRUE(r.run());
    // Page 1: the first entry and the second entry's captions.
    EXPECT_EQ(r.countBands(0, QStringLiteral("MasterData1")), 1);
    // Two headers: the second entry's captions stay on page 1 while its master moves on.
    EXPECT_EQ(r.countBands(0, QStringLiteral("GroupHeader1")), 2);
    // Page 2: the entry whole, under the page header, reaching past the
    // footer's top.
    const QJsonObject md = r.band(1, QStringLiteral("MasterData1"));
    EXPECT_NEAR(num(md, "top"), kHeaderHeight, kEps);
    EXPECT_NEAR(num(md, "height"), 974.89765, kEps);
    EXPECT_GT(num(md, "top") + num(md, "height"), kFooterTop);
    // 74 separators mean all 75 lines are in this one band, none cut off at the footer.
    EXPECT_EQ(
        text(LogReportRun::object(md, QStringLiteral("DBLogLOG"))).count(QStringLiteral("\r\n")),
        74);
    // The footer keeps its fixed place even though the master overlaps it.
    EXPECT_NEAR(num(r.band(1, QStringLiteral("PageFooter1")), "top"), kFooterTop, kEps);
}

// Collects the log lines an entry printed over all pages, in order.
QStringList printedLogLines(const LogReportRun& r) {
    QStringList lines;
    for (int p = 0; p < r.pageCount(); ++p) {
        for (const auto& b : r.bands(p)) {
            const QJsonObject log = LogReportRun::object(b.toObject(), QStringLiteral("DBLogLOG"));
            // Bands without a DBLogLOG object, or with empty text, add nothing; the rest are split
            // on CR LF, the separator the memo text puts between lines.
            if (!log.isEmpty() && !text(log).isEmpty())
                lines += text(log).split(QStringLiteral("\r\n"));
        }
    }
    return lines;
}

TEST(LogReportEngine, TheFirstEntryTooTallForAPageSplitsRightUnderItsCaptions) {
    auto rows = oneLineEntries(1);
    // A single entry at the top of the report still splits, since 1007 + 18.89765 = 1025.89765
    // exceeds 1024.25265.
    rows[0].log = linesText(79); // 1007 + 18.89765 > 1024.25265
    LogReportRun r(rows);
    ASSERT_TRUE(r.run());
    ASSERT_EQ(r.pageCount(), 2);

    const QJsonObject first = r.band(0, QStringLiteral("MasterData1"));
    // 98.26778 + 20.89765 = 119.16543, directly under the entry's only group header.
    const double top = kHeaderHeight + kGroupHeader;
    EXPECT_NEAR(num(first, "top"), top, kEps);
    // The part fills the page down to the footer.
    EXPECT_NEAR(num(first, "height"), kFooterTop - top, kEps);
    // Memo height there: 886.18957; (884.18957 + 1) / 12.72 -> 69 lines.
    const QJsonObject log1 = LogReportRun::object(first, QStringLiteral("DBLogLOG"));
    // These 69 and the 10 on page 2 make up the 79 lines.
    EXPECT_EQ(text(log1).split(QStringLiteral("\r\n")).size(), 69);
    // The row of fields prints with the first part only.
    EXPECT_FALSE(LogReportRun::object(first, QStringLiteral("Memo9"))
                     .isEmpty()); // fields with the first part

    const QJsonObject second = r.band(1, QStringLiteral("MasterData1"));
    EXPECT_NEAR(num(second, "top"), kHeaderHeight, kEps);
    EXPECT_TRUE(LogReportRun::object(second, QStringLiteral("Memo9")).isEmpty());
    const QJsonObject log2 = LogReportRun::object(second, QStringLiteral("DBLogLOG"));
    // The continuation memo starts at the top of its band, as the row of fields is left out there.
    EXPECT_NEAR(num(log2, "top"), 0, kEps);
    EXPECT_EQ(text(log2).split(QStringLiteral("\r\n")).size(), 10);
    // The group footer follows the last part.
    const QJsonObject footer = r.band(1, QStringLiteral("GroupFooter1"));
    // No gap between the last part and the group footer.
    EXPECT_NEAR(num(footer, "top"), num(second, "top") + num(second, "height"), kEps);

    QStringList expected;
    for (int i = 1; i <= 79; ++i)
        expected.append(QStringLiteral("linha %1").arg(i));
    // Every line appears once and in order across the split.
    EXPECT_EQ(printedLogLines(r), expected);
}

TEST(LogReportEngine, ALaterTallEntryBeginsANewPageAndLeavesItsCaptionsBehind) {
    auto rows = oneLineEntries(2);
    // Entry 1 on page 1 leaves less room than a fresh page, so this tall entry starts page 2 and
    // splits from there into page 3.
    rows[1].log = linesText(79);
    LogReportRun r(rows);
    ASSERT_TRUE(r.run());
    ASSERT_EQ(r.pageCount(), 3);
    // Page 1: entry 1, its footer, the captions of entry 2 at the bottom.
    const QJsonArray page1 = r.bands(0);
    // Second to last, as the page footer is the last band.
    EXPECT_EQ(page1[page1.size() - 2][QStringLiteral("name")].toString(), "GroupHeader1");
    EXPECT_EQ(r.countBands(0, QStringLiteral("MasterData1")), 1);
    // Page 2: the first part directly under the page header, with the fields.
    const QJsonObject part1 = r.band(1, QStringLiteral("MasterData1"));
    EXPECT_NEAR(num(part1, "top"), kHeaderHeight, kEps);
    // ALTEROU, the action text from oneLineEntries, shows the row of fields came along with the
    // first part.
    EXPECT_EQ(text(LogReportRun::object(part1, QStringLiteral("Memo13"))), "ALTEROU");
    // (925.98487 − 18.89765 − 2 + 1) / 12.72 -> 71 lines.
    EXPECT_EQ(text(LogReportRun::object(part1, QStringLiteral("DBLogLOG")))
                  .split(QStringLiteral("\r\n"))
                  .size(),
              71);
    // 71 + 8 = 79: the remainder goes to page 3.
    const QJsonObject part2 = r.band(2, QStringLiteral("MasterData1"));
    EXPECT_EQ(text(LogReportRun::object(part2, QStringLiteral("DBLogLOG")))
                  .split(QStringLiteral("\r\n"))
                  .size(),
              8);
    // mid(1) drops entry 1's own line, leaving the tall entry's 79.
    EXPECT_EQ(printedLogLines(r).mid(1).size(), 79);
}

TEST(LogReportEngine, AnEntryOverManyPagesPrintsEachOfItsLinesOnceInOrder) {
    auto rows = oneLineEntries(3);
    // At about 71 lines a page the 3000 lines need over 40 pages; entries 1 and 3 frame them.
    rows[1].log = linesText(3000);
    LogReportRun r(rows);
    ASSERT_TRUE(r.run());
    EXPECT_GT(r.pageCount(), 40); // about 70 lines a page
    QStringList expected;
    for (int i = 1; i <= 3000; ++i)
        expected.append(QStringLiteral("linha %1").arg(i));
    const QStringList printed = printedLogLines(r);
    // 3002 = entry 1's line, the 3000 lines and entry 3's line; a repeat or loss at any page break
    // changes the count or the order.
    ASSERT_EQ(printed.size(), 3002);
    EXPECT_EQ(printed.mid(1, 3000), expected);
    EXPECT_EQ(printed.last(), "registro 3");
}

// The layout written a page at a time is the document's own indented text.
TEST(LogReportEngine, TheLayoutWrittenPageByPageIsTheWholeDocumentsText) {
    // Forty entries plus a 200-line entry give several pages; row 3 holds quotes, a backslash, a
    // tab and control bytes so both writers' JSON escaping is compared, and row 7 a null log.
    auto rows = oneLineEntries(40);
    rows[3].log =
        QVariant(QByteArray("aspas \" barra \\ tab\t ctl\x01\x1f\x7f a\xe7\xe3o \x80\r\n\r\nfim"));
    rows[5].log = linesText(200);
    rows[7].log = QVariant();
    LogReportRun r(rows);
    ASSERT_TRUE(r.run());
    ASSERT_GT(r.pageCount(), 3);
    // layoutDumpJson writes the preview pages a page at a time; its bytes must match the whole
    // dump serialized at once by QJsonDocument.
    EXPECT_EQ(report::layoutDumpJson(r.report.previewPages()),
              QJsonDocument(r.dump()).toJson(QJsonDocument::Indented));

    // Checked also with no rows, where only the page header and footer exist.
    LogReportRun empty({});
    ASSERT_TRUE(empty.run());
    EXPECT_EQ(report::layoutDumpJson(empty.report.previewPages()),
              QJsonDocument(empty.dump()).toJson(QJsonDocument::Indented));
}

TEST(LogReportEngine, ThePageCounterIsFilledWhenDrawn) {
    // Three one-line entries fit on one page.
    LogReportRun one(oneLineEntries(3));
    ASSERT_TRUE(one.run());
    ASSERT_EQ(one.pageCount(), 1);
    // The dumped text has the total already filled in.
    EXPECT_EQ(text(LogReportRun::object(one.band(0, QStringLiteral("PageFooter1")),
                                        QStringLiteral("SysMemo1"))),
              QStringLiteral("Página: 1 de 1"));
    // The prepared page keeps the macro; only drawing replaces it.
    const auto page = one.report.previewPages().page(0);
    // Walks the prepared page itself, not the dump, to see the text before the macro is replaced.
    bool found = false;
    for (const auto& b : page->bands) {
        for (const auto& o : b.objects) {
            if (o.name == QLatin1String("SysMemo1")) {
                // The page number is in at preparation; only the total waits for drawing.
                EXPECT_EQ(o.text, QStringLiteral("Página: 1 de [TotalPages#]"));
                found = true;
            }
        }
    }
    EXPECT_TRUE(found);

    // Forty entries take three pages; each footer gets its own number and the same total.
    LogReportRun three(oneLineEntries(40));
    ASSERT_TRUE(three.run());
    ASSERT_EQ(three.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(text(LogReportRun::object(three.band(p, QStringLiteral("PageFooter1")),
                                            QStringLiteral("SysMemo1"))),
                  QStringLiteral("Página: %1 de 3").arg(p + 1));
        EXPECT_NEAR(num(three.band(p, QStringLiteral("PageFooter1")), "top"), kFooterTop, kEps);
    }
}

TEST(LogReportEngine, HeaderShowsTheDayAndTheFiltersAsTheFieldsHoldThem) {
    LogReportRun r(oneLineEntries(1));
    ASSERT_TRUE(r.run());
    const QJsonObject header = r.band(0, QStringLiteral("PageHeader1"));
    // Memo22 shows the fixture's fixed day; each filter memo shows its caption followed by the
    // untouched mask text, spaces included.
    const struct {
        const char* memo;
        const char* text;
    } cases[] = {
        {"Memo22", "09.12.2016"},
        {"MData", "Data:   /  /     à   /  /    "},
        {"MHora", "Hora:   :   à   :  "},
        {"MUsuario", "Usuário: "},
        {"MAcao", "Ação: "},
        {"MTabela", "Tabela: "},
        {"MLog", "Conteúdo: "},
        {"Memo2", "Filtros"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(LogReportRun::object(header, QLatin1String(c.memo))),
                  QString::fromUtf8(c.text))
            << c.memo;

    const QJsonObject md = r.band(0, QStringLiteral("MasterData1"));
    // Field values of the first row from oneLineEntries.
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("Memo9"))), "01/12/2016");
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("Memo10"))), "09:30:15");
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("Memo5"))), "ANA");

    // Filled filters, and the design texts are back in the template after
    // the run.
    LogReportRun filled(oneLineEntries(1));
    // Assigned after construction; the before-print hook reads filters when the run happens, so
    // these take effect.
    filled.filters = {QStringLiteral("01/12/2016"), QStringLiteral("31/12/2016"),
                      QStringLiteral("08:00"),      QStringLiteral("18:00"),
                      QStringLiteral("ANA "),       QStringLiteral("ALTEROU"),
                      QStringLiteral("CLIENTES"),   QStringLiteral("preço")};
    ASSERT_TRUE(filled.run());
    const QJsonObject h = filled.band(0, QStringLiteral("PageHeader1"));
    EXPECT_EQ(text(LogReportRun::object(h, QStringLiteral("MData"))),
              QStringLiteral("Data: 01/12/2016 à 31/12/2016"));
    // The trailing space of the user filter is kept as typed.
    EXPECT_EQ(text(LogReportRun::object(h, QStringLiteral("MUsuario"))),
              QStringLiteral("Usuário: ANA "));
    EXPECT_EQ(text(LogReportRun::object(h, QStringLiteral("MLog"))),
              QStringLiteral("Conteúdo: preço"));
    // Reads the template, not the prepared page, to see the design text back after the run.
    auto* mdata = dynamic_cast<report::TbndMemoView*>(filled.report.reportPages()
                                                          .at(0)
                                                          ->findBand(QStringLiteral("PageHeader1"))
                                                          ->findObject(QStringLiteral("MData")));
    ASSERT_NE(mdata, nullptr);
    EXPECT_EQ(mdata->memo, QStringList{QStringLiteral("Data: 00/00/0000 à 00/00/0000")});
}

TEST(LogReportEngine, NullFieldsPrintEmptyAndLogTextsPrintUnexpanded) {
    auto rows = oneLineEntries(1);
    // Null date, time and string; the log text holds bracket expressions that a memo would
    // otherwise evaluate.
    rows[0].data = QDate();
    rows[0].hora = QTime();
    rows[0].tabela = QString();
    rows[0].log = QByteArray("valor [x] e [DBLog.\"ID\"] ficam");
    LogReportRun r(rows);
    ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
    const QJsonObject md = r.band(0, QStringLiteral("MasterData1"));
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("Memo9"))), "");
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("Memo10"))), "");
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("Memo20"))), "");
    // Field values are inserted as text and never parsed for brackets, unlike the filter texts in
    // the next test.
    EXPECT_EQ(text(LogReportRun::object(md, QStringLiteral("DBLogLOG"))),
              "valor [x] e [DBLog.\"ID\"] ficam");
}

TEST(LogReportEngine, ABracketInAFilterEndsTheRunOnTheFirstPage) {
    LogReportRun r(oneLineEntries(5));
    // The filter text goes into a header memo and is evaluated there, so [x] is an undeclared
    // identifier.
    r.filters.conteudo = QStringLiteral("[x]");
    EXPECT_FALSE(r.run());
    // The fixture joins title and message with a bar.
    ASSERT_EQ(r.errorBoxes.size(), 1);
    EXPECT_EQ(
        r.errorBoxes[0],
        QStringLiteral(
            "Error|The following error(s) have occured:\r\nMLog: Undeclared identifier: 'x'"));
    // The page that had been begun stays, empty.
    ASSERT_EQ(r.pageCount(), 1);
    // MLog is in the page header, so no band of the begun page was kept.
    EXPECT_TRUE(r.bands(0).isEmpty());
    // The result set is closed on the failure path too.
    EXPECT_EQ(r.source->closes, 1);
    // The template is as before the run.
    report::TbndReport pristine;
    report::loadLogReportTemplate(pristine);
    // Compares serialized templates, so the text the filter put into MLog must have been undone.
    EXPECT_EQ(report::saveTemplate(r.report), report::saveTemplate(pristine));
}

TEST(LogReportEngine, TheResultSetIsClosedAfterEveryRun) {
    LogReportRun ok(oneLineEntries(3));
    ASSERT_TRUE(ok.run());
    EXPECT_EQ(ok.source->closes, 1);
    EXPECT_FALSE(ok.source->active());

    LogReportRun failing(oneLineEntries(3));
    // Row 1 is the second entry: the first prints, then reading the second's LOG throws.
    failing.source->failReading(1, QStringLiteral("LOG"),
                                QStringLiteral("Record not found or changed by another user"));
    EXPECT_FALSE(failing.run());
    EXPECT_EQ(failing.source->closes, 1);
    ASSERT_EQ(failing.errorBoxes.size(), 1);
    // Only the end is checked; the data source's message follows the error box's heading.
    EXPECT_TRUE(failing.errorBoxes[0].endsWith(
        QStringLiteral("\r\nRecord not found or changed by another user")));
    // The pages finished before the error stay.
    EXPECT_EQ(failing.pageCount(), 1);
    EXPECT_EQ(failing.countBands(0, QStringLiteral("MasterData1")), 1);
}

TEST(LogReportEngine, AnEmptyResultStillGivesAPageWithHeaderAndFooter) {
    LogReportRun r({});
    ASSERT_TRUE(r.run());
    ASSERT_EQ(r.pageCount(), 1);
    const QJsonArray bands = r.bands(0);
    // Only the page header and footer, the footer still at its fixed top.
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0][QStringLiteral("name")].toString(), "PageHeader1");
    EXPECT_EQ(bands[1][QStringLiteral("name")].toString(), "PageFooter1");
    EXPECT_NEAR(bands[1][QStringLiteral("top")].toDouble(), kFooterTop, kEps);
}

TEST(LogReportEngine, ASecondRunShowsOnlyItsOwnPages) {
    LogReportRun r(oneLineEntries(20));
    ASSERT_TRUE(r.run());
    EXPECT_EQ(r.pageCount(), 2);
    // The first run closed the source, so it is reopened as a new search would.
    r.source->open(); // a new search
    ASSERT_TRUE(r.run());
    // Two, not four: the earlier run's pages are dropped when a run starts.
    EXPECT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.source->closes, 2);
}

} // namespace
} // namespace qir::test
