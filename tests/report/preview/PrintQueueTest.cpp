// Printing through a real print queue (started by print_queue_test.sh): the
// printer named by PrintOptions.Printer in any letter case, else the
// default; the print dialog's choice; an unusable printer refused; the file
// the queue wrote checked with pdfinfo and pdftotext.
#include "RecordingPreviewDialogs.h"
#include "report/LogReportFixture.h"
#include "report/QtPrinters.h"
#include "report/preview/ReportPrinting.h"
#include "support/RecordingDialogs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// Starts the program, waits at most 60 seconds and returns only its standard output decoded as
// UTF-8. Standard error and the exit status are not read, so a program that fails to start or runs
// too long yields whatever output arrived, often none, and the callers' contains checks then fail.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is read from the environment, and the tests expect the queue's output
        // files (office.prn, labels.prn) to appear in it.
        out = QString::fromLocal8Bit(qgetenv("QIRLOG_PRINT_OUT"));
        if (out.isEmpty())
            GTEST_SKIP() << "needs the print queue of print_queue_test.sh";
        // Removing and recreating the directory before each test means printed() and the
        // empty-directory check in the cancel test see only files written by this test.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        // Every page count and page range below assumes this three-page layout of 40 one-line
        // entries, so a failed run or another count ends the test here.
        ASSERT_TRUE(r.run());
        ASSERT_EQ(r.pageCount(), 3);
    }

    // Waits until the queue has written `name` whole (a PDF pdfinfo reads).
    QString printed(const QString& name) {
        // A size above zero alone is not enough, because the queue may still be writing. The loop
        // polls every 100 ms until pdfinfo reports "Pages:" for the file, and returns an empty
        // text after 30 seconds, which makes the callers' regex checks fail.
        const QString file = QDir(out).filePath(name);
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (QFileInfo(file).size() > 0) {
                const QString info = run(QStringLiteral("pdfinfo"), {file});
                if (info.contains(QStringLiteral("Pages:")))
                    return info;
            }
            QThread::msleep(100);
        }
        return {};
    }

    // Every job the scheduler knows of, finished or not, one line each.
    static QStringList jobs() {
        // Empty lines are dropped, so an empty listing compares equal to an empty list in the
        // before-and-after check.
        return run(QStringLiteral("lpstat"),
                   {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString out;
    // The run over 40 one-line entries that each test edits through r.report.printOptions before
    // printing.
    LogReportRun r{oneLineEntries(40)};
    // The tests read boxes.messages to see which error boxes were shown.
    RecordingDialogs boxes;
    // Its constructor installs it as the preview dialogs, so printReport asks it instead of
    // showing a real dialog, and it records what it was asked.
    RecordingPreviewDialogs previewBoxes;
    preview::PrintPageSettings page;
};

// The other tests rest on these facts: three queues, with QirOffice as the default.
TEST_F(PrintQueue, TheQueuesAreTheInstalledPrinters) {
    EXPECT_EQ(preview::installedPrinters().size(), 3);
    EXPECT_EQ(preview::defaultPrinter(), QStringLiteral("QirOffice"));
}

TEST_F(PrintQueue, AnUnknownPrinterNameKeepsTheDefaultAndEveryPageIsPrinted) {
    // No queue has this name, so printing keeps the default queue, which the dialog shows as
    // QirOffice. The return value is the number of pages printed, and no error box appears.
    r.report.printOptions.printer = QStringLiteral("Padrão");
    EXPECT_EQ(preview::printReport(nullptr, r.report, page), 3);
    EXPECT_EQ(previewBoxes.printerInDialog, QStringLiteral("QirOffice"));
    EXPECT_EQ(previewBoxes.printDialogPages, 3);
    EXPECT_TRUE(boxes.messages.empty());
    const QString info = printed(QStringLiteral("office.prn"));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.toStdString();
    // The page size is checked only by its leading number.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595"))))
        << info.toStdString();
    const QString text =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QDir(out).filePath(QStringLiteral("office.prn")),
             QStringLiteral("-")});
    // Every footer must show the resolved total "de 3", and the check below requires that no text
    // "TotalPages", in any letter case, reaches the output.
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Página: %1 de 3").arg(p))) << p;
    EXPECT_TRUE(text.contains(QStringLiteral("registro 40")));
    EXPECT_FALSE(text.contains(QStringLiteral("TotalPages"), Qt::CaseInsensitive));
}

TEST_F(PrintQueue, ThePrinterOfThatNameInAnyLetterCaseAndTheDialogsPageRange) {
    // "LABELS" differs only in letter case from the queue Labels, and the dialog is opened on
    // Labels.
    r.report.printOptions.printer = QStringLiteral("LABELS");
    // Runs inside the recorded dialog before it accepts, as a user picking page 2 alone would, so
    // printReport returns 1.
    previewBoxes.editPrinter = [](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
    };
    EXPECT_EQ(preview::printReport(nullptr, r.report, page), 1);
    EXPECT_EQ(previewBoxes.printerInDialog, QStringLiteral("Labels"));
    const QString info = printed(QStringLiteral("labels.prn"));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    const QString text =
        run(QStringLiteral("pdftotext"),
            {QDir(out).filePath(QStringLiteral("labels.prn")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 2 de 3")));
    // Nothing reached the default queue either.
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("office.prn"))));
}

TEST_F(PrintQueue, CancellingTheDialogOrAnUnusablePrinterPrintsNothing) {
    // A snapshot taken before both attempts, so the final comparison covers the cancelled dialog
    // and the refused printer together.
    const QStringList jobsBefore = jobs();
    // A cancelled dialog prints nothing and shows no message.
    previewBoxes.acceptPrint = false;
    EXPECT_EQ(preview::printReport(nullptr, r.report, page), 0);
    EXPECT_TRUE(boxes.messages.empty());

    previewBoxes.acceptPrint = true;
    // Choosing the queue Stopped in the dialog is refused with one error box, and 0 pages are
    // printed.
    previewBoxes.editPrinter = [](QPrinter& printer) {
        printer.setPrinterName(QStringLiteral("Stopped"));
    };
    EXPECT_EQ(preview::printReport(nullptr, r.report, page), 0);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.messages[0].text, QStringLiteral("Printer selected is not valid"));
    // The scheduler never saw a job: none done, none held on a printer.
    EXPECT_EQ(jobs(), jobsBefore);
    // An empty output directory confirms that no queue wrote a file.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintQueue, WithoutTheDialogTheOptionsAlonePrint) {
    // With the dialog off, printDialogPages keeps its -1, and the page list "1,3" alone picks
    // pages 1 and 3 of 3, so 2 pages are printed.
    r.report.printOptions.showDialog = false;
    r.report.printOptions.pageNumbers = QStringLiteral("1,3");
    EXPECT_EQ(preview::printReport(nullptr, r.report, page), 2);
    EXPECT_EQ(previewBoxes.printDialogPages, -1);
    const QString info = printed(QStringLiteral("office.prn"));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.toStdString();
}

} // namespace
} // namespace qir::test
