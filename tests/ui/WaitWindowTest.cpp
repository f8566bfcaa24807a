/*
 * Checks the borderless wait window: its designed layout, how its percent label follows the
 * progress line and a direct PBChange call, and the global frmaguarde pointer. The search assigns
 * frmaguarde itself, and a window being destroyed clears it only when it points at that window.
 * WaitWindowGuard is tested nested, each guard removing only the window it made. The wait picture
 * is checked for a dark bar, a lighter top band, white clock strokes, a grey emblem and no
 * see-through colour.
 */
#include "ui/WaitWindow.h"

#include "ui/Fonts.h"
#include "ui/Skin.h"
#include "ui/ThinProgressLine.h"
#include "ui/WaitPicture.h"
#include "ui/WaitWindowGuard.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qir::ui;

// The search's way of using it: create, hold, set the message, hide the
// bar and the time labels, show.
Tfrmaguarde* showLikeTheSearch(bool withBar) {
    // Assigns the global itself, as the search does; the clearing tests depend on this.
    frmaguarde = new Tfrmaguarde;
    frmaguarde->LMens->setText(QStringLiteral("Pesquisando"));
    frmaguarde->PB->setVisible(withBar);
    frmaguarde->LMTempo->hide();
    frmaguarde->LTempo->hide();
    frmaguarde->show();
    return frmaguarde;
}

// Built on the stack and never shown, so every check reads the designed values.
TEST(WaitWindowTest, BorderlessOnTopAndOfTheDesignedSize) {
    Tfrmaguarde window;
    EXPECT_EQ(window.size(), QSize(440, 96));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Aguarde..."));
    EXPECT_EQ(window.PB->geometry(), QRect(3, 91, 434, 2));
    EXPECT_EQ(window.LCab->pos(), QPoint(60, 7));
    EXPECT_EQ(window.LCab->text(), QStringLiteral("Aguarde..."));
    EXPECT_EQ(window.LMens->geometry(), QRect(54, 29, 386, 21));
    EXPECT_EQ(window.LMens->alignment(), Qt::AlignCenter);
    EXPECT_EQ(window.LMens->font().pixelSize(), 16);
    EXPECT_EQ(window.LMens->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(window.LCab->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(window.LCab->font().bold());
    EXPECT_TRUE(window.LMens1->isHidden());
    EXPECT_TRUE(window.LMens2->isHidden());
    EXPECT_TRUE(window.LMTempo->isHidden());
    EXPECT_TRUE(window.LTempo->isHidden());
    // "100%" is the designed text with no space; once the window is shown, the label is emptied or
    // set in the "45 %" form.
    EXPECT_EQ(window.LPer->text(), QStringLiteral("100%"));
}

TEST(WaitWindowTest, WithoutTheBarThePercentIsEmptyAndHidden) {
    // QPointer turns null if the window is destroyed, which the close test relies on.
    QPointer<Tfrmaguarde> window = showLikeTheSearch(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Shown with the bar hidden, the percent label is emptied and hidden as well.
    EXPECT_TRUE(window->LPer->text().isEmpty());
    EXPECT_FALSE(window->LPer->isVisible());
    EXPECT_TRUE(window->LCab->isVisible());
    EXPECT_TRUE(window->LMens->isVisible());
    // Deleting the window that frmaguarde points at resets the pointer to null.
    delete window;
    EXPECT_EQ(frmaguarde, nullptr);
}

TEST(WaitWindowTest, WithTheBarThePercentFollowsIt) {
    QPointer<Tfrmaguarde> window = showLikeTheSearch(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->LPer->isVisible());
    // With the bar visible, the label is visible but stays empty until the first percent change.
    EXPECT_TRUE(window->LPer->text().isEmpty());
    window->PB->setTotalParts(20);
    window->PB->setPartsDone(9);
    // 9 of 20 parts is 45 %, written with a space before the percent sign.
    EXPECT_EQ(window->LPer->text(), QStringLiteral("45 %"));
    window->PB->setPartsDone(20);
    EXPECT_EQ(window->LPer->text(), QStringLiteral("100 %"));
    delete window;
}

TEST(WaitWindowTest, AChangeOfPercentShowsAHiddenPercent) {
    QPointer<Tfrmaguarde> window = showLikeTheSearch(false);
    // A direct call with 0 both writes "0 %" and shows the label that was hidden when the window
    // was shown.
    window->PBChange(0);
    EXPECT_TRUE(window->LPer->isVisible());
    EXPECT_EQ(window->LPer->text(), QStringLiteral("0 %"));
    delete window;
}

TEST(WaitWindowTest, ClosingDestroysItAndClearsTheReference) {
    QPointer<Tfrmaguarde> window = showLikeTheSearch(false);
    ASSERT_EQ(frmaguarde, window.data());
    window->close();
    // close schedules a deferred deletion, so posted DeferredDelete events must be processed
    // before the pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(frmaguarde, nullptr);
}

TEST(WaitWindowTest, AnotherWindowGoingDoesNotClearTheReference) {
    Tfrmaguarde* held = showLikeTheSearch(false);
    // A different wait window destroyed while frmaguarde holds the first leaves the pointer
    // untouched.
    delete new Tfrmaguarde;
    EXPECT_EQ(frmaguarde, held);
    delete held;
}

// Counts top-level wait windows that still exist, shown or not.
int waitWindowsOnScreen() {
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        count += qobject_cast<Tfrmaguarde*>(top) != nullptr;
    return count;
}

TEST(WaitWindowGuardTest, AGuardInsideAnotherRemovesOnlyItsOwnWindow) {
    {
        const WaitWindowGuard outer(QStringLiteral("Pesquisando"));
        Tfrmaguarde* const outerWindow = frmaguarde;
        ASSERT_NE(outerWindow, nullptr);
        {
            const WaitWindowGuard inner(QStringLiteral("Imprimindo"));
            // The inner guard makes its own window and points frmaguarde at it.
            EXPECT_NE(frmaguarde, outerWindow);
            EXPECT_EQ(waitWindowsOnScreen(), 2);
        }
        // Ending the inner guard removes only its window; the outer one keeps its message.
        EXPECT_EQ(waitWindowsOnScreen(), 1);
        EXPECT_EQ(outerWindow->LMens->text(), QStringLiteral("Pesquisando"));
    }
    EXPECT_EQ(waitWindowsOnScreen(), 0);
    EXPECT_EQ(frmaguarde, nullptr);
}

TEST(WaitPictureTest, DarkBarLighterTopClockAndEmblem) {
    const QImage picture = drawWaitPicture();
    // The picture is 98 pixels high, two more than the window.
    ASSERT_EQ(picture.size(), QSize(440, 98));
    const auto lightness = [&](int x, int y) { return picture.pixelColor(x, y).lightness(); };
    EXPECT_LT(lightness(200, 70), 30);                     // almost black bar
    EXPECT_GT(lightness(200, 3), lightness(200, 70) + 20); // lighter band on top
    // White strokes of the clock in the top-left corner.
    int white = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 50; ++x)
            white += picture.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 60);
    // A grey, colourless emblem at the right end.
    int grey = 0;
    // The emblem region spans x 385 to 439 and y 20 to 69; pixels that are light and nearly
    // colourless count as grey.
    for (int y = 20; y < 70; ++y)
        for (int x = 385; x < 440; ++x) {
            const QColor c = picture.pixelColor(x, y);
            grey += c.lightness() > 120 && c.hsvSaturation() < 30;
        }
    EXPECT_GT(grey, 80);
    // Nothing is drawn in the see-through colour.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_NE(picture.pixelColor(x, y), colors::buttonFace);
}

} // namespace
