// "&Pesquisar" against the real server: the refusals, a search that finds
// rows, and a statement that fails.
#include "MainWindowFixture.h"
#include "core/Clock.h"
#include "data/Dados_Log.h"
#include "resultset/DataLink.h"
#include "ui/MaskedEdit.h"
#include "ui/PictureButton.h"
#include "ui/WaitWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWindow>

namespace {

using qir::test::MainWindowFixture;
using qir::test::TestLogDatabase;
using qir::ui::TfrmPrincipal_Log;

// Watches the result set open: the wait window must be up, shown and
// painted while the statement runs, which is still the case when the rows
// have arrived.
class OpenWatcher : public qir::rs::DataLinkObserver {
public:
    // Called when cdsPesq opens. isExposed on the native window checks that the wait window is
    // really on screen, not just flagged visible.
    void dataSetOpened() override {
        ++opened;
        waitWindowUp = qir::ui::frmaguarde && qir::ui::frmaguarde->isVisible() &&
                       qir::ui::frmaguarde->windowHandle() &&
                       qir::ui::frmaguarde->windowHandle()->isExposed();
        // Without a wait window, the message stays empty.
        if (qir::ui::frmaguarde)
            message = qir::ui::frmaguarde->LMens->text();
    }
    // Counts openings, so a test can catch a second search that should not have run.
    int opened = 0;
    bool waitWindowUp = false;
    QString message;
};

class SearchTest : public MainWindowFixture {
protected:
    // Runs once for the whole suite, so every test sees the same three entries. Two users spell
    // JOAO in different letter cases, two log texts contain "nota" in any case, and one table,
    // D'AGUA, holds a quote.
    static void SetUpTestSuite() {
        MainWindowFixture::SetUpTestSuite();
        const TestLogDatabase& db = database();
        // Entries for the searches below; the server stamps today's date.
        db.insertEntry(QByteArray("joao"), QByteArray("ENTROU"), QByteArray("CLIENTES"),
                       QByteArray("entrada no sistema"), QByteArray("PRINCIPAL"));
        db.insertEntry(QByteArray("JOAO"), QByteArray("INCLUIU"), QByteArray("CLIENTES"),
                       QByteArray("Nota fiscal 12 inclu\xED"
                                  "da"),
                       QByteArray("FATURA"));
        db.insertEntry(QByteArray("maria"), QByteArray("ALTEROU"), QByteArray("D'AGUA"),
                       QByteArray("nota alterada"), QByteArray("FATURA"));
    }

    // Types into each masked field as a user would, starting from an empty field with the cursor
    // at its start, so the mask's own separators are used.
    void fill(TfrmPrincipal_Log& w, const char* date1, const char* date2, const char* time1,
              const char* time2) {
        const std::pair<qir::ui::MaskedEdit*, const char*> typed[] = {
            {w.edData1, date1}, {w.edData2, date2}, {w.edHora1, time1}, {w.edHora2, time2}};
        for (const auto& [field, text] : typed) {
            field->clear();
            field->setFocus();
            // Moves the cursor to the start without selecting anything.
            field->home(false);
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
    }

    // Only the digits, since the date mask adds the separators.
    static QString todayTyped() {
        return QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    }
};

TEST_F(SearchTest, EachRefusalWithItsMessageAndFocus) {
    struct Case {
        const char* name;
        const char* date1;
        const char* date2;
        const char* time1;
        const char* time2;
        const char* content;
        const char* message;
        const char* focus; // object name, or "" when the focus stays
    };
    // "february_31" has content, so it is refused for its date and not for lacking parameters.
    // "first_invalid_wins" shows that the checks run in the order date1, date2, time1, time2 and
    // that only the first failure is reported.
    const Case cases[] = {
        {"nothing", "", "", "", "", "", "Informe algum parâmetro para a pesquisa!", ""},
        {"blanks_only", "", "", "", "", "   ", "Informe algum parâmetro para a pesquisa!", ""},
        {"day_only", "12", "", "", "", "", "Data inicial inválida!", "edData1"},
        {"february_31", "01022016", "31022016", "", "", "x", "Data final inválida!", "edData2"},
        {"hour_25", "", "", "2500", "", "", "Hora inicial inválida!", "edHora1"},
        {"blank_minutes", "", "", "0800", "12", "", "Hora final inválida!", "edHora2"},
        {"first_invalid_wins", "99", "31022016", "2500", "", "", "Data inicial inválida!",
         "edData1"},
    };
    auto& w = createShown();
    // A made-up count that a refusal must leave as it is.
    w.pnRecordCount->setText(QStringLiteral("-> 3 registro(s) encontrado(s)"));
    bool waitWindowDuringBox = false;
    // Runs while each box is shown and notes whether a wait window existed at any of them.
    dialogs.onMessage = [&](const auto&) { waitWindowDuringBox |= qir::ui::frmaguarde != nullptr; };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        fill(w, c.date1, c.date2, c.time1, c.time2);
        w.edConteudo->setText(QString::fromUtf8(c.content));
        // BitBtn3 holds the focus before the click; click() does not move it, so the test can see
        // the focus during the box and after it.
        w.BitBtn3->setFocus();
        w.BitBtn1->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Atenção")) << c.name;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(dialogs.messages[0].icon, qir::MessageIcon::Information) << c.name;
        // The box comes first, the focus moves when it is closed.
        EXPECT_EQ(dialogs.messages[0].focusWhileShown, w.BitBtn3) << c.name;
        // An empty focus name means the focus stays on BitBtn3.
        const QString expectedFocus =
            *c.focus ? QString::fromLatin1(c.focus) : QStringLiteral("BitBtn3");
        EXPECT_EQ(QApplication::focusWidget()->objectName(), expectedFocus) << c.name;
        EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 3 registro(s) encontrado(s)"))
            << c.name;
        // A refused search never opens the result.
        EXPECT_FALSE(qir::dmLog->cdsPesq.isActive()) << c.name;
    }
    EXPECT_FALSE(waitWindowDuringBox);
}

TEST_F(SearchTest, FindsRowsWithTheWaitWindowUpAndFocusesTheGrid) {
    auto& w = createShown();
    OpenWatcher watcher;
    // Attaches the watcher to cdsPesq, so it sees the search's data set open.
    qir::rs::DataLink link(&qir::dmLog->cdsPesq);
    link.addObserver(&watcher);

    // Padded text in mixed case: it is trimmed and upper-cased and compared with UPPER(USUARIO),
    // so both "joao" and "JOAO" match.
    w.cbUsers->setEditText(QStringLiteral("  Joao "));
    w.BitBtn1->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(qir::dmLog->sqlPesq.CommandText(),
              QStringLiteral("SELECT * FROM LOG WHERE (UPPER(USUARIO) = 'JOAO') ORDER BY ID"));
    EXPECT_EQ(watcher.opened, 1);
    EXPECT_TRUE(watcher.waitWindowUp);
    EXPECT_EQ(watcher.message, QStringLiteral("Pesquisando"));
    // The wait window is destroyed once the search is over.
    EXPECT_EQ(qir::ui::frmaguarde, nullptr);
    EXPECT_TRUE(qir::dmLog->cdsPesq.isActive());
    EXPECT_EQ(qir::dmLog->cdsPesq.recordCount(), 2);
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 2 registro(s) encontrado(s)"));
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid1);

    // Today's date range, the content in any letter case, the table with its
    // apostrophe: each narrows the result as the statement says.
    fill(w, qPrintable(todayTyped()), qPrintable(todayTyped()), "0000", "2359");
    w.cbUsers->setEditText(QString());
    w.cbTabelas->setEditText(QStringLiteral("d'agua"));
    w.edConteudo->setText(QStringLiteral("NOTA"));
    w.BitBtn1->click();
    // Only maria's entry is in D'AGUA and contains "nota".
    EXPECT_EQ(qir::dmLog->cdsPesq.recordCount(), 1);
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 1 registro(s) encontrado(s)"));

    // Nothing found: an open, empty result and a count of 0.
    w.BitBtn2->click();
    w.cbAcao->setEditText(QStringLiteral("incluiu")); // compared as typed
    w.BitBtn1->click();
    // A search that finds nothing still leaves the data set open.
    EXPECT_TRUE(qir::dmLog->cdsPesq.isActive());
    EXPECT_EQ(qir::dmLog->cdsPesq.recordCount(), 0);
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 0 registro(s) encontrado(s)"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SearchTest, TypedListTextsKeepTheirLetterCaseThroughEnterAndFocusChanges) {
    auto& w = createShown();
    const std::pair<QComboBox*, QString> typed[] = {{w.cbUsers, QStringLiteral("JOAO")},
                                                    {w.cbAcao, QStringLiteral("incluiu")},
                                                    {w.cbTabelas, QStringLiteral("clientes")}};
    // Each list holds the typed text in another letter case only.
    for (const auto& [list, text] : typed) {
        // A case-insensitive match finds the text in the list, and a case-sensitive one does not,
        // so the list holds it only in another letter case.
        ASSERT_GE(list->findText(text, Qt::MatchFixedString), 0) << text.toStdString();
        ASSERT_LT(list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive), 0);
    }
    for (const auto& [list, text] : typed) {
        list->setFocus();
        list->lineEdit()->selectAll();
        // Typed over the selected text; Enter, then Tab, move the focus on, which is where
        // completion could swap in the list's letter case.
        QTest::keyClicks(list, text);
        QTest::keyClick(list, Qt::Key_Return); // moves on, as the field keys do
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const auto& [list, text] : typed)
        EXPECT_EQ(list->currentText(), text) << list->objectName().toStdString();
    w.BitBtn1->click();
    // ACAO is compared as typed, while USUARIO and TABELA are upper-cased on both sides.
    EXPECT_EQ(qir::dmLog->sqlPesq.CommandText(),
              QStringLiteral("SELECT * FROM LOG WHERE (ACAO = 'incluiu') AND (UPPER(USUARIO) = "
                             "'JOAO') AND (UPPER(TABELA) = 'CLIENTES') ORDER BY ID"));
    // No entry has the action "incluiu" in lower case.
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 0 registro(s) encontrado(s)"));
    for (const auto& [list, text] : typed)
        EXPECT_EQ(list->currentText(), text) << list->objectName().toStdString();
}

TEST_F(SearchTest, ASecondPressWaitingDuringTheSearchStartsNoSearchInsideIt) {
    auto& w = createShown();
    OpenWatcher watcher;
    qir::rs::DataLink link(&qir::dmLog->cdsPesq);
    link.addObserver(&watcher);
    w.edConteudo->setText(QStringLiteral("nota"));
    // The second press is queued before the first runs: the wait window's
    // pass through the event loop meets it.
    QMetaObject::invokeMethod(w.BitBtn1, &QAbstractButton::click, Qt::QueuedConnection);
    // Runs the search at once; the queued press comes up while the wait window passes through the
    // event loop.
    w.BitBtn1->click();
    // Delivers anything still queued once the search is over.
    QApplication::processEvents();
    // One opening only: the queued press neither started a search inside the running one nor ran
    // afterwards.
    EXPECT_EQ(watcher.opened, 1);
    EXPECT_EQ(qir::ui::frmaguarde, nullptr);
    int waitWindows = 0;
    // Counts top-level wait windows, so one hidden but still alive would fail the test as well.
    for (QWidget* top : QApplication::topLevelWidgets())
        waitWindows += qobject_cast<qir::ui::Tfrmaguarde*>(top) != nullptr;
    EXPECT_EQ(waitWindows, 0);
    // The two entries whose log text contains "nota".
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 2 registro(s) encontrado(s)"));
    // Once it is over, the button searches again.
    w.BitBtn1->click();
    // A press made after the search is over opens the result again.
    EXPECT_EQ(watcher.opened, 2);
}

TEST_F(SearchTest, LostConnectionLeavesTheResultClosedAndTheCountAsItWas) {
    auto& w = createShown();
    w.edConteudo->setText(QStringLiteral("nota"));
    w.BitBtn1->click();
    ASSERT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 2 registro(s) encontrado(s)"));

    // The server ends every other attachment to this database: the viewer's
    // connection is gone, as when the server stops under it.
    database().connect()->execute(QStringLiteral(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));

    // Starts true, and each box overwrites it, so false means no wait window existed when the box
    // was shown.
    bool waitWindowDuringBox = true;
    dialogs.onMessage = [&](const auto&) { waitWindowDuringBox = qir::ui::frmaguarde != nullptr; };
    // The focus is placed on the content field to check that a failed search leaves it there.
    w.edConteudo->setFocus();
    w.BitBtn1->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("AuditelQir Quintara"));
    EXPECT_EQ(dialogs.messages[0].icon, qir::MessageIcon::Error);
    EXPECT_FALSE(waitWindowDuringBox);
    EXPECT_EQ(qir::ui::frmaguarde, nullptr);
    // The failed statement leaves the result closed.
    EXPECT_FALSE(qir::dmLog->cdsPesq.isActive());
    // The count still shows the earlier search.
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 2 registro(s) encontrado(s)"));
    EXPECT_EQ(QApplication::focusWidget(), w.edConteudo);
}

} // namespace
