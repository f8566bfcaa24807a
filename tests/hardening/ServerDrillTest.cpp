// The viewer while the server goes away under it: stopped before start-up
// and between two searches, killed (SIGKILL) in the middle of a search of 200,000 entries
// and in the middle of a report preparation. Each time the client's error is
// reported once, the window stays, the result set is closed, and the next
// search after the server is back works.
//
// Run by scripts/server-drill.sh, which makes the installation folder
// (QIRLOG_DRILL_DIR) and its 200,000 entries; not part of CI, because it
// takes the shared server away from every other test.
#include "core/InstallationDir.h"
#include "core/StartupRules.h"
#include "data/Dados_Log.h"
#include "report/preview/PreviewWindow.h"
#include "support/RecordingDialogs.h"
#include "ui/MainWindow.h"
#include "ui/MaskedEdit.h"
#include "ui/PictureButton.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace qir::test {
namespace {

constexpr int kEntries = 200000;
const QString kAllFound = QStringLiteral("-> 200000 registro(s) encontrado(s)");

void firebird(const QString& action) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"),
                                {qEnvironmentVariable("QIRLOG_FIREBIRD_SH"), action}),
              0)
        << action.toStdString();
}

// Kills the server `after` from now, from another thread: the viewer's
// search and report run in the GUI thread.
class DelayedKill {
public:
    explicit DelayedKill(std::chrono::milliseconds after)
        : thread_([after] {
              std::this_thread::sleep_for(after);
              QProcess::execute(QStringLiteral("bash"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("kill -KILL $(cat /run/qirlog-firebird.pid)")});
          }) {}
    ~DelayedKill() { thread_.join(); }

private:
    std::thread thread_;
};

class ServerDrill : public ::testing::Test {
protected:
    void SetUp() override {
        const QString dir = qEnvironmentVariable("QIRLOG_DRILL_DIR");
        if (dir.isEmpty())
            GTEST_SKIP() << "run by scripts/server-drill.sh";
        setInstallationDir(dir + QLatin1Char('/'));
    }
    // Start-up as the program does it: the data module, then the window,
    // whose show step reads the lists from the database.
    void startViewer() {
        dataModule = std::make_unique<TdmLog>();
        window = std::make_unique<ui::TfrmPrincipal_Log>(QStringList{startup::kLaunchToken});
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        dataModule.reset();
        setInstallationDir(QString());
    }

    // Searches every entry; returns the count text.
    QString searchAll() {
        window->edData1->clear();
        window->edData1->setFocus();
        window->edData1->home(false);
        QTest::keyClicks(window->edData1, QStringLiteral("01011990"));
        window->BitBtn1->click();
        return window->pnRecordCount->text();
    }

    void expectOneErrorAndAClosedSet(const char* what) {
        ASSERT_EQ(dialogs.messages.size(), 1u) << what;
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
        EXPECT_FALSE(dialogs.messages[0].text.trimmed().isEmpty());
        std::cout << "  " << what << ": " << dialogs.messages[0].title.toStdString() << " | "
                  << dialogs.messages[0].text.simplified().toStdString() << "\n";
        EXPECT_FALSE(dmLog->cdsPesq.isActive());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(dialogs.quitRequests, 0);
    }

    // The server back: the next search finds everything, with no box.
    void expectWorksAfterRestart() {
        firebird(QStringLiteral("start"));
        dialogs.messages.clear();
        EXPECT_EQ(searchAll(), kAllFound);
        EXPECT_EQ(dmLog->cdsPesq.recordCount(), kEntries);
        EXPECT_TRUE(dialogs.messages.empty());
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TdmLog> dataModule;
    std::unique_ptr<ui::TfrmPrincipal_Log> window;
};

TEST_F(ServerDrill, StoppedBeforeStartUp) {
    firebird(QStringLiteral("stop"));
    startViewer();
    expectOneErrorAndAClosedSet("start-up on a stopped server");
    expectWorksAfterRestart();
}

TEST_F(ServerDrill, StoppedBetweenTwoSearches) {
    startViewer();
    ASSERT_EQ(searchAll(), kAllFound);
    firebird(QStringLiteral("stop"));
    searchAll();
    expectOneErrorAndAClosedSet("search on a stopped server");
    expectWorksAfterRestart();
}

TEST_F(ServerDrill, KilledInTheMiddleOfASearch) {
    startViewer();
    int killsThatLanded = 0;
    for (const int ms : {200, 400, 600}) {
        SCOPED_TRACE(ms);
        dialogs.messages.clear();
        const auto started = std::chrono::steady_clock::now();
        {
            DelayedKill kill{std::chrono::milliseconds(ms)};
            searchAll();
        }
        const auto took = std::chrono::steady_clock::now() - started;
        if (dialogs.messages.empty()) {
            std::cout << "  the search ended before the kill at " << ms << " ms\n";
        } else {
            ++killsThatLanded;
            expectOneErrorAndAClosedSet("search killed midway");
            std::cout << "  search returned after "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                      << " ms\n";
        }
        expectWorksAfterRestart();
    }
    // A drill whose kills all came after the search proved nothing.
    EXPECT_GE(killsThatLanded, 1) << "every search ended before its kill";
}

TEST_F(ServerDrill, KilledInTheMiddleOfAReport) {
    startViewer();
    ASSERT_EQ(searchAll(), kAllFound);
    // The preview is closed once its run has started and ended, one way or
    // the other.
    QTimer closer;
    closer.setInterval(20);
    bool previewSeen = false;
    bool runStarted = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* p = dynamic_cast<preview::PreviewWindow*>(w);
            if (p && p->isVisible()) {
                previewSeen = true;
                runStarted = runStarted || p->preparing();
                if (runStarted && !p->preparing())
                    p->close();
            }
        }
    });
    closer.start();
    {
        DelayedKill kill{std::chrono::milliseconds(2500)};
        QTest::mouseClick(window->BitBtn3, Qt::LeftButton);
    }
    closer.stop();
    EXPECT_TRUE(previewSeen);
    expectOneErrorAndAClosedSet("report killed midway");
    expectWorksAfterRestart();
}

} // namespace
} // namespace qir::test
