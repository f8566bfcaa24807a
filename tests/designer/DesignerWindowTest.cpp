// The designer's window offscreen: keys on the page edit the document, and
// the properties panel refuses a value with its message under the field.
#include "designer/DesignerWindow.h"

#include "designer/DesignCanvas.h"
#include "designer/PropertiesPanel.h"
#include "designer/model/DesignDocument.h"
#include "report/engine/LogReport.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace qir::designer {
namespace {

// Each test starts from a fresh document loaded with the built-in log report template and a window
// shown on it. The canvas has the focus, so key clicks sent to it reach the page.
class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template is loaded before the window is built, so the window opens on a document
        // that already has content.
        document.load(report::builtInLogReportTemplate());
        window = std::make_unique<DesignerWindow>(document);
        window->show();
        canvas().setFocus();
        // Processing events here lets the show and the focus change take effect before a test
        // sends its first key.
        QApplication::processEvents();
    }
    DesignCanvas& canvas() { return window->canvas(); }
    // The panel is found by type, so this expects exactly one PropertiesPanel under the window.
    // With none it would dereference null.
    PropertiesPanel& panel() { return *window->findChild<PropertiesPanel*>(); }
    // Fields are matched by accessible name. The result is nullptr when no edit carries that name,
    // which the tests check before using it.
    QLineEdit* field(const QString& name) {
        for (auto* edit : panel().findChildren<QLineEdit*>()) {
            if (edit->accessibleName() == name)
                return edit;
        }
        return nullptr;
    }
    // Events posted while earlier ones are handled need further rounds, so one processEvents call
    // may not be enough for the panel to catch up with a selection change.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    DesignDocument document;
    std::unique_ptr<DesignerWindow> window;
};

TEST_F(DesignerWindowTest, TabSelectsAndArrowsMoveByTheGridOrAPixel) {
    // The first Tab on the page selects one object, and the test expects it to lie in PageHeader1.
    QTest::keyClick(&canvas(), Qt::Key_Tab);
    ASSERT_EQ(canvas().selection().size(), 1u);
    const ObjectRef first = canvas().selection().front();
    EXPECT_EQ(first.band, "PageHeader1");
    const double left = document.object(first)->left;
    QTest::keyClick(&canvas(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(document.object(first)->left, left + canvas().gridStep());
    QTest::keyClick(&canvas(), Qt::Key_Left, Qt::ShiftModifier);
    // Right moves by one grid step and Shift+Left by one pixel. With left 10 and a grid step of 5,
    // the object goes to 15 and then to 14.
    EXPECT_DOUBLE_EQ(document.object(first)->left, left + canvas().gridStep() - 1);
    // Each arrow is its own command, so it takes two undos to bring the object back and leave the
    // document unmodified.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(document.object(first)->left, left);
    EXPECT_FALSE(document.modified());
    // The next Tab goes on to the next object, not out of the page.
    QTest::keyClick(&canvas(), Qt::Key_Tab);
    ASSERT_EQ(canvas().selection().size(), 1u);
    EXPECT_NE(canvas().selection().front(), first);
}

TEST_F(DesignerWindowTest, ARefusedFontShowsItsMessageUnderTheField) {
    QTest::keyClick(&canvas(), Qt::Key_Tab);
    // Selecting an object makes the panel show its fields, and settling lets it build them before
    // the font field is looked up.
    settle();
    QLineEdit* font = field("Fonte");
    ASSERT_NE(font, nullptr);
    const QByteArray before = document.save();
    font->setFocus();
    font->selectAll();
    QTest::keyClicks(font, "No Such Face");
    QTest::keyClick(font, Qt::Key_Return);
    settle();
    // A refused value must leave the document's saved bytes exactly as they were.
    EXPECT_EQ(document.save(), before);
    EXPECT_FALSE(panel().refusal().isEmpty());
    // The message stands right under the font's row, and the field shows
    // the font in force again.
    auto* form = panel().findChild<QFormLayout*>();
    // The field is looked up again rather than reusing the pointer from before the refusal.
    QLineEdit* shown = field("Fonte");
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(shown, &row, &role);
    // The refusal label is expected in the next row, as a spanning item directly under the font's
    // row.
    auto* below = form->itemAt(row + 1, QFormLayout::SpanningRole);
    ASSERT_NE(below, nullptr);
    auto* label = qobject_cast<QLabel*>(below->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), panel().refusal());
    EXPECT_EQ(shown->text(), "Arial");
}

} // namespace
} // namespace qir::designer
