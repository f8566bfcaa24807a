// The wait window of a search the user may stop: the count of rows loaded,
// Escape and "Cancelar", and a window that keeps the rest of the program
// from starting anything meanwhile.
#include "ui/SearchWait.h"

#include "resultset/LoadControl.h"
#include "ui/WaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using qir::rs::LoadCancelled;
using qir::rs::LoadControl;
using qir::ui::frmaguarde;
using qir::ui::SearchWait;

TEST(SearchWaitText, CountsWithTheBrazilianThousandsSeparator) {
    const struct {
        qint64 rows;
        const char* text;
    } cases[] = {
        {0, "Pesquisando... 0 registros carregados"},
        {1, "Pesquisando... 1 registro carregado"},
        {999, "Pesquisando... 999 registros carregados"},
        {1000, "Pesquisando... 1.000 registros carregados"},
        {1234567, "Pesquisando... 1.234.567 registros carregados"},
        {10000000, "Pesquisando... 10.000.000 registros carregados"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchWait::progressText(c.rows), QString::fromUtf8(c.text)) << c.rows;
}

// A load that counts rows until it is told to stop, as a long search does.
struct EndlessLoad {
    LoadControl& control;
    void operator()() const {
        qint64 rows = 0;
        while (!control.cancelRequested()) {
            control.setRowsLoaded(++rows);
            std::this_thread::yield();
        }
        control.throwIfCancelled();
    }
};

// While the load runs: what the window shows, and how it is stopped.
class SearchWaitWhileLoading : public ::testing::Test {
protected:
    // Runs `during` inside the wait once the window shows a count above
    // zero; returns whether the load ended cancelled.
    bool runLoad(const std::function<void()>& during) {
        LoadControl control;
        SearchWait wait(control);
        QTimer poll;
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !frmaguarde || frmaguarde->LMens1->text() == SearchWait::progressText(0))
                return;
            done = true;
            modalWhileLoading = QApplication::activeModalWidget() == frmaguarde;
            shownCount = frmaguarde->LMens1->text();
            during();
        });
        poll.start(10);
        try {
            wait.run(EndlessLoad{control});
        } catch (const LoadCancelled&) {
            return true;
        }
        return false;
    }

    bool modalWhileLoading = false;
    QString shownCount;
};

TEST_F(SearchWaitWhileLoading, EscapeStopsTheLoad) {
    EXPECT_TRUE(runLoad([] { QTest::keyClick(frmaguarde, Qt::Key_Escape); }));
    EXPECT_TRUE(modalWhileLoading);
    EXPECT_TRUE(shownCount.startsWith(QStringLiteral("Pesquisando... ")))
        << shownCount.toStdString();
    EXPECT_EQ(frmaguarde, nullptr);
}

TEST_F(SearchWaitWhileLoading, CancelarStopsTheLoadByKeyboard) {
    bool visible = false;
    bool focused = false;
    EXPECT_TRUE(runLoad([&] {
        // The button has the focus: the space bar presses it.
        QPushButton* cancelar = frmaguarde->BtnCancelar;
        visible = cancelar->isVisible();
        focused = frmaguarde->focusWidget() == cancelar;
        QTest::keyClick(cancelar, Qt::Key_Space);
    }));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(focused);
    EXPECT_EQ(frmaguarde, nullptr);
}

TEST(SearchWaitEnd, AFailureOfTheLoadReachesTheCaller) {
    LoadControl control;
    SearchWait wait(control);
    EXPECT_THROW(wait.run([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

} // namespace
