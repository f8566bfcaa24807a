// The widget styling: caption bars, picture buttons and their pictures,
// masked fields, the thin progress line.
#include "ui/ButtonPictures.h"
#include "ui/CaptionBar.h"
#include "ui/Cp1252Validator.h"
#include "ui/MaskedEdit.h"
#include "ui/PictureButton.h"
#include "ui/Skin.h"
#include "ui/ThinProgressLine.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qir::ui;

// Renders the widget into an image with grab and reads one pixel, so tests check what is painted
// rather than widget properties.
QColor pixel(QWidget& w, int x, int y) {
    return w.grab().toImage().pixelColor(x, y);
}

TEST(CaptionBarTest, GradientFromLeftToRightFramedInHighlight) {
    QWidget window;
    CaptionBar bar(QString(), 16, 25, &window);
    bar.setGeometry(0, 0, 400, 25);
    window.resize(400, 25);
    window.show();
    // The window is shown and exposed before sampling, so the bar paints as it does on screen and
    // its frame can be compared with the Active Highlight colour.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(bar.height(), 25);
    // Inside the frame the gradient runs from the left colour to the right.
    const QColor left = pixel(bar, 1, 12);
    const QColor right = pixel(bar, 398, 12);
    EXPECT_LE(std::abs(left.red() - colors::captionLeft.red()), 1);
    EXPECT_LE(std::abs(left.green() - colors::captionLeft.green()), 1);
    EXPECT_LE(std::abs(right.green() - colors::captionRight.green()), 1);
    EXPECT_LE(std::abs(right.blue() - colors::captionRight.blue()), 1);
    // x = 0 is the left edge and y = 0 the top edge, both on the frame.
    EXPECT_EQ(pixel(bar, 0, 12), bar.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(pixel(bar, 200, 0), bar.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(CaptionBarTest, WhiteBoldTextAtTheTopLeft) {
    CaptionBar bar(QStringLiteral("Detalhe do LOG"), 13, 20);
    bar.resize(200, 20);
    EXPECT_TRUE(bar.font().bold());
    EXPECT_EQ(bar.font().pixelSize(), 13);
    const QImage image = bar.grab().toImage();
    // Counts white pixels in the left half from x = 2; more than 30 shows the text was drawn,
    // without depending on glyph shapes.
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 2; x < 100; ++x)
            white += image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 30);
}

class PictureButtonTest : public ::testing::Test {
protected:
    // A second button lets focus move away from the tested one; the window is made active so that
    // focus, and with it the focus border, actually takes effect.
    void SetUp() override {
        window.resize(300, 100);
        button = new PictureButton(QStringLiteral("&Pesquisar"), ButtonPicture::Search, &window);
        button->setGeometry(10, 10, 126, 31);
        other = new PictureButton(QStringLiteral("&Sair"), ButtonPicture::Exit, &window);
        other->setGeometry(150, 10, 100, 31);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // (0, 15) is on the left edge at mid height of the 31-pixel-high button, which is where the
    // border colour is read.
    QColor border() { return pixel(*button, 0, 15); }

    QWidget window;
    PictureButton* button = nullptr;
    PictureButton* other = nullptr;
};

TEST_F(PictureButtonTest, BorderAmberWhileHotBlueWhileFocused) {
    // With focus on the other button, the tested one is neither hot nor focused and shows the
    // plain frame.
    other->setFocus();
    EXPECT_EQ(border(), colors::buttonFrame);

    // A synthetic enter event sent straight to the button marks it hot without moving the real
    // cursor; the leave event below clears it.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isHot());
    EXPECT_EQ(border(), colors::hotBorder);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isHot());
    EXPECT_EQ(border(), colors::buttonFrame);

    button->setFocus();
    EXPECT_EQ(border(), colors::focusBorder);
}

TEST_F(PictureButtonTest, DisabledButtonShowsTheGreyTwin) {
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    // Counts pixels with HSV saturation above 60; zero means the disabled picture is drawn in
    // grey, while the image must still differ from the enabled one.
    int colourful = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            colourful += disabled.pixelColor(x, y).hsvSaturation() > 60;
    EXPECT_NE(enabled, disabled);
    EXPECT_EQ(colourful, 0);
}

TEST_F(PictureButtonTest, EnterSpaceAndAltLetterPressIt) {
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClick(button, Qt::Key_Enter);
    EXPECT_EQ(clicked.count(), 2);
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2); // a button fires when Space is released
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 3);

    // Focus moves away so Alt+P reaches the button through its shortcut, which comes from the
    // ampersand before P in its caption.
    other->setFocus();
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
    QTest::keyClick(other, Qt::Key_P, Qt::AltModifier);
    // An accelerator shows the button pressed for a moment, then clicks.
    EXPECT_TRUE(clicked.wait(1000));
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_TRUE(button->toolTip().isEmpty());
}

// One table row: the name becomes the test-name suffix, typed is the keys pressed and text is the
// expected masked text.
struct MaskCase {
    const char* name;
    MaskedEdit::Kind kind;
    const char* typed;
    const char* text;
};

// Blank positions show as spaces. Six digits fill day, month and two year places and leave the
// last two blank. Letters are dropped, so "ab01" still fills only the day.
const MaskCase kMaskCases[] = {
    {"untouched_date", MaskedEdit::Kind::Date, "", "  /  /    "},
    {"day_only", MaskedEdit::Kind::Date, "12", "12/  /    "},
    {"full_date", MaskedEdit::Kind::Date, "01022016", "01/02/2016"},
    {"two_digit_year", MaskedEdit::Kind::Date, "010216", "01/02/16  "},
    {"letters_refused", MaskedEdit::Kind::Date, "ab01", "01/  /    "},
    {"untouched_time", MaskedEdit::Kind::Time, "", "  :  "},
    {"hour_only", MaskedEdit::Kind::Time, "09", "09:  "},
    {"full_time", MaskedEdit::Kind::Time, "0930", "09:30"},
};

class MaskedEditTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskedEditTest, GivesTheFixedWidthText) {
    const MaskCase& c = GetParam();
    QWidget window;
    auto* edit = new MaskedEdit(c.kind, &window);
    window.show();
    edit->setFocus();
    // home(false) puts the cursor at the first position without a selection, so typing fills the
    // mask from the start.
    edit->home(false);
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->maskedText().toStdString(), std::string(c.text));
    // Clearing gives back the blank mask with its separators, not an empty string.
    edit->clear();
    EXPECT_EQ(edit->maskedText(), c.kind == MaskedEdit::Kind::Date ? QStringLiteral("  /  /    ")
                                                                   : QStringLiteral("  :  "));
}

// The name lambda turns each row's name into the test name, so names must stay letters, digits and
// underscores as googletest requires.
INSTANTIATE_TEST_SUITE_P(Styling, MaskedEditTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThinProgressLineTest, AnnouncesEveryPercentChangeAndPaintsLime) {
    ThinProgressLine line;
    line.resize(434, 2);
    QSignalSpy changes(&line, &ThinProgressLine::percentChanged);
    EXPECT_EQ(line.percent(), 0);
    // 0 of 200 parts is still 0 %, so no change is announced.
    line.setTotalParts(200);
    EXPECT_EQ(changes.count(), 0); // still 0 %
    // 90 of 200 parts is 45 %, the first whole-percent change.
    line.setPartsDone(90);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 45);
    line.setPartsDone(91); // 45.5 %: the whole percent did not move
    EXPECT_EQ(changes.count(), 1);
    // Parts done beyond the total stop at 100 %.
    line.setPartsDone(500);
    EXPECT_EQ(line.percent(), 100);
    const QImage image = line.grab().toImage();
    // At 100 % the checks expect the top-left pixel to stay white and row 1 to be lime.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 1), colors::progressLime);
}

TEST(Cp1252ValidatorTest, RefusesWhatTheDatabaseCannotCarry) {
    // The accepted text mixes accented Latin letters, ß, the euro sign, curly quotes and SQL-like
    // punctuation; Polish letters, CJK characters and a NUL character are all refused.
    EXPECT_TRUE(fitsWindows1252(QStringLiteral("Ação é ß € ‘’ ? D'AGUA %_ --;/*\\")));
    EXPECT_FALSE(fitsWindows1252(QStringLiteral("Łódź")));
    EXPECT_FALSE(fitsWindows1252(QStringLiteral("日本")));
    EXPECT_FALSE(fitsWindows1252(QString(QChar(0))));
}

} // namespace
