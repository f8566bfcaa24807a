// "&Imprimir" in the main window after a real search: the preview with the
// log report of the search, its footer texts, and the result set closed
// afterwards (grid empty, count kept, print and XML export do nothing); the
// same pages as qirlog-cli report prepares for the same search.
#include "MainWindowFixture.h"
#include "report/engine/ResultSetLogReport.h"
#include "report/export/PreparedReportDocument.h"
#include "report/prepared/LayoutDump.h"
#include "report/preview/PreviewTestSupport.h"
#include "report/preview/PreviewWindow.h"
#include "support/CliProcess.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace qir::test {
namespace {

using preview::PreviewWindow;

class PrintButtonTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite() {
        MainWindowFixture::SetUpTestSuite();
        // 20 one-line entries of one user: 15 fit on a page, so two pages.
        for (int i = 1; i <= 20; ++i)
            database().insertEntry(
                QByteArray("LUCIA"), QByteArray("ALTEROU"), QByteArray("IMOVEIS"),
                QByteArray("imovel ") + QByteArray::number(i), QByteArray("TRIBUTOS"));
    }

    // Clicks the button and watches the preview (see watchPreview).
    bool clickPrint(ui::TfrmPrincipal_Log& w, const std::function<bool(PreviewWindow&)>& probe) {
        return watchPreview([&] { QTest::mouseClick(w.BitBtn3, Qt::LeftButton); }, probe);
    }
};

TEST_F(PrintButtonTest, ShowsTheSearchInThePreviewAndEmptiesTheGridAfterwards) {
    auto& w = createShown();
    // Nothing before a search.
    EXPECT_FALSE(clickPrint(w, [](PreviewWindow&) { return true; }));

    w.cbUsers->setEditText(QStringLiteral("LUCIA"));
    w.BitBtn1->click();
    ASSERT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(dmLog->cdsPesq.recordCount(), 20);
    const QString count = w.pnRecordCount->text();

    QStringList footers;
    QString userMemo;
    const bool seen = clickPrint(w, [&](PreviewWindow& p) {
        if (p.preparing() || p.pageCount() == 0)
            return false;
        exports::PreparedReportDocument document(w.logReport().Relatorio());
        for (int i = 0; i < p.pageCount(); ++i) {
            for (const auto& o : document.page(i).objects) {
                if (o.name == QLatin1String("SysMemo1"))
                    footers.append(o.text);
                if (i == 0 && o.name == QLatin1String("MUsuario"))
                    userMemo = o.text;
            }
        }
        return true;
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(footers,
              (QStringList{QStringLiteral("Página: 1 de 2"), QStringLiteral("Página: 2 de 2")}));
    EXPECT_EQ(userMemo, QStringLiteral("Usuário: LUCIA"));
    EXPECT_TRUE(dialogs.messages.empty());

    // The run closed the result set: the grid is empty, the count stays.
    EXPECT_FALSE(dmLog->cdsPesq.isActive());
    EXPECT_EQ(w.DBGrid1->model() ? w.DBGrid1->model()->rowCount() : 0, 0);
    EXPECT_EQ(w.pnRecordCount->text(), count);
    EXPECT_FALSE(clickPrint(w, [](PreviewWindow&) { return true; }));

    // The next search makes it work again.
    w.BitBtn1->click();
    EXPECT_TRUE(
        clickPrint(w, [](PreviewWindow& p) { return !p.preparing() && p.pageCount() == 2; }));
}

// The window and the command line set the report up through the same code:
// the same search gives the same pages, header texts included.
TEST_F(PrintButtonTest, PreparesThePagesTheCommandLineReportPrepares) {
    auto& w = createShown();
    w.cbUsers->setEditText(QStringLiteral(" lucia"));
    w.edConteudo->setText(QStringLiteral("imovel"));
    w.BitBtn1->click();
    ASSERT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(dmLog->cdsPesq.recordCount(), 20);
    QByteArray windowLayout;
    ASSERT_TRUE(clickPrint(w, [&](PreviewWindow& p) {
        if (p.preparing() || p.pageCount() == 0)
            return false;
        windowLayout = report::layoutDumpJson(w.logReport().Relatorio().previewPages());
        return true;
    }));

    QTemporaryDir out;
    const QString layoutFile = out.filePath(QStringLiteral("layout.json"));
    const CliRun cli =
        runCli(database().installationDir(),
               {"report", "--usuario", " lucia", "--conteudo", "imovel", "--layout", layoutFile});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_EQ(cli.out, "-> 20 registro(s) encontrado(s)\n2 page(s)\n");
    EXPECT_TRUE(windowLayout.contains("Usu\xc3\xa1rio:  lucia"));
    EXPECT_EQ(readFile(layoutFile), windowLayout);
}

} // namespace
} // namespace qir::test
