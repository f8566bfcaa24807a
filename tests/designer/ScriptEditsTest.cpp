// The template's code in the designer's document: each piece edited as a
// command that undoes to the same bytes and survives saving and reopening
// as typed, typing merged into one command, and a save refused while a
// piece does not compile, naming it and its line, with nothing written.
#include "designer/model/ScriptEdits.h"

#include "designer/model/DesignDocument.h"
#include "designer/model/EditRefused.h"
#include "report/engine/LogReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qir::designer {
namespace {

const ObjectRef kReport{};
const ObjectRef kAction{QStringLiteral("MasterData1"), QStringLiteral("Memo13")};
const ObjectRef kDataBand{QStringLiteral("MasterData1"), {}};
const ObjectRef kFooterLine{QStringLiteral("PageFooter1"), QStringLiteral("Line2")};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

class ScriptEditsTest : public ::testing::Test {
protected:
    void SetUp() override { document.load(report::builtInLogReportTemplate()); }
    DesignDocument document;
    QTemporaryDir dir;
};

// Every place takes code; the code comes back from the saved file as typed
// (line breaks of both kinds, a tab, a no-break space, XML's own
// characters), and undo and redo give the template's bytes.
TEST_F(ScriptEditsTest, EveryPlaceEditsUndoesAndSavesItsCodeAsTyped) {
    const struct {
        const char* what;
        ScriptPlace place;
        QString code;
    } cases[] = {
        {"report script",
         {kReport, ScriptEvent::ReportScript},
         QStringLiteral("var total = 0;\nfunction cor(a) {\r\n\treturn a < 1 && a > -1; }")},
        {"report start", {kReport, ScriptEvent::ReportStart}, QStringLiteral("total = 0;")},
        {"report end",
         {kReport, ScriptEvent::ReportEnd},
         QStringLiteral("Report.variables.T = '<' + total + '>';")},
        {"band before print",
         {kDataBand, ScriptEvent::BeforePrint},
         QStringLiteral("this.visible = DBLog.ACAO != 'SQL';\n")},
        {"object before print",
         {kAction, ScriptEvent::BeforePrint},
         QStringLiteral("if (DBLog.ACAO == 'EXCLUIU')\n    this.font.color = 'red'; // \u00a0x")},
        {"object after print", {kAction, ScriptEvent::AfterPrint}, QStringLiteral("total += 1;")},
        {"line after print", {kFooterLine, ScriptEvent::AfterPrint}, QStringLiteral(";")},
    };
    const QByteArray original = document.save();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        document.load(original);
        setScriptCode(document, c.place, c.code);
        ASSERT_EQ(scriptCode(document, c.place), c.code);
        EXPECT_TRUE(document.modified());
        ASSERT_EQ(document.undoStack().count(), 1);
        EXPECT_EQ(placesWithCode(document), std::vector<ScriptPlace>{c.place});
        const QByteArray edited = document.save();
        document.undoStack().undo();
        EXPECT_EQ(document.save(), original);
        EXPECT_TRUE(scriptCode(document, c.place).isEmpty());
        document.undoStack().redo();
        EXPECT_EQ(document.save(), edited);

        const QString path = dir.filePath(QStringLiteral("scripted.xml"));
        document.saveFile(path);
        EXPECT_FALSE(document.modified());
        DesignDocument reopened;
        reopened.loadFile(path);
        EXPECT_EQ(scriptCode(reopened, c.place), c.code);
        EXPECT_EQ(reopened.save(), fileBytes(path));
    }
}

// Typing into one piece is one command, whatever the keystrokes; another
// piece, another edit or a save between starts a new one; typing a piece
// back to what it was leaves no command.
TEST_F(ScriptEditsTest, TypingIntoOnePieceIsOneCommand) {
    const ScriptPlace before{kAction, ScriptEvent::BeforePrint};
    const ScriptPlace after{kAction, ScriptEvent::AfterPrint};
    const QString typed = QStringLiteral("this.visible = false;");
    for (qsizetype n = 1; n <= typed.size(); ++n)
        setScriptCode(document, before, typed.left(n));
    EXPECT_EQ(document.undoStack().count(), 1);
    setScriptCode(document, after, QStringLiteral("x"));
    setScriptCode(document, before, typed + QStringLiteral(" "));
    EXPECT_EQ(document.undoStack().count(), 3);
    document.undoStack().undo();
    document.undoStack().undo();
    EXPECT_EQ(scriptCode(document, before), typed);
    document.undoStack().undo();
    EXPECT_EQ(scriptCode(document, before), QString());
    EXPECT_FALSE(document.modified());

    setScriptCode(document, before, QStringLiteral("a"));
    document.saveFile(dir.filePath(QStringLiteral("t.xml")));
    setScriptCode(document, before, QStringLiteral("ab"));
    EXPECT_EQ(document.undoStack().count(), 2); // the save stands between
    document.undoStack().undo();
    EXPECT_EQ(scriptCode(document, before), QStringLiteral("a"));
    EXPECT_FALSE(document.modified());

    document.undoStack().clear();
    setScriptCode(document, before, QStringLiteral("ab"));
    setScriptCode(document, before, QStringLiteral("a"));
    EXPECT_EQ(document.undoStack().count(), 0);
    EXPECT_FALSE(document.modified());
}

TEST_F(ScriptEditsTest, CodeGoesOnlyWhereTheTemplateHasThatEvent) {
    const ScriptPlace nowhere[] = {
        {{QStringLiteral("MasterData1"), QStringLiteral("Memo99")}, ScriptEvent::BeforePrint},
        {{QStringLiteral("Band9"), {}}, ScriptEvent::AfterPrint},
        {kReport, ScriptEvent::BeforePrint},
        {kAction, ScriptEvent::ReportStart},
    };
    const QByteArray original = document.save();
    for (const ScriptPlace& place : nowhere) {
        EXPECT_THROW(setScriptCode(document, place, QStringLiteral("x")), EditRefused);
        EXPECT_EQ(scriptCode(document, place), QString());
    }
    EXPECT_EQ(document.save(), original);
    EXPECT_EQ(document.undoStack().count(), 0);
}

// A save with a piece that does not compile is refused before anything is
// written: the old file keeps its bytes, the edits stay unsaved and on the
// stack, and the refusal names the piece, its event and its line.
TEST_F(ScriptEditsTest, ASaveWithCodeThatDoesNotCompileIsRefusedAndWritesNothing) {
    const struct {
        const char* what;
        ScriptPlace place;
        QString code;
        int line;
        QString named;
    } cases[] = {
        {"report script",
         {kReport, ScriptEvent::ReportScript},
         QStringLiteral("var a = 1;\nvar b = ;\n"),
         2,
         QStringLiteral("Relatorio (Script do relatório): ")},
        {"report end",
         {kReport, ScriptEvent::ReportEnd},
         QStringLiteral("if (x {}"),
         1,
         QStringLiteral("Relatorio (Fim do relatório): ")},
        {"band after print",
         {kDataBand, ScriptEvent::AfterPrint},
         QStringLiteral("x = 1;\n\n\nfunction () {}"),
         4,
         QStringLiteral("MasterData1 (Depois de imprimir): ")},
        {"object before print",
         {kAction, ScriptEvent::BeforePrint},
         QStringLiteral(
             "if (DBLog.ACAO == 'EXCLUIU')\n    this.font.color = 'red';\nthis.text = 'x' +;"),
         3,
         QStringLiteral("Memo13 (Antes de imprimir): ")},
    };
    const QString path = dir.filePath(QStringLiteral("LogReport.xml"));
    const QByteArray original = document.save();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        document.load(original);
        document.saveFile(path);
        setScriptCode(document, {kDataBand, ScriptEvent::BeforePrint},
                      QStringLiteral("this.visible = true;")); // sound code beside it
        setScriptCode(document, c.place, c.code);
        const QByteArray edited = document.save();
        try {
            document.saveFile(path);
            ADD_FAILURE() << "saved";
        } catch (const ScriptRefused& e) {
            EXPECT_EQ(e.place(), c.place);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_TRUE(e.message().startsWith(c.named + QStringLiteral("SyntaxError: ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("(line %1)").arg(c.line)))
                << e.message().toStdString();
        }
        EXPECT_EQ(fileBytes(path), original);
        EXPECT_TRUE(document.modified());
        EXPECT_EQ(document.save(), edited);
        EXPECT_EQ(document.undoStack().count(), 2);

        // Mended, it saves.
        setScriptCode(document, c.place, QStringLiteral("var ok = 1;"));
        document.saveFile(path);
        EXPECT_FALSE(document.modified());
        EXPECT_NE(fileBytes(path), original);
    }
}

// The first faulty piece in the designer's order is the one named: the
// report's before the page's, a band's before its objects'.
TEST_F(ScriptEditsTest, TheFirstFaultInTheDesignersOrderIsNamed) {
    setScriptCode(document, {kAction, ScriptEvent::AfterPrint}, QStringLiteral("(("));
    setScriptCode(document, {kDataBand, ScriptEvent::AfterPrint}, QStringLiteral("))"));
    try {
        checkScripts(document);
        ADD_FAILURE() << "passed";
    } catch (const ScriptRefused& e) {
        EXPECT_EQ(e.place(), (ScriptPlace{kDataBand, ScriptEvent::AfterPrint}));
    }
    setScriptCode(document, {kReport, ScriptEvent::ReportStart}, QStringLiteral("}"));
    try {
        checkScripts(document);
        ADD_FAILURE() << "passed";
    } catch (const ScriptRefused& e) {
        EXPECT_EQ(e.place(), (ScriptPlace{kReport, ScriptEvent::ReportStart}));
    }
}

} // namespace
} // namespace qir::designer
