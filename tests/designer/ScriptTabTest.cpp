// The designer's script tab offscreen: reached by Alt+S, the object chosen
// in it is the page's selection, what is typed is one edit of the document
// that the window's Ctrl+Z takes back, and a save with code that does not
// compile is refused with the box "Error" and the cursor on the faulty line.
#include "designer/CodeEditor.h"
#include "designer/DesignCanvas.h"
#include "designer/DesignerWindow.h"
#include "designer/ScriptPanel.h"
#include "designer/model/DesignDocument.h"
#include "designer/model/ScriptEdits.h"
#include "report/engine/LogReport.h"
#include "support/RecordingDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qir::designer {
namespace {

const ObjectRef kAction{QStringLiteral("MasterData1"), QStringLiteral("Memo13")};

// Keys for `code`, Return at each line break.
void type(QWidget& widget, const char* code) {
    const QList<QByteArray> lines = QByteArray(code).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(&widget, Qt::Key_Return);
        QTest::keyClicks(&widget, QString::fromUtf8(lines[i]));
    }
}

class ScriptTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("LogReport.xml"));
        document.load(report::builtInLogReportTemplate(), path);
        document.saveFile(path);
        window = std::make_unique<DesignerWindow>(document);
        window->show();
        QApplication::setActiveWindow(window.get());
        window->canvas().setFocus();
        QApplication::processEvents();
    }
    ScriptPanel& scripts() { return window->scripts(); }
    CodeEditor& editor(ScriptEvent event) { return scripts().editor(event); }
    QByteArray file() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void toScriptTab() {
        QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
        QApplication::processEvents();
    }
    void chooseOwner(const QString& label) {
        QComboBox& owners = scripts().ownerBox();
        const int index = owners.findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        owners.setCurrentIndex(index);
    }

    test::RecordingDialogs boxes;
    QTemporaryDir dir;
    QString path;
    DesignDocument document;
    std::unique_ptr<DesignerWindow> window;
};

TEST_F(ScriptTabTest, TheChosenObjectsHandlerIsTypedAsOneEditAndUndone) {
    toScriptTab();
    ASSERT_EQ(window->tabs().currentWidget(), &scripts());
    EXPECT_EQ(QApplication::focusWidget(), &scripts().ownerBox());
    // Nothing chosen yet: the handlers wait for an object.
    EXPECT_FALSE(editor(ScriptEvent::BeforePrint).isEnabled());

    chooseOwner(QStringLiteral("Memo13"));
    EXPECT_EQ(window->canvas().selection(), std::vector<ObjectRef>{kAction});
    CodeEditor& before = editor(ScriptEvent::BeforePrint);
    ASSERT_TRUE(before.isEnabled());
    before.setFocus();
    type(before, "if (DBLog.ACAO == 'EXCLUIU')\n  this.font.color = 'red';");
    const QString typed =
        QStringLiteral("if (DBLog.ACAO == 'EXCLUIU')\n  this.font.color = 'red';");
    EXPECT_EQ(scriptCode(document, {kAction, ScriptEvent::BeforePrint}), typed);
    EXPECT_EQ(document.undoStack().count(), 1);
    EXPECT_TRUE(window->windowTitle().endsWith('*'));

    // The page's selection is the script tab's object, and back.
    window->canvas().setCurrentBand(QStringLiteral("MasterData1"));
    EXPECT_EQ(scripts().ownerBox().currentText(), QStringLiteral("MasterData1 (Dados)"));
    EXPECT_EQ(before.code(), QString());
    window->canvas().setSelection({kAction});
    EXPECT_EQ(before.code(), typed);

    // Delete is the editor's, not the window's "Excluir" of the object.
    before.setFocus();
    QTest::keyClick(&before, Qt::Key_Home);
    QTest::keyClick(&before, Qt::Key_Delete);
    EXPECT_EQ(before.code(), typed.mid(1));
    ASSERT_NE(document.object(kAction), nullptr);
    QTest::keyClicks(&before, "i");
    EXPECT_EQ(before.code(), typed);
    EXPECT_EQ(document.undoStack().count(), 1);

    // Ctrl+Z in the editor is the window's undo: the whole typing at once.
    QTest::keyClick(&before, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(scriptCode(document, {kAction, ScriptEvent::BeforePrint}), QString());
    EXPECT_EQ(before.code(), QString());
    EXPECT_FALSE(document.modified());
    QTest::keyClick(&before, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(before.code(), typed);

    // Alt+P back to the page, which takes the focus.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(window->tabs().currentWidget(), window->canvas().parentWidget()->parentWidget());
    EXPECT_EQ(QApplication::focusWidget(), &window->canvas());
    // Ctrl+Tab turns the tabs too.
    QTest::keyClick(&window->canvas(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->tabs().currentWidget(), &scripts());
}

// The faulty piece is shown in the script tab with the cursor on its line
// while the box names it; the file keeps its bytes until the code is mended.
// A brace left open is found where the handler's code ends: the engine
// names the line after it, the cursor goes to the last.
TEST_F(ScriptTabTest, ASaveWithCodeThatDoesNotCompileIsRefusedAtItsLine) {
    const struct {
        const char* what;
        QString owner; // empty: the report's own code
        ScriptEvent event;
        const char* code;
        int line;       // as the engine names it
        int cursorLine; // in the editor
        QString named;
    } cases[] = {
        {"object after print", QStringLiteral("Memo13"), ScriptEvent::AfterPrint,
         "var n = 1;\nn = n +* 2;\n", 2, 2, QStringLiteral("Memo13 (Depois de imprimir): ")},
        {"report script",
         {},
         ScriptEvent::ReportScript,
         "var a;\n\nfunction f() {",
         4,
         3,
         QStringLiteral("Relatorio (Script do relatório): ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray saved = file();
        boxes.messages.clear();
        toScriptTab();
        if (!c.owner.isEmpty())
            chooseOwner(c.owner);
        CodeEditor& code = editor(c.event);
        code.setFocus();
        type(code, c.code);
        // Saved from the page, where the code is out of sight.
        QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
        window->canvas().setCurrentBand(QStringLiteral("PageHeader1"));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);

        ASSERT_EQ(boxes.messages.size(), 1u);
        const auto& box = boxes.messages.front();
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_TRUE(box.text.startsWith(c.named + "SyntaxError: ")) << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("(line %1)").arg(c.line)))
            << box.text.toStdString();
        EXPECT_EQ(box.focusWhileShown, &code);
        EXPECT_EQ(window->tabs().currentWidget(), &scripts());
        EXPECT_EQ(code.textCursor().blockNumber(), c.cursorLine - 1);
        if (!c.owner.isEmpty()) {
            EXPECT_EQ(scripts().ownerBox().currentText(), c.owner);
        }
        EXPECT_EQ(file(), saved);
        EXPECT_TRUE(document.modified());

        // Mended, Ctrl+S saves it.
        code.selectAll();
        QTest::keyClicks(&code, "var ok = 1;");
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(boxes.messages.size(), 1u);
        EXPECT_FALSE(document.modified());
        EXPECT_TRUE(file().contains("var ok = 1;"));
    }
}

} // namespace
} // namespace qir::designer
