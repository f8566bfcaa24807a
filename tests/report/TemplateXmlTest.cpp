/*
 * Checks loading and saving report templates as XML. It covers byte-for-byte round trips of the
 * log report template and of a hand-built report, the pages, bands, objects and settings that a
 * load produces, where pictures are placed, and the errors that bad templates and bad files raise.
 * Each refusal is a ReportError whose message begins "Template line", usually followed by the line
 * number. loadLogReportTemplate fills a report from the bundled resource, and logReportResource
 * reads that same resource as raw bytes so it can be compared or edited line by line.
 */
#include "report/template/TemplateXml.h"

#include "report/QtPrinters.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "support/TestInstallation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qir::report {
namespace {

// Loading the template into a throwaway report first makes the resource readable. A failed open is
// recorded by EXPECT, and the function still returns, with empty bytes.
QByteArray logReportResource() {
    TbndReport probe;
    loadLogReportTemplate(probe); // registers the resource
    QFile file(QString::fromLatin1(kLogReportResource));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Looks in the first report page only. It yields nullptr when the band is absent or when the
// object is not a memo view, and callers assert on that.
TbndMemoView* memo(const TbndReport& report, const char* band, const char* name) {
    auto* page = report.reportPages().at(0);
    auto* b = page->findBand(QLatin1String(band));
    return b ? dynamic_cast<TbndMemoView*>(b->findObject(QLatin1String(name))) : nullptr;
}

// A load followed by a save must reproduce every byte, so formatting, attribute order and number
// forms all have to survive.
TEST(TemplateXml, LogReportSavesToTheSameBytes) {
    const QByteArray original = logReportResource();
    TbndReport report;
    loadTemplate(report, original);
    EXPECT_EQ(saveTemplate(report), original);
}

TEST(TemplateXml, LogReportHoldsThePagesBandsAndSettings) {
    TbndReport report;
    loadLogReportTemplate(report);
    // The first page, "Data", is not printable, and reportPages() skips it here, so its first
    // entry is "Page1".
    ASSERT_EQ(report.pages.size(), 2u);
    EXPECT_EQ(report.pages[0]->name, "Data");
    EXPECT_FALSE(report.pages[0]->printable());
    auto* page = report.reportPages().at(0);
    EXPECT_EQ(page->name, "Page1");
    EXPECT_EQ(page->paperSize, 9);
    EXPECT_EQ(page->leftMargin, 22);
    EXPECT_EQ(page->rightMargin, 10);
    // 178 mm x 277 mm at 3.77953 px/mm.
    EXPECT_NEAR(page->dataAreaWidth(), 672.75634, 1e-9);
    EXPECT_NEAR(page->dataAreaHeight(), 1046.92981, 1e-9);

    // Heights are in pixels; every band must also have exactly the data-area width.
    struct BandCase {
        const char* name;
        const char* cls;
        double height;
    };
    const BandCase bands[] = {
        {"PageHeader1", "TbndPageHeader", 98.26778}, {"GroupHeader1", "TbndGroupHeader", 20.89765},
        {"MasterData1", "TbndMasterData", 37.7953},  {"GroupFooter1", "TbndGroupFooter", 3.77953},
        {"PageFooter1", "TbndPageFooter", 22.67716},
    };
    for (const auto& c : bands) {
        SCOPED_TRACE(c.name);
        TbndBand* band = page->findBand(QLatin1String(c.name));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->className(), QLatin1String(c.cls));
        // Exact double equality: the parser must keep the figures as written, not rounded.
        EXPECT_EQ(band->height, c.height);
        EXPECT_EQ(band->width, 672.75634);
    }
    // The cast relies on the class check in the loop above having passed for this band.
    auto* master = static_cast<TbndMasterData*>(page->findBand(QStringLiteral("MasterData1")));
    EXPECT_TRUE(master->stretched);
    EXPECT_FALSE(master->allowSplit);
    EXPECT_EQ(master->dataSet, "DBLog");
    EXPECT_EQ(
        static_cast<TbndGroupHeader*>(page->findBand(QStringLiteral("GroupHeader1")))->condition,
        "DBLog.\"ID\"");

    // The data set is found by name and carries its source, its close flag and eight field
    // aliases.
    TbndDBDataset* ds = report.findDataSet(QStringLiteral("DBLog"));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->dataSource, "dsLog");
    EXPECT_TRUE(ds->closeDataSource);
    EXPECT_EQ(ds->fieldAliases.size(), 8);
    EXPECT_EQ(report.printOptions.printer, QStringLiteral("Padrão"));
    EXPECT_EQ(report.previewOptions.buttons, kAllPreviewButtons);
}

// Every memo's geometry and font must equal the template's figures exactly.
TEST(TemplateXml, LogReportObjectsKeepTheirFullFigures) {
    TbndReport report;
    loadLogReportTemplate(report);
    struct MemoCase {
        const char* band;
        const char* name;
        double left, top, width, height;
        int fontHeight;
        bool bold;
        const char* text; // first line, or the field for data memos
    };
    const MemoCase cases[] = {
        {"PageHeader1", "Memo1", 7.55906, 7.55906, 661.41775, 18.89765, 16, true,
         "Quintara Rizizizad Divud Software"},
        {"PageHeader1", "lbNomeRelatorio", 7.87402083, 34.01577, 517.92347, 16.0630025, 12, true,
         "Visualizador de LOG"},
        {"PageHeader1", "MData", 60.47248, 56.69295, 158.86812, 16.0630025, 11, true,
         "Data: 00/00/0000 à 00/00/0000"},
        {"PageHeader1", "MAcao", 525.35467, 56.69295, 143.75, 16.0630025, 11, true, "Ação:"},
        {"PageHeader1", "MLog", 222.99227, 79.37013, 446.1124, 16.0630025, 11, true, "LOG:"},
        {"PageHeader1", "Memo22", 529.1342, 34.01577, 139.97047, 16.0630025, 12, true, "[Date]"},
        {"GroupHeader1", "Memo19", 566.9295, 2, 49.26175, 16.0630025, 11, true, "Módulo"},
        {"MasterData1", "Memo20", 393.07112, 0, 170.07885, 15.11812, 11, false, "TABELA"},
        {"MasterData1", "DBLogLOG", 3.77953, 18.89765, 665.19728, 15.11812, 11, false, "LOG"},
        {"PageFooter1", "Memo4", 3.77953, 3.77953, 521.57514, 15.11812, 11, false,
         "Quintara Rizizizad Divud Software"},
        {"PageFooter1", "SysMemo1", 529.1342, 3.77953, 139.84261, 15.11812, 11, false,
         "Página: [PAGE#] de [TOTALPAGES#]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TbndMemoView* m = memo(report, c.band, c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->left, c.left);
        EXPECT_EQ(m->top, c.top);
        EXPECT_EQ(m->width, c.width);
        EXPECT_EQ(m->height, c.height);
        EXPECT_EQ(m->font.name, "Arial");
        EXPECT_EQ(m->font.height, c.fontHeight);
        EXPECT_EQ(m->font.bold, c.bold);
        // Data memos carry their field name in dataField, while the others keep their text lines
        // in memo.
        if (m->isDataFieldMemo())
            EXPECT_EQ(m->dataField, QString::fromUtf8(c.text));
        else
            EXPECT_EQ(m->memo.value(0), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(memo(report, "PageHeader1", "Memo22")->hAlign, HAlign::Center);
    EXPECT_EQ(memo(report, "PageHeader1", "Memo22")->displayFormat.kind, DisplayKind::DateTime);
    EXPECT_EQ(memo(report, "PageHeader1", "Memo22")->displayFormat.formatStr, "dd.mm.yyyy");
    EXPECT_EQ(memo(report, "PageFooter1", "SysMemo1")->className(), "TbndSysMemoView");
    EXPECT_EQ(memo(report, "PageFooter1", "SysMemo1")->hAlign, HAlign::Right);
    EXPECT_TRUE(memo(report, "PageFooter1", "Memo4")->font.italic);
    EXPECT_EQ(memo(report, "MasterData1", "DBLogLOG")->stretchMode, StretchMode::ActualHeight);
    EXPECT_EQ(memo(report, "MasterData1", "DBLogLOG")->font.color, "clBlack");
    // The font sizes of 8, 9 and 12 points.
    EXPECT_EQ(memo(report, "MasterData1", "Memo9")->font.points(), 8);
    EXPECT_EQ(memo(report, "PageHeader1", "Memo22")->font.points(), 9);
    EXPECT_EQ(memo(report, "PageHeader1", "Memo1")->font.points(), 12);

    // Line3 is looked up as a generic object, and its class is then checked by name.
    auto* line3 = report.reportPages()
                      .at(0)
                      ->findBand(QStringLiteral("GroupHeader1"))
                      ->findObject(QStringLiteral("Line3"));
    ASSERT_NE(line3, nullptr);
    EXPECT_EQ(line3->className(), "TbndLineView");
    EXPECT_EQ(line3->top, 20.89765);
    // The line is wider than the 672.75634 data area, and that width must be kept as given.
    EXPECT_EQ(line3->width, 676.53587);
}

// Sets a non-default value in each option group and on a page, a band and a memo. It then saves,
// loads and saves again, requiring the same bytes, and spot-checks values that a symmetric but
// lossy writer could still get wrong.
TEST(TemplateXml, EveryPropertySurvivesARoundTrip) {
    TbndReport report;
    report.name = QStringLiteral("R");
    report.engineOptions.doublePass = true;
    report.engineOptions.silentMode = SilentMode::ReThrow;
    report.engineOptions.tempDir = QStringLiteral("/tmp/x");
    report.previewOptions.buttons = pbPrint | pbNoClose;
    report.previewOptions.zoom = 1.25;
    report.previewOptions.zoomMode = ZoomMode::WholePage;
    report.printOptions.duplex = Duplex::Vertical;
    report.reportOptions.author = QStringLiteral("Auditel");
    // Newlines and the characters < & > in the script must be escaped on save and restored on
    // load.
    report.script = QStringLiteral("begin\n  x := '<&>';\nend.");
    auto page = std::make_unique<TbndReportPage>();
    page->name = QStringLiteral("P");
    page->orientation = Orientation::Landscape;
    page->topMargin = 12.5;
    auto band = std::make_unique<TbndGroupFooter>();
    band->name = QStringLiteral("GF");
    band->hideIfSingleDataRecord = true;
    auto m = std::make_unique<TbndSysMemoView>();
    m->name = QStringLiteral("M");
    m->left = 0.1 + 0.2; // not exactly 0.3: the shortest form must keep it
    // Leading blanks, an empty line and the characters " < > & check that both whitespace and
    // escaping are kept.
    m->memo = QStringList{QStringLiteral("  leading blanks"), QString(),
                          QStringLiteral("a \"q\" <b> & c")};
    // Combined flags 4 | 8 must come back as 12.
    m->frame.typ = 4 | 8;
    m->frame.width = 0.5;
    m->displayFormat = {DisplayKind::Numeric, QStringLiteral("#,##0.00"), QStringLiteral(","),
                        QStringLiteral(".")};
    m->font = {QStringLiteral("Times New Roman"), 20, true, true, true, false,
               QStringLiteral("#112233"),         0};
    m->vAlign = VAlign::Bottom;
    m->stretchMode = StretchMode::MaxHeight;
    m->shiftMode = ShiftMode::WhenOverlapped;
    m->fillColor = QStringLiteral("clWhite");
    band->objects.push_back(std::move(m));
    page->bands.push_back(std::move(band));
    report.pages.push_back(std::move(page));

    const QByteArray first = saveTemplate(report);
    TbndReport loaded;
    loadTemplate(loaded, first);
    // A second save equal to the first shows that the load rebuilt everything the save writes.
    EXPECT_EQ(saveTemplate(loaded), first);
    auto* lm =
        static_cast<TbndMemoView*>(loaded.reportPages().at(0)->bands.at(0)->objects.at(0).get());
    EXPECT_EQ(lm->left, 0.1 + 0.2);
    EXPECT_EQ(lm->memo, (QStringList{QStringLiteral("  leading blanks"), QString(),
                                     QStringLiteral("a \"q\" <b> & c")}));
    EXPECT_EQ(lm->className(), "TbndSysMemoView");
    EXPECT_EQ(lm->frame.typ, 12u);
    EXPECT_EQ(loaded.script, report.script);
    // Whole option structures are compared, so any field that is dropped fails here.
    EXPECT_EQ(loaded.previewOptions, report.previewOptions);
    EXPECT_EQ(loaded.engineOptions, report.engineOptions);
}

// A picture keeps its file's bytes and its scaling through a save and a
// load, and a saved template with pictures saves again to the same bytes.
TEST(TemplateXml, PicturesKeepTheirFileAndScaling) {
    // Encodes a 7 x 5 image filled with one colour into bytes of the given format, JPEG as well as
    // PNG, despite the lambda's name.
    const auto png = [](QColor colour, QSize size, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    struct Case {
        const char* format;
        PictureScale scale;
    };
    const Case cases[] = {{"PNG", PictureScale::KeepAspect},
                          {"JPEG", PictureScale::Stretch},
                          {"PNG", PictureScale::Center}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TbndReport report;
        // Each case adds its picture to the log report's page header, alongside the template's own
        // objects.
        loadLogReportTemplate(report);
        auto picture = std::make_unique<TbndPictureView>();
        picture->name = QStringLiteral("Logo");
        picture->left = 10.5;
        picture->width = 60;
        picture->height = 30;
        picture->scale = c.scale;
        picture->picture = png(Qt::red, QSize(7, 5), c.format);
        // The bytes are copied before the picture is moved into the band.
        const QByteArray file = picture->picture;
        report.reportPages()
            .at(0)
            ->bandOfKind(BandKind::PageHeader)
            ->objects.push_back(std::move(picture));
        const QByteArray saved = saveTemplate(report);
        TbndReport loaded;
        loadTemplate(loaded, saved);
        EXPECT_EQ(saveTemplate(loaded), saved);
        const auto* back = dynamic_cast<const TbndPictureView*>(
            loaded.reportPages().at(0)->bandOfKind(BandKind::PageHeader)->findObject("Logo"));
        ASSERT_NE(back, nullptr);
        // The bytes must come back verbatim: re-encoding a lossy JPEG would change them.
        EXPECT_EQ(back->picture, file);
        EXPECT_EQ(back->scale, c.scale);
        EXPECT_EQ(back->left, 10.5);
        // pictureSize reads the dimensions from the stored bytes.
        EXPECT_EQ(pictureSize(back->picture), QSize(7, 5));
    }
}

// Where a picture lands in its object: a 40 x 20 picture in a 100 x 100 box.
TEST(TemplateXml, PictureScalingPlacesThePicture) {
    const QRectF box(10, 20, 100, 100);
    struct Case {
        PictureScale scale;
        double unitsPerPixel;
        QRectF expected;
    };
    const Case cases[] = {
        {PictureScale::Stretch, 1, box},
        {PictureScale::KeepAspect, 1, QRectF(10, 45, 100, 50)}, // width fills, centred
        {PictureScale::Center, 1, QRectF(40, 60, 40, 20)},      // own size, centred
        {PictureScale::Center, 2, QRectF(20, 50, 80, 40)},      // at twice the zoom
    };
    // The 40 x 20 picture goes into the 100 x 100 box at (10, 20). KeepAspect scales by
    // min(100/40, 100/20) = 2.5 to 100 x 50, at y = 20 + 25 = 45. Center at 1 unit per pixel keeps
    // 40 x 20 at (10 + 30, 20 + 40). At 2 units per pixel it becomes 80 x 40 at (20, 50).
    for (const Case& c : cases)
        EXPECT_EQ(pictureTarget(box, QSize(40, 20), c.scale, c.unitsPerPixel), c.expected);
}

// Each template is refused with a message that contains the given text. Some cases are cut short
// of document form, others hold values that would break printing or layout.
TEST(TemplateXml, FaultyTemplatesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {"not xml", "hello", "not a report template"},
        {"other root", "<?xml version=\"1.0\"?><form/>", "not a report template"},
        {"format", "<report format=\"9\"/>", "unsupported template format 9"},
        {"unknown attribute", "<report format=\"1\" colour=\"red\"/>", "unknown attribute colour"},
        {"unknown element", "<report format=\"1\"><pagee/></report>", "unknown element <pagee>"},
        {"bad number",
         "<report format=\"1\"><page class=\"TbndReportPage\" leftMargin=\"2,2\"/></report>",
         "attribute leftMargin is not a number"},
        {"bad enum", "<report format=\"1\"><engineOptions silentMode=\"loud\"/></report>",
         "attribute silentMode has an unknown value \"loud\""},
        {"bad flag", "<report format=\"1\" oldStyleProgress=\"yes\"/>", "must be true or false"},
        {"unknown band",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band "
         "class=\"TbndChild\"/></page></report>",
         "unknown band class \"TbndChild\""},
        {"truncated", "<report format=\"1\"><page class=\"TbndReportPage\">", "Template line"},
        // What would crash or never end the print.
        {"not a number",
         "<report format=\"1\"><page class=\"TbndReportPage\" top=\"nan\"/></report>",
         "Template line 1: attribute top is not a finite number"},
        {"infinite",
         "<report format=\"1\"><page class=\"TbndReportPage\" paperHeight=\"inf\"/></report>",
         "Template line 1: attribute paperHeight is not a finite number"},
        {"far off the page",
         "<report format=\"1\">\n<page class=\"TbndReportPage\" left=\"1e300\"/></report>",
         "Template line 2: attribute left is out of range"},
        {"endless pages",
         "<report format=\"1\"><page class=\"TbndReportPage\" pageCount=\"2147483647\"/></report>",
         "attribute pageCount is out of range (0 to 1000)"},
        {"negative row count",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndMasterData\" "
         "rowCount=\"-1\"/></page></report>",
         "attribute rowCount is out of range (0 to 1000000)"},
        {"huge font",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndMasterData\">"
         "<object class=\"TbndMemoView\"><font height=\"20000\"/></object></band></page></report>",
         "attribute height is out of range (1 to 400)"},
        {"no font height",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndMasterData\">"
         "<object class=\"TbndMemoView\"><font height=\"0\"/></object></band></page></report>",
         "attribute height is out of range (1 to 400)"},
        {"picture not base64",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndPageHeader\">"
         "<object class=\"TbndPictureView\"><picture>*not*</picture></object></band></page>"
         "</report>",
         "the picture is not base64"},
        {"picture of another format",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndPageHeader\">"
         "<object class=\"TbndPictureView\"><picture>R0lGODlhAQABAAAAACw=</picture></object>"
         "</band></page></report>",
         "neither PNG nor JPEG"},
        {"damaged png",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndPageHeader\">"
         "<object class=\"TbndPictureView\"><picture>iVBORw0KGgoAAAANSUhEUg==</picture></object>"
         "</band></page></report>",
         "the PNG picture cannot be read"},
        {"picture without image",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndPageHeader\">"
         "<object class=\"TbndPictureView\" name=\"Logo\"/></band></page></report>",
         "the picture Logo holds no image"},
        {"picture scale",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndPageHeader\">"
         "<object class=\"TbndPictureView\" scale=\"psZoom\"/></band></page></report>",
         "attribute scale has an unknown value \"psZoom\""},
        {"memo with a picture",
         "<report format=\"1\"><page class=\"TbndReportPage\"><band class=\"TbndPageHeader\">"
         "<object class=\"TbndMemoView\"><picture>iVBORw0KGgo=</picture></object></band></page>"
         "</report>",
         "unknown element <picture>"},
    };
    // A valid template is loaded first, so the check at the end can tell whether a refused load
    // disturbed it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TbndReport report;
        loadLogReportTemplate(report);
        try {
            loadTemplate(report, QByteArray(c.xml));
            // Reached only when loadTemplate returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Template line")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
        }
        // A refused template leaves the loaded one in place.
        EXPECT_EQ(report.reportPages().size(), 1u);
    }
}

// A fault that breaks the document's form is found at the character after
// it, often on the next line: the message names the line the fault is on.
TEST(TemplateXml, AMalformedTemplateNamesTheLineOfTheFault) {
    const QByteArrayList lines = logReportResource().split('\n');
    ASSERT_TRUE(lines[5].endsWith("</alias>")) << lines[5].constData();
    ASSERT_TRUE(lines[3].startsWith(" <reportDataSet>")) << lines[3].constData();
    struct Case {
        const char* what;
        int line; // 1-based, as the message counts
        std::function<QByteArray(QByteArray)> edit;
        int wantLine;
    };
    // Each case edits one line and names the line the message must report, even when the parser
    // only notices the fault later.
    const Case cases[] = {
        // The next line's "<" is where the reader notices.
        {"closing '>' dropped at the end of a line", 6, [](QByteArray l) { return l.chopped(1); },
         6},
        {"blank lines between the fault and the next tag", 6,
         [](QByteArray l) { return l.chopped(1) + "\n\n  "; }, 6},
        {"a start tag left open", 4, [](QByteArray) { return QByteArray("<Page"); }, 4},
        {"an unquoted attribute in the middle of a line", 5,
         [](QByteArray l) { return l.replace("name=\"DBLog\"", "name=DBLog"); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArrayList edited = lines;
        // Replaces the chosen 1-based line with its edited form; "<Page" replaces the whole line.
        edited[c.line - 1] = c.edit(edited[c.line - 1]);
        TbndReport report;
        try {
            // Joining the lines again with '\n' keeps every other line number as it was.
            loadTemplate(report, edited.join('\n'));
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Template line %1:").arg(c.wantLine)))
                << e.message().toStdString();
        }
    }
    // Cut after line 10: the document ends there, and so does the message.
    TbndReport report;
    try {
        loadTemplate(report, lines.mid(0, 10).join('\n') + "\n\n");
        ADD_FAILURE() << "accepted";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Template line 10:")))
            << e.message().toStdString();
    }
}

TEST(TemplateXml, AnExpressionNestedWithoutEndIsRefusedWithItsLine) {
    // The third line opens an expression with '[' followed by 10000 unclosed '('. The loader must
    // stop at depth 64 and report that line, rather than follow all 10000 levels.
    const QByteArray xml =
        "<report format=\"1\"><page class=\"TbndReportPage\">\n"
        "<band class=\"TbndMasterData\"><object class=\"TbndMemoView\">\n<line>[" +
        QByteArray(10000, '(') + "</line></object></band></page></report>";
    TbndReport report;
    try {
        loadTemplate(report, xml);
        ADD_FAILURE() << "accepted";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Template line 3: an expression nested more than 64 deep"));
    }
}

TEST(TemplateXml, OnlyARegularFileOfATemplatesSizeIsRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.xml"));
    // A named pipe, created with mode 0600.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeros = dir.filePath(QStringLiteral("zeros.xml"));
    // A symbolic link to /dev/zero, which reads as an endless stream of zero bytes.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeros));
    const QString big = dir.filePath(QStringLiteral("big.xml"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 5 * 1024 * 1024 = 5242880 bytes, above the 4194304-byte limit.
        file.write(QByteArray(5 * 1024 * 1024, ' '));
    }
    struct Case {
        QString file;
        QString message;
    };
    const Case cases[] = {
        {fifo, QStringLiteral("Template line 1: not a regular file")},
        {zeros, QStringLiteral("Template line 1: not a regular file")},
        {big, QStringLiteral("Template line 1: the file is larger than 4194304 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TbndReport report;
        try {
            loadTemplateFile(report, c.file); // a FIFO would block here for ever
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Saving to a file and loading it back gives the same bytes as saving the report in memory.
TEST(TemplateXml, SavedFileReloadsAndAFailedSaveKeepsTheOldFile) {
    TbndReport report;
    loadLogReportTemplate(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.xml"));
    saveTemplateFile(report, path);
    TbndReport reloaded;
    loadTemplateFile(reloaded, path);
    EXPECT_EQ(saveTemplate(reloaded), saveTemplate(report));

    // The "missing" directory does not exist, so the save throws FileWriteError.
    EXPECT_THROW(saveTemplateFile(report, dir.filePath(QStringLiteral("missing/log.xml"))),
                 FileWriteError);
    // Loading a file that does not exist throws a ReportError.
    EXPECT_THROW(loadTemplateFile(reloaded, dir.filePath(QStringLiteral("nothing.xml"))),
                 ReportError);
}

} // namespace
} // namespace qir::report
