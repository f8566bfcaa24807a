// The preview window: ShowReport preparing inside the window's event loop,
// the options it applies, navigation, find, thumbnails, save and open,
// export and the print button without printers.
#include "PreviewTestSupport.h"
#include "RecordingPreviewDialogs.h"
#include "core/Error.h"
#include "report/LogReportFixture.h"
#include "report/QtPrinters.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/export/PreparedReportDocument.h"
#include "report/preview/PageView.h"
#include "report/preview/PreparedReportFile.h"
#include "report/preview/ReportPrinting.h"
#include "report/preview/ShowReport.h"
#include "support/RecordingDialogs.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qir::test {
namespace {

using preview::PreviewWindow;

// The page footer's counter text of page `index` as the exports read it now.
QString footerCounter(report::TbndReport& report, int index) {
    // A new PreparedReportDocument is built on each call, so the text reflects the report's pages
    // at that moment. A page without an object named SysMemo1 gives an empty string.
    const auto page = exports::PreparedReportDocument(report).page(index);
    for (const auto& o : page.objects) {
        if (o.name == QLatin1String("SysMemo1"))
            return o.text;
    }
    return {};
}

// Waits up to 60 s and keeps only standard output. A tool that is absent gives an empty string, so
// the tests' content checks fail instead of crashing.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // The result of the wait is not checked; a run that times out yields whatever output was read
    // by then.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test gets its own filter registry with the standard filters, a fresh temporary folder, and
// the dialog recorders. Messages land in boxes.messages, and previewBoxes supplies answers such as
// saveAnswer and openAnswer.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { exports::registerStandardFilters(filters); }

    // Calls `probe` every few milliseconds while ShowReport runs (also from
    // inside the run, which lets the event loop handle timers after each
    // page) until `probe` returns true; then the window is closed.
    void showReport(LogReportRun& r, const std::function<bool(PreviewWindow&)>& probe) {
        QTimer timer;
        // At 2 ms the probe runs between pages of a long run, because the run hands control to the
        // event loop after each page.
        timer.setInterval(2);
        // Set once the probe succeeds, so later ticks skip the probe while a window that was still
        // preparing stays open.
        bool done = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            PreviewWindow* w = shownPreview();
            if (!w || done)
                return;
            if (probe(*w)) {
                done = true;
                // A close while preparing is refused, as the cancel test checks, so it is only
                // tried once the run is over.
                if (!w->preparing())
                    w->close();
            }
        });
        timer.start();
        // A test that fails to close the window must not hang the suite.
        QTimer::singleShot(60000, [] {
            if (PreviewWindow* w = shownPreview()) {
                ADD_FAILURE() << "the preview was still open";
                // Cancel comes before close because close is refused while a run is going on.
                w->action(QStringLiteral("btnClose"))->trigger(); // Cancel while preparing
                w->close();
            }
        });
        // Blocks in the preview's event loop until the window is closed; the timers above do all
        // the work meanwhile.
        preview::ShowReport(r.report, preview::PreviewHost{&filters, nullptr}, true);
    }

    exports::ExportFilterRegistry filters;
    RecordingDialogs boxes;
    RecordingPreviewDialogs previewBoxes;
    QTemporaryDir dir;
};

TEST_F(PreviewTest, PreparesInsideTheOpenPreviewAndShowsTheFinalCountWhenDone) {
    // 40 entries at 15 a page make 3 pages.
    LogReportRun r(oneLineEntries(40)); // 15 entries a page: 3 pages
    r.report.previewOptions.zoomMode = report::ZoomMode::WholePage;
    r.report.previewOptions.allowEdit = false;
    bool sawEmptyWindow = false;
    QString closeText;
    QStringList counters;
    double zoom = 0;
    QSize viewport;
    QSizeF page;
    bool maximized = false;
    showReport(r, [&](PreviewWindow& w) {
        // The window is up and idle before the first page exists, which shows the run starts from
        // inside the open window.
        if (w.pageCount() == 0 && !w.preparing()) {
            sawEmptyWindow = true; // open before a single page was prepared
            return false;
        }
        // Ticks during the run are skipped, so the counters below are read only after the final
        // page count is known.
        if (w.preparing() || w.pageCount() == 0)
            return false;
        closeText = w.action(QStringLiteral("btnClose"))->text();
        for (int i = 0; i < w.pageCount(); ++i)
            counters.append(footerCounter(r.report, i));
        zoom = w.zoom();
        viewport = w.findChild<QScrollArea*>(QStringLiteral("PageScroll"))->viewport()->size();
        page = w.pageView()->paperSize();
        maximized = w.isMaximized();
        return true;
    });
    EXPECT_TRUE(sawEmptyWindow);
    EXPECT_EQ(closeText, QStringLiteral("Close"));
    // Every footer reads "de 3", so pages made before the count was known were updated afterwards.
    EXPECT_EQ(counters,
              (QStringList{QStringLiteral("Página: 1 de 3"), QStringLiteral("Página: 2 de 3"),
                           QStringLiteral("Página: 3 de 3")}));
    EXPECT_TRUE(maximized);
    // Whole page: the page fits the viewport in both directions, one side tight.
    EXPECT_LE(page.width() * zoom, viewport.width());
    EXPECT_LE(page.height() * zoom, viewport.height());
    // The tight side: the page height is within twice the margin plus 2 px of the viewport height,
    // so the page is not merely drawn small.
    EXPECT_GT(page.height() * zoom, viewport.height() - 2 * preview::kPageViewMargin - 2);
    // ShowReport returned, so no preview is visible any more.
    EXPECT_EQ(shownPreview(), nullptr);
    EXPECT_TRUE(r.errorBoxes.isEmpty());
}

TEST_F(PreviewTest, PagesShownDuringPreparationCountOnlyTheFinishedPagesAndCancelStopsTheRun) {
    // 3000 entries at 15 a page make 200 pages.
    LogReportRun r(oneLineEntries(3000)); // 200 pages when run to the end
    QString closeTextWhileRunning;
    QString counterWhileRunning;
    int countWhileRunning = 0;
    bool stayedOpen = false;
    bool cancelled = false;
    QString closeTextAfter;
    int countAfter = 0;
    QString counterAfter;
    QImage drawnWhileRunning;
    showReport(r, [&](PreviewWindow& w) {
        if (!cancelled) {
            // Waits until at least four pages are finished while the run is still going.
            if (!w.preparing() || w.pageCount() < 4)
                return false;
            countWhileRunning = w.pageCount();
            closeTextWhileRunning = w.action(QStringLiteral("btnClose"))->text();
            // Mid-run, page 1's footer counts only the pages finished so far, not the final 200.
            counterWhileRunning = footerCounter(r.report, 0);
            drawnWhileRunning = w.pageView()->grab().toImage();
            w.close(); // refused while preparing
            stayedOpen = w.isVisible();
            w.action(QStringLiteral("btnClose"))->trigger(); // Cancel
            // The next ticks take the second branch and wait for the run to stop.
            cancelled = true;
            return false;
        }
        if (w.preparing())
            return false;
        // The run ended at the Cancel; the window stays with what was
        // finished, and its button closes it again.
        closeTextAfter = w.action(QStringLiteral("btnClose"))->text();
        countAfter = w.pageCount();
        counterAfter = footerCounter(r.report, 0);
        w.action(QStringLiteral("btnClose"))->trigger();
        return true;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(closeTextWhileRunning, QStringLiteral("Cancel"));
    EXPECT_EQ(counterWhileRunning, QStringLiteral("Página: 1 de %1").arg(countWhileRunning));
    EXPECT_FALSE(drawnWhileRunning.isNull());
    EXPECT_EQ(closeTextAfter, QStringLiteral("Close"));
    // Stopped half-way: right after the Cancel, long before its 200 pages.
    EXPECT_GE(countAfter, countWhileRunning);
    // Allows up to two pages finished between the reading and the Cancel taking effect.
    EXPECT_LE(countAfter, countWhileRunning + 2);
    // After the cancel, the footers show the count of the pages that were kept.
    EXPECT_EQ(counterAfter, QStringLiteral("Página: 1 de %1").arg(countAfter));
    EXPECT_EQ(shownPreview(), nullptr);
}

TEST_F(PreviewTest, ARunThatRaisesFromTheTimerIsReportedAndTheWindowStaysUsable) {
    // A run that keeps a copy of its template saves it to a temporary file
    // first; a temporary folder that is gone makes that fail.
    LogReportRun r(oneLineEntries(3));
    // With both set, the run saves its template to tempDir first; that folder does not exist, so
    // the save fails.
    r.report.engineOptions.destroyForms = true;
    r.report.engineOptions.useFileCache = true;
    r.report.engineOptions.tempDir = dir.filePath(QStringLiteral("gone"));
    PreviewWindow w(r.report, &filters);
    // The failure is caught inside prepareReport and shown as one error message instead of
    // escaping.
    EXPECT_NO_THROW(w.prepareReport());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].title, QStringLiteral("AuditelQir Quintara"));
    EXPECT_EQ(boxes.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(
        boxes.messages[0].text.startsWith(QStringLiteral("Cannot save the report template in ")))
        << boxes.messages[0].text.toStdString();
    // After the failure the window is idle again and its button reads Close, not Cancel.
    EXPECT_FALSE(w.preparing());
    EXPECT_EQ(w.action(QStringLiteral("btnClose"))->text(), QStringLiteral("Close"));

    // With a usable folder the next run prepares its pages.
    r.report.engineOptions.tempDir = dir.path();
    w.prepareReport();
    EXPECT_EQ(w.pageCount(), 1);
    EXPECT_EQ(boxes.messages.size(), 1u);
}

TEST_F(PreviewTest, APageThatCannotBeReadBackIsReportedFromKeysAndToolbar) {
    // Every finished page but the first two and the newest goes to the page
    // cache file; a file cut short afterwards cannot give them back.
    LogReportRun r(oneLineEntries(300));
    r.report.engineOptions.useFileCache = true;
    // A zero memory limit sends every page it can to the cache file.
    r.report.engineOptions.maxMemSize = 0;
    r.report.engineOptions.tempDir = dir.path();
    PreviewWindow w(r.report, &filters);
    w.prepareReport();
    ASSERT_GE(w.pageCount(), 5);
    ASSERT_GT(r.report.previewPages().pagesWrittenOut(), 0);
    // The cache file may have no name in the folder (Linux makes it
    // unnamed): it is found among this process's open files.
    QString cacheFile;
    // Each entry of /proc/self/fd is a link to an open file; the one that points into the test
    // folder is the cache.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // readlink does not add a terminating zero; the zeroed buffer, read with one byte less
        // than its size, keeps one.
        char target[4096] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 &&
            QFile::decodeName(target).startsWith(dir.path()))
            cacheFile = fds.filePath(fd);
    }
    ASSERT_FALSE(cacheFile.isEmpty());
    // Truncating through the /proc link cuts the very file the window holds open, whatever its
    // name.
    ASSERT_TRUE(QFile(cacheFile).resize(0));

    w.action(QStringLiteral("btnFirst"))->trigger();
    // Page 2 is still in memory, so moving to it raises no message.
    EXPECT_NO_THROW(QTest::keyClick(&w, Qt::Key_PageDown)); // page 2, in memory
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_NO_THROW(QTest::keyClick(&w, Qt::Key_PageDown)); // page 3, from the file
    // Pages 3 and 4 both come from the truncated file; each gives an error message, hence at least
    // two.
    EXPECT_NO_THROW(w.action(QStringLiteral("btnNext"))->trigger());
    ASSERT_GE(boxes.messages.size(), 2u);
    for (const auto& m : boxes.messages) {
        EXPECT_EQ(m.title, QStringLiteral("AuditelQir Quintara"));
        EXPECT_EQ(m.icon, MessageIcon::Error);
    }
    // The pages still in memory show as before.
    const std::size_t reported = boxes.messages.size();
    // Page 1 stays in memory, so going back to it adds no message.
    w.action(QStringLiteral("btnFirst"))->trigger();
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(boxes.messages.size(), reported);
}

TEST_F(PreviewTest, ASecondShowReportShowsOnlyTheNewRun) {
    LogReportRun r(oneLineEntries(40));
    int first = 0;
    int second = 0;
    // The assignment inside the condition records the count on the tick that ends each probe.
    showReport(r, [&](PreviewWindow& w) { return !w.preparing() && (first = w.pageCount()) > 0; });
    showReport(r, [&](PreviewWindow& w) { return !w.preparing() && (second = w.pageCount()) > 0; });
    EXPECT_EQ(first, 3);
    // The second window shows 3 pages, not 6: the first run's pages are not kept alongside.
    EXPECT_EQ(second, 3);
}

TEST_F(PreviewTest, ToolbarFollowsTheButtonsAndTheExportMenuListsEveryFilter) {
    LogReportRun r(oneLineEntries(2));
    ASSERT_TRUE(r.run());
    struct Case {
        const char* name;
        unsigned buttons;
        bool allowEdit;
        QStringList visible;
        QStringList hidden;
    };
    // Each case gives a button mask and edit flag, the actions that must show, and those that must
    // hide.
    const std::vector<Case> cases{
        {"all twelve, edit off",
         report::kAllPreviewButtons,
         false,
         {"btnPrint", "btnOpen", "btnSave", "btnExport", "btnPdf", "btnZoomIn", "btnZoomOut",
          "btnFullScreen", "btnFind", "btnOutline", "btnThumbnails", "btnPageSettings", "btnEdit",
          "btnFirst", "btnLast", "btnClose"},
         {}},
        {"print and navigator only, no close",
         report::pbPrint | report::pbNavigator | report::pbNoClose,
         true,
         {"btnPrint", "btnFirst", "btnNext"},
         {"btnOpen", "btnSave", "btnExport", "btnPdf", "btnZoomIn", "btnFind", "btnEdit",
          "btnClose"}},
        {"zoom without full screen",
         report::pbZoom | report::pbNoFullScreen,
         true,
         {"btnZoomIn", "btnZoomOut", "btnClose"},
         {"btnFullScreen", "btnPrint"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.report.previewOptions.buttons = c.buttons;
        r.report.previewOptions.allowEdit = c.allowEdit;
        PreviewWindow w(r.report, &filters);
        for (const QString& name : c.visible)
            EXPECT_TRUE(w.action(name)->isVisible()) << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(w.action(name)->isVisible()) << name.toStdString();
        // When shown, the edit button is enabled exactly when allowEdit is set.
        if (w.action(QStringLiteral("btnEdit"))->isVisible()) {
            EXPECT_EQ(w.action(QStringLiteral("btnEdit"))->isEnabled(), c.allowEdit);
        }
    }
    PreviewWindow w(r.report, &filters);
    QStringList menu;
    for (QAction* a : w.findChild<QMenu*>(QStringLiteral("ExportMenu"))->actions())
        menu.append(a->text());
    // One menu entry per registered filter, in registry order, each being its description followed
    // by "...".
    ASSERT_EQ(menu.size(), 11);
    for (std::size_t i = 0; i < filters.filters().size(); ++i)
        EXPECT_EQ(menu[int(i)], filters.filters()[i]->description() + QStringLiteral("..."));
    // An empty report name gives the title Preview; a set name becomes the title.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Preview"));
    r.report.reportOptions.name = QStringLiteral("Relatório de LOG");
    EXPECT_EQ(PreviewWindow(r.report, &filters).windowTitle(), QStringLiteral("Relatório de LOG"));
}

TEST_F(PreviewTest, NavigatorZoomAndThumbnails) {
    LogReportRun r(oneLineEntries(40));
    r.report.previewOptions.thumbnailVisible = true;
    // The zoom from the options applies at once when the window opens.
    r.report.previewOptions.zoom = 1.5;
    ASSERT_TRUE(r.run());
    PreviewWindow w(r.report, &filters);
    w.resize(1000, 800);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(w.zoom(), 1.5);
    EXPECT_EQ(w.currentPage(), 0);
    w.action(QStringLiteral("btnLast"))->trigger();
    EXPECT_EQ(w.currentPage(), 2);
    // btnNext on the last page leaves it there.
    w.action(QStringLiteral("btnNext"))->trigger(); // clamped
    EXPECT_EQ(w.currentPage(), 2);
    w.action(QStringLiteral("btnPrior"))->trigger();
    EXPECT_EQ(w.currentPage(), 1);
    w.action(QStringLiteral("btnZoomIn"))->trigger();
    EXPECT_DOUBLE_EQ(w.zoom(), 1.5 * 1.25);
    // The view grows with the zoom: the same 600-dpi layout, scaled.
    EXPECT_NEAR(w.pageView()->width(), 210 * 3.77953 * 1.875 + 2 * preview::kPageViewMargin, 2);
    // Whole page at 1000 × 800 has to shrink below the 1.5 set before.
    w.zoomWholePage();
    EXPECT_LT(w.zoom(), 1.5);

    ASSERT_EQ(w.thumbnails()->count(), 3);
    w.thumbnails()->setCurrentRow(0);
    EXPECT_EQ(w.currentPage(), 0);
    // A drawn miniature is not blank: it carries the page's rules and text.
    const QImage thumb =
        w.thumbnails()->item(0)->icon().pixmap(w.thumbnails()->iconSize()).toImage();
    // Counts pixels darker than gray level 160, leaving out two columns at each side; more than 50
    // means the miniature was drawn.
    int dark = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 2; x < thumb.width() - 2; ++x)
            dark += qGray(thumb.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_GT(dark, 50);
    w.close();
}

TEST_F(PreviewTest, FindMarksEveryHitAndMovesBetweenThem) {
    LogReportRun r(oneLineEntries(40));
    ASSERT_TRUE(r.run());
    PreviewWindow w(r.report, &filters);
    struct Case {
        const char* text;
        bool matchCase;
        int hits;
    };
    const Case cases[] = {
        {"registro 3", false, 11},    // 3, 30..39
        {"registro 40", false, 1},    // the last page only
        {"REGISTRO 7", false, 1},     // letter case ignored
        {"REGISTRO 7", true, 0},      // unless asked
        {"Página: 3 de 3", false, 1}, // the macro as drawn
        {"de 3 Quintara", false, 0},  // texts of two objects do not join
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // find returns the number of hits over all pages.
        EXPECT_EQ(w.find(QString::fromUtf8(c.text), c.matchCase), c.hits);
    }
    ASSERT_EQ(w.find(QStringLiteral("registro 40")), 1);
    // A find moves to the page of its first hit; "registro 40" is only on page 3 (index 2).
    EXPECT_EQ(w.currentPage(), 2);
    w.goToPage(0);
    // From page 1, "registro 1" finds 1 and 10 to 19, which makes 11 hits.
    ASSERT_EQ(w.find(QStringLiteral("registro 1")), 11); // 1 and 10..19
    EXPECT_EQ(w.currentHit(), 0);
    EXPECT_EQ(w.hits()[0].page, 0);
    // From hit 0, previous wraps to hit 10, and the page follows the hit.
    w.findPrevious(); // wraps to the last hit
    EXPECT_EQ(w.currentHit(), 10);
    EXPECT_EQ(w.currentPage(), w.hits()[10].page);
    w.findNext();
    EXPECT_EQ(w.currentHit(), 0);
    EXPECT_EQ(w.currentPage(), 0);
    // The hit is marked on the page.
    const QImage before = w.pageView()->grab().toImage();
    // A search with no hits takes the marks away, so the two grabs differ.
    w.find(QStringLiteral("nothing like this"));
    const QImage after = w.pageView()->grab().toImage();
    EXPECT_NE(before, after);
}

TEST_F(PreviewTest, SaveAndOpenGiveTheSameReportBack) {
    LogReportRun r(oneLineEntries(40));
    r.source = makeLogSource([] {
        auto rows = oneLineEntries(40);
        // Row 3 gets a backslash, CR LF, a tab, a control byte and a byte above 127, all of which
        // the saved file must carry through.
        rows[3].log = QByteArray("linha com \\ barra\r\nquebra\t\x01 e acentuação \xe9");
        return rows;
    }());
    r.report.bindDataSource(QStringLiteral("dsLog"), r.source.get());
    ASSERT_TRUE(r.run());
    const QString file = dir.filePath(QStringLiteral("saved.qrp"));
    previewBoxes.saveAnswer = file;
    {
        PreviewWindow w(r.report, &filters);
        w.saveReport();
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(boxes.messages.empty());

    // A one-entry report is opened onto, so openReport has to replace its pages completely.
    LogReportRun other(oneLineEntries(1));
    ASSERT_TRUE(other.run());
    previewBoxes.openAnswer = file;
    PreviewWindow w(other.report, &filters);
    w.openReport();
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(other.dump(), r.dump());
    EXPECT_EQ(w.pageCount(), 3);
    // Drawn identically, and saved again byte for byte.
    QImage a(600, 850, QImage::Format_RGB32);
    QImage b(600, 850, QImage::Format_RGB32);
    // Both images start gray, so areas the render leaves alone compare equal too.
    for (auto* pair : {&a, &b})
        pair->fill(Qt::gray);
    {
        QPainter pa(&a);
        exports::PreparedReportDocument(r.report).render(1, pa, QRectF(0, 0, 600, 850));
        QPainter pb(&b);
        exports::PreparedReportDocument(other.report).render(1, pb, QRectF(0, 0, 600, 850));
    }
    EXPECT_EQ(a, b);
    const QString again = dir.filePath(QStringLiteral("again.qrp"));
    // Saving the reopened pages must give the same bytes, so the file's writing does not depend on
    // how the pages were made.
    preview::savePreparedReport(other.report.previewPages(), again);
    QFile f1(file), f2(again);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), f2.readAll());
}

TEST_F(PreviewTest, ABadFileIsRefusedWithItsLineAndTheShownReportStays) {
    LogReportRun r(oneLineEntries(20));
    ASSERT_TRUE(r.run());
    QByteArray good;
    {
        QBuffer out(&good);
        out.open(QIODevice::WriteOnly);
        // The buffer is closed at the block's end, so good holds the complete file.
        preview::writePreparedReport(r.report.previewPages(), out);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    QByteArray noStyle = good;
    // Each mutation edits one attribute of the good file. A pattern that is not present changes
    // nothing, and that case then fails as accepted.
    noStyle.replace("style=\"0\"", "style=\"99\"");
    QByteArray badNumber = good;
    badNumber.replace("paperWidth=\"210\"", "paperWidth=\"nan\"");
    QByteArray badEscape = good;
    badEscape.replace("registro 1\"", "registro \\q1\"");
    const std::vector<Case> cases{
        {"empty", QByteArray(), "not a prepared report"},
        {"another document", "<?xml version=\"1.0\"?><report format=\"1\"/>",
         "not a prepared report"},
        {"newer format", "<preparedReport format=\"2\"/>", "unknown format"},
        {"no pages", "<preparedReport format=\"1\"/>", "no pages"},
        {"cut short", good.left(good.size() / 2), "line"},
        {"unknown style", noStyle, "unknown style 99"},
        {"not a number", badNumber, "bad number in paperWidth"},
        {"bad escape", badEscape, "bad escape in text"},
        {"unknown element",
         "<preparedReport format=\"1\"><page sourcePage=\"0\" paperWidth=\"210\" "
         "paperHeight=\"297\" leftMargin=\"1\" topMargin=\"1\"><image/></page></preparedReport>",
         "unexpected element <image>"},
        {"trailing rubbish", good + "<more/>", "line"},
    };
    const QJsonObject shown = r.dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must throw an Error whose message names the file and a line.
        try {
            preview::readPreparedReport(r.report.previewPages(), c.bytes,
                                        QStringLiteral("bad.qrp"));
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Cannot open the prepared report bad.qrp: line ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected)))
                << e.message().toStdString();
        }
        // A refused file leaves the shown pages exactly as they were.
        EXPECT_EQ(r.dump(), shown);
    }
    // Through the window: the default error report, the report unchanged.
    const QString file = dir.filePath(QStringLiteral("bad.qrp"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A valid header with no pages, which the window reports as an error message.
    f.write("<preparedReport format=\"1\"/>");
    f.close();
    previewBoxes.openAnswer = file;
    PreviewWindow w(r.report, &filters);
    w.openReport();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].text.contains(QStringLiteral("no pages")));
    // The 20-entry report's 2 pages are still shown.
    EXPECT_EQ(w.pageCount(), 2);
}

TEST_F(PreviewTest, ExportAsksForOptionsAndAFileAndWritesTheSelectedPages) {
    LogReportRun r(oneLineEntries(40));
    r.report.reportOptions.author = QStringLiteral("Auditel");
    ASSERT_TRUE(r.run());
    PreviewWindow w(r.report, &filters);
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));

    // Cancelled options: no file dialog, nothing written.
    previewBoxes.acceptOptions = false;
    // With the options refused, no file name is proposed and nothing is written.
    w.exportQuickPdf();
    EXPECT_EQ(previewBoxes.optionsAsked, QStringList{QStringLiteral("pdf")});
    EXPECT_TRUE(previewBoxes.proposedNames.isEmpty());

    previewBoxes.acceptOptions = true;
    // Pages 2 to 3 of 3, so the PDF gets two pages and lacks page 1.
    previewBoxes.exportChoices.pageRange = QStringLiteral("2-3");
    previewBoxes.exportChoices.openAfterExport = true;
    previewBoxes.saveAnswer = pdf;
    w.exportQuickPdf();
    EXPECT_EQ(previewBoxes.proposedNames, QStringList{QStringLiteral("xxx.pdf")});
    EXPECT_EQ(previewBoxes.overwriteConfirmations, QList<bool>{false}); // OverwritePrompt is off
    EXPECT_TRUE(previewBoxes.nameFilters.last().contains(QStringLiteral("*.pdf")));
    // openAfterExport set, so the written file is handed to the opener.
    EXPECT_EQ(previewBoxes.opened, QStringList{pdf});
    EXPECT_TRUE(boxes.messages.empty());
    // pdfinfo and pdftotext must be installed for these checks.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.toStdString();
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 2 de 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 3 de 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página: 1 de 3")));

    // A bad page list reaches the error report and writes nothing.
    const QString csv = dir.filePath(QStringLiteral("log.csv"));
    // "2-x" is not a valid page list: one error message, and no file is made.
    previewBoxes.exportChoices = {QStringLiteral("2-x"), false};
    previewBoxes.saveAnswer = csv;
    int csvIndex = -1;
    // exportWith takes a position in the registry, so the CSV filter's index is looked up by short
    // name.
    for (std::size_t i = 0; i < filters.filters().size(); ++i)
        if (filters.filters()[i]->shortName() == QLatin1String("csv"))
            csvIndex = int(i);
    ASSERT_GE(csvIndex, 0);
    w.exportWith(csvIndex);
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(csv));
}

TEST_F(PreviewTest, PrintWithoutPrintersSaysSoAndPrintsNothing) {
    if (!preview::installedPrinters().isEmpty())
        GTEST_SKIP() << "a print queue is running on this machine";
    LogReportRun r(oneLineEntries(2));
    ASSERT_TRUE(r.run());
    PreviewWindow w(r.report, &filters);
    w.print();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.messages[0].text, QStringLiteral("No printers installed on your system"));
    EXPECT_EQ(previewBoxes.printDialogPages, -1); // no print dialog
}

TEST_F(PreviewTest, PageSettingsChangeThePaperThePagesArePrintedOn) {
    LogReportRun r(oneLineEntries(40));
    ASSERT_TRUE(r.run());
    PreviewWindow w(r.report, &filters);
    // The report's own layout to start with: A4, left 22 mm, top 10 mm.
    EXPECT_EQ(w.printPageSettings(), (preview::PrintPageSettings{210, 297, 22, 10, 10, 10}));
    previewBoxes.newPageSettings = {297, 420, 30, 15, 10, 10}; // A3
    w.editPageSettings();
    // The dialog receives the settings in force before the edit.
    EXPECT_EQ(previewBoxes.settingsSeen, (preview::PrintPageSettings{210, 297, 22, 10, 10, 10}));
    EXPECT_EQ(w.printPageSettings(), previewBoxes.newPageSettings);

    // Drawn on a printer (a PDF one here) at its resolution, on that paper.
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Indices 0 and 2 print pages 1 and 3, hence two PDF pages.
    preview::drawPagesOnPrinter(printer, r.report, {0, 2}, w.printPageSettings());
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.toStdString();
    // A3 in points: 297 / 25.4 × 72 ≈ 842 and 420 / 25.4 × 72 ≈ 1191.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 1191"))))
        << info.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 1 de 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 3 de 3")));
}

TEST(PreparedReportFile, TheFuzzersSeedFileIsAValidReport) {
    // Needs QIRLOG_SOURCE_DIR in the environment to find the seed file.
    const QString seed = qEnvironmentVariable("QIRLOG_SOURCE_DIR") +
                         QStringLiteral("/fuzz/corpus/prepared/pr-one-page.qrp");
    report::TbndPreviewPages pages;
    preview::loadPreparedReport(pages, seed);
    ASSERT_EQ(pages.count(), 1);
    const auto& memo = pages.page(0)->bands.at(0).objects.at(1);
    // The text is kept as stored: the TotalPages macro unexpanded, CR LF and the trailing
    // backslash included.
    EXPECT_EQ(memo.text, QStringLiteral("Página: 1 de [TotalPages#]\r\n\\"));
    // The memo's style index resolves against the loaded styles.
    EXPECT_EQ(pages.style(memo.style).hAlign, report::HAlign::Right);
}

TEST(PrinterChoice, ByNameInAnyLetterCaseElseTheDefaultElseTheFirst) {
    const QStringList installed{QStringLiteral("Office"), QStringLiteral("Padrão"),
                                QStringLiteral("Labels")};
    struct Case {
        const char* wanted;
        const char* fallback;
        const char* chosen;
    } cases[] = {
        {"padrão", "Office", "Padrão"},  {"PADRÃO", "Office", "Padrão"},
        {"Default", "Labels", "Labels"}, {"Default", "Gone", "Office"},
        {"", "Office", "Office"},
    };
    // Case-insensitive name match first. Otherwise "Default" or an empty name takes the fallback
    // when it is installed, and else the first installed printer.
    for (const Case& c : cases) {
        EXPECT_EQ(preview::choosePrinter(QString::fromUtf8(c.wanted), installed,
                                         QString::fromUtf8(c.fallback)),
                  QString::fromUtf8(c.chosen))
            << c.wanted;
    }
    // With nothing installed there is no choice at all.
    EXPECT_TRUE(preview::choosePrinter(QStringLiteral("Padrão"), {}, QString()).isEmpty());
}

TEST(PagesToPrint, RangeDialogPageNumbersOddEvenAndReverse) {
    QPrinter printer;
    report::PrintOptions o;
    EXPECT_EQ(preview::pagesToPrint(printer, o, 4), (std::vector<int>{0, 1, 2, 3}));
    o.pageNumbers = QStringLiteral("2-4");
    // PageNumbers counts from 1: "2-4" is indices 1 to 3.
    EXPECT_EQ(preview::pagesToPrint(printer, o, 4), (std::vector<int>{1, 2, 3}));
    // Of page numbers 2, 3 and 4 only 3 is odd, so only index 2 remains.
    o.printPages = report::PrintPages::Odd; // page numbers 3 (index 2) is odd
    EXPECT_EQ(preview::pagesToPrint(printer, o, 4), (std::vector<int>{2}));
    o.printPages = report::PrintPages::Even;
    o.reverse = true;
    // Even numbers 2 and 4 in reverse order give indices 3 and 1.
    EXPECT_EQ(preview::pagesToPrint(printer, o, 4), (std::vector<int>{3, 1}));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(1, 2); // the dialog's choice wins over PageNumbers
    o = {};
    // With options reset, the printer's range 1 to 2 gives indices 0 and 1.
    EXPECT_EQ(preview::pagesToPrint(printer, o, 4), (std::vector<int>{0, 1}));
}

} // namespace
} // namespace qir::test
