// The main window's "&Imprimir" handler over real searches on the test
// server: the log report prepared inside its preview, the header filled from
// the filter fields, the result set closed by the run, and a long run
// cancelled half-way.
#include "core/InstallationDir.h"
#include "core/StartupRules.h"
#include "data/Dados_Log.h"
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "report/QtPrinters.h"
#include "report/engine/ResultSetLogReport.h"
#include "report/export/PreparedReportDocument.h"
#include "report/preview/PreviewTestSupport.h"
#include "report/preview/RecordingPreviewDialogs.h"
#include "resultset/ResultSet.h"
#include "support/RecordingDialogs.h"
#include "support/TestLogDatabase.h"
#include "ui/FirstRunConfiguration.h"
#include "ui/MainWindow.h"
#include "ui/MaskedEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

using preview::PreviewWindow;

class Imprimir : public ::testing::Test {
protected:
    explicit Imprimir(int seedRows = 40) : db(TestLogDatabase::Options{true, seedRows}) {}

    void SetUp() override {
        setInstallationDir(db.installationDir());
        dataModule = std::make_unique<TdmLog>();
        window = std::make_unique<ui::TfrmPrincipal_Log>(QStringList{startup::kLaunchToken});
        ASSERT_FALSE(window->startRefused());
        // The header shows the fields as they stand, whatever was searched.
        window->edData1->setText(QStringLiteral("01/12/2016"));
        window->edHora1->setText(QStringLiteral("08:00"));
        window->cbUsers->setEditText(QStringLiteral("SEED"));
        window->cbAcao->setEditText(QString());
        window->cbTabelas->setEditText(QStringLiteral("TABELA"));
        window->edConteudo->setText(QStringLiteral(" entrada "));
    }
    void TearDown() override {
        window.reset();
        dataModule.reset();
        ui::setConnectionConfigurationRunner({});
        setInstallationDir(QString());
    }

    // Runs `sql` into the data module's result set, as a search would.
    void open() {
        dmLog->sqlPesq.setCommandText(sql);
        dmLog->cdsPesq.open();
    }

    // Clicks the print button and watches the preview (see watchPreview).
    bool click(const std::function<bool(PreviewWindow&)>& probe) {
        return watchPreview([&] { window->BitBtn3Click(); }, probe);
    }

    QString text(int page, const QString& object) {
        const exports::PreparedReportDocument document(window->logReport().Relatorio());
        for (const auto& o : document.page(page).objects) {
            if (o.name == object)
                return o.text;
        }
        return {};
    }

    TestLogDatabase db;
    std::unique_ptr<fb::Attachment> bdLog = db.connect();
    QString sql = QStringLiteral("SELECT * FROM LOG ORDER BY ID");
    RecordingDialogs boxes;
    RecordingPreviewDialogs previewBoxes;
    std::unique_ptr<TdmLog> dataModule;
    std::unique_ptr<ui::TfrmPrincipal_Log> window;
};

TEST_F(Imprimir, ShowsTheLogReportOfTheSearchInTheModalPreviewAndClosesTheResultSet) {
    open();
    ASSERT_EQ(dmLog->cdsPesq.recordCount(), 40);
    dmLog->cdsPesq.last(); // the report starts from the first row all the same
    int pages = 0;
    bool editEnabled = true;
    bool maximized = false;
    bool modal = false;
    int exportEntries = 0;
    const bool seen = click([&](PreviewWindow& w) {
        if (w.preparing() || w.pageCount() == 0)
            return false;
        pages = w.pageCount();
        editEnabled = w.action(QStringLiteral("btnEdit"))->isEnabled() ||
                      !w.action(QStringLiteral("btnEdit"))->isVisible();
        maximized = w.isMaximized();
        modal = w.isModal();
        exportEntries = int(w.findChild<QMenu*>(QStringLiteral("ExportMenu"))->actions().size());
        return true;
    });
    ASSERT_TRUE(seen);
    // One-line entries, 15 a page.
    EXPECT_EQ(pages, 3);
    EXPECT_FALSE(editEnabled);
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(modal);
    EXPECT_EQ(exportEntries, 11);
    EXPECT_TRUE(boxes.messages.empty());
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(text(p, QStringLiteral("SysMemo1")),
                  QStringLiteral("Página: %1 de 3").arg(p + 1));
        EXPECT_EQ(text(p, QStringLiteral("Memo4")),
                  QStringLiteral("Quintara Rizizizad Divud Software"));
        EXPECT_EQ(text(p, QStringLiteral("MData")),
                  QStringLiteral("Data: 01/12/2016 à   /  /    "));
        EXPECT_EQ(text(p, QStringLiteral("MHora")), QStringLiteral("Hora: 08:00 à   :  "));
        EXPECT_EQ(text(p, QStringLiteral("MUsuario")), QStringLiteral("Usuário: SEED"));
        EXPECT_EQ(text(p, QStringLiteral("MAcao")), QStringLiteral("Ação: "));
        EXPECT_EQ(text(p, QStringLiteral("MTabela")), QStringLiteral("Tabela: TABELA"));
        EXPECT_EQ(text(p, QStringLiteral("MLog")), QStringLiteral("Conteúdo:  entrada "));
    }
    EXPECT_EQ(text(0, QStringLiteral("DBLogLOG")), QStringLiteral("entrada 0"));
    EXPECT_EQ(exports::PreparedReportDocument(window->logReport().Relatorio()).info().author,
              QStringLiteral("Auditel"));

    // The run closed the result set: the grid would be empty, and a second
    // click does nothing until the next search.
    EXPECT_FALSE(dmLog->cdsPesq.isActive());
    EXPECT_FALSE(click([](PreviewWindow&) { return true; }));
    open();
    EXPECT_TRUE(click([](PreviewWindow& w) { return !w.preparing() && w.pageCount() > 0; }));
}

TEST_F(Imprimir, NothingHappensWithoutARow) {
    EXPECT_FALSE(click([](PreviewWindow&) { return true; })); // before any search
    sql = QStringLiteral("SELECT * FROM LOG WHERE USUARIO = 'NOBODY' ORDER BY ID");
    open();
    ASSERT_TRUE(dmLog->cdsPesq.isActive());
    EXPECT_FALSE(click([](PreviewWindow&) { return true; })); // a search that found nothing
    EXPECT_TRUE(boxes.messages.empty());
}

class ImprimirLong : public Imprimir {
protected:
    ImprimirLong() : Imprimir(0) {
        SeedOptions seed;
        seed.count = 3000;
        seedLog(*bdLog, seed);
    }
};

TEST_F(ImprimirLong, CancelHalfWayStopsTheRunAndTheWindowClosesAfterwards) {
    open();
    ASSERT_EQ(dmLog->cdsPesq.recordCount(), 3000);
    QString closeText;
    int pagesWhenCancelled = 0;
    QString counterWhileRunning;
    bool cancelled = false;
    QString closeTextAfter;
    int pagesAfter = 0;
    const bool seen = click([&](PreviewWindow& w) {
        if (!cancelled) {
            if (!w.preparing() || w.pageCount() < 5)
                return false;
            pagesWhenCancelled = w.pageCount();
            closeText = w.action(QStringLiteral("btnClose"))->text();
            counterWhileRunning = text(0, QStringLiteral("SysMemo1"));
            w.action(QStringLiteral("btnClose"))->trigger();
            cancelled = true;
            return false;
        }
        if (w.preparing())
            return false;
        closeTextAfter = w.action(QStringLiteral("btnClose"))->text();
        pagesAfter = w.pageCount();
        w.action(QStringLiteral("btnClose"))->trigger();
        return true;
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(closeText, QStringLiteral("Cancel"));
    EXPECT_EQ(counterWhileRunning, QStringLiteral("Página: 1 de %1").arg(pagesWhenCancelled));
    EXPECT_EQ(closeTextAfter, QStringLiteral("Close"));
    // 3000 entries make hundreds of pages; the run stopped right after Cancel.
    EXPECT_GE(pagesAfter, pagesWhenCancelled);
    EXPECT_LE(pagesAfter, pagesWhenCancelled + 2);
    EXPECT_EQ(text(pagesAfter - 1, QStringLiteral("SysMemo1")),
              QStringLiteral("Página: %1 de %1").arg(pagesAfter));
    EXPECT_EQ(shownPreview(), nullptr);
    EXPECT_FALSE(dmLog->cdsPesq.isActive()); // closed at the end of the run, cancelled or not
}

} // namespace
} // namespace qir::test
