// The main window: layout, focus order, the filter fields' keys,
// "&Nova Pesquisa" and "&Sair".
#include "MainWindowFixture.h"
#include "ui/CaptionBar.h"
#include "ui/DetailPane.h"
#include "ui/FocusChain.h"
#include "ui/MaskedEdit.h"
#include "ui/PictureButton.h"
#include "ui/ResultPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QWindow>

namespace {

using qir::test::MainWindowFixture;
using qir::ui::TfrmPrincipal_Log;

class MainWindowTest : public MainWindowFixture {
protected:
    // The tab order holds 19 controls. The result panel's buttons are listed from last to first,
    // as Tab reaches them, and the detail memo ends the chain.
    QList<QWidget*> focusOrder(TfrmPrincipal_Log& w) {
        auto* r = w.resultPanel;
        return {w.edData1,     w.edData2,      w.edHora1,      w.edHora2, w.cbUsers,
                w.cbAcao,      w.cbTabelas,    w.edConteudo,   w.BitBtn1, w.BitBtn2,
                w.BitBtn3,     w.BitBtn4,      w.BtnSair,      w.DBGrid1, r->BtnUltimo,
                r->BtnProximo, r->BtnAnterior, r->BtnPrimeiro, w.DBMemo1};
    }

    // Sends the key to whatever has the focus, as the keyboard does.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to the focused widget, not to a chosen one, so it is handled wherever focus
        // has moved.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // An editable combo box gives focus to its inner line edit. This helper reports the combo
    // itself, so tests can compare against the cbUsers, cbAcao and cbTabelas members.
    static QWidget* focused() {
        QWidget* w = QApplication::focusWidget();
        // An editable list's line edit stands for its list.
        if (w && qobject_cast<QComboBox*>(w->parentWidget()))
            return w->parentWidget();
        return w;
    }
};

TEST_F(MainWindowTest, LayoutOfTheDesignedWindow) {
    auto& w = create();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Visualizador de Log - Quintara S/C Ltda Software"));
    EXPECT_EQ(w.captionBar->text(), QStringLiteral(" .:: Opções para Pesquisa"));
    EXPECT_EQ(w.captionBar->height(), 25);
    EXPECT_EQ(w.captionBar->font().pixelSize(), 16);
    EXPECT_EQ(w.pnOptions->height(), 116);

    struct Placed {
        QWidget* widget;
        QRect geometry;
    };
    const Placed placed[] = {
        {w.gbData, {8, 3, 161, 49}},      {w.edData1, {8, 20, 65, 21}},
        {w.edData2, {88, 20, 65, 21}},    {w.gbHora, {168, 3, 97, 49}},
        {w.edHora1, {7, 20, 37, 21}},     {w.edHora2, {55, 20, 37, 21}},
        {w.gbUsuario, {264, 3, 137, 49}}, {w.cbUsers, {8, 20, 124, 21}},
        {w.gbAcao, {400, 3, 121, 49}},    {w.cbAcao, {8, 20, 108, 21}},
        {w.gbTabela, {520, 3, 329, 49}},  {w.cbTabelas, {8, 20, 318, 21}},
        {w.gbConteudo, {8, 59, 393, 49}}, {w.edConteudo, {8, 20, 377, 21}},
        {w.BitBtn1, {413, 53, 126, 31}},  {w.BitBtn2, {538, 53, 126, 31}},
        {w.BitBtn3, {413, 83, 126, 31}},  {w.BitBtn4, {538, 83, 126, 31}},
    };
    // Each geometry is relative to the parent. That is why fields inside group boxes sit at 8,20
    // or 7,20. The object name tells which widget failed.
    for (const Placed& p : placed)
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->objectName().toStdString();

    const std::pair<QGroupBox*, const char*> titles[] = {
        {w.gbData, "[ Data ]"},       {w.gbHora, "[ Hora ]"},
        {w.gbUsuario, "[ Usuário ]"}, {w.gbAcao, "[ Ação ]"},
        {w.gbTabela, "[ Tabela ]"},   {w.gbConteudo, "[ Filtar pelo conteúdo do Log ]"},
    };
    // The titles hold accented letters, so the UTF-8 literals are decoded with fromUtf8.
    for (const auto& [box, title] : titles)
        EXPECT_EQ(box->title(), QString::fromUtf8(title));

    const std::pair<qir::ui::PictureButton*, const char*> captions[] = {
        {w.BitBtn1, "&Pesquisar"},    {w.BitBtn2, "&Nova Pesquisa"}, {w.BitBtn3, "&Imprimir"},
        {w.BitBtn4, "&Exportar XML"}, {w.BtnSair, "&Sair"},
    };
    for (const auto& [button, caption] : captions) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(button->font().pixelSize(), 11);
    }
    for (QComboBox* list : {w.cbUsers, w.cbAcao, w.cbTabelas}) {
        EXPECT_TRUE(list->isEditable());
        // NoInsert keeps typed text out of the lists. Searching and Enter therefore never add
        // entries to them.
        EXPECT_EQ(list->insertPolicy(), QComboBox::NoInsert);
    }

    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral(" -> 0 registros encontrados"));
    EXPECT_EQ(w.pnRecordCount->width(), 207);
    EXPECT_EQ(w.pnRecordCount->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w.Panel8->text(), QStringLiteral(" ->"));
    EXPECT_EQ(w.Panel8->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(w.pnButtons->height(), 22);
    EXPECT_EQ(w.Splitter1->handleWidth(), 8);
    EXPECT_EQ(w.resultPanel->caption->text(), QStringLiteral("Resultado da Pesquisa"));
    EXPECT_EQ(w.detailPane->caption->text(), QStringLiteral("Detalhe do LOG"));
}

TEST_F(MainWindowTest, SairKeepsTwoPixelsFromTheRightEdge) {
    auto& w = create();
    w.resize(853, 548);
    w.show();
    // At the designed width of 853, x = 751 and the width is 100. The button ends at 851, two
    // pixels short of the right edge.
    EXPECT_EQ(w.BtnSair->geometry(), QRect(751, 83, 100, 31));
    w.resize(1280, 700);
    QApplication::processEvents();
    // After the resize the button follows the options panel's new width, 1280 wide here: x = panel
    // width − 102.
    EXPECT_EQ(w.BtnSair->geometry(), QRect(w.pnOptions->width() - 102, 83, 100, 31));
    EXPECT_EQ(w.resultPanel->width(), 320); // the list keeps its width
}

TEST_F(MainWindowTest, FixedBorderRefusesADragButMaximisesAndRestores) {
    auto& w = create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize designed(853, 548);
    EXPECT_EQ(w.size(), designed);
    // A drag on the border resizes the window through the window system.
    w.windowHandle()->resize(1000, 650);
    // The first wait proves the drag reached the widget. The second proves the fixed border then
    // put the designed size back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == QSize(1000, 650); }, 2000))
        << "the drag never reached the window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == designed; }, 2000))
        << "a drag resized the window to " << w.width() << "x" << w.height();

    w.showMaximized();
    // The screen's size, whatever it is; and kept: the border looks again a
    // moment after each change (100 ms), so a wrong restore would come
    // within the time watched here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized() && w.size() != designed; }, 2000));
    const QSize maximised = w.size();
    // This wait is expected to time out. Half a second without a size change means the maximised
    // size was kept.
    EXPECT_FALSE(QTest::qWaitFor([&] { return w.size() != maximised; }, 500))
        << "the maximised window went back to " << w.width() << "x" << w.height();
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);

    w.showNormal();
    // Restoring from maximised must give the designed 853x548 again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == designed; }, 2000))
        << "restored to " << w.width() << "x" << w.height();
}

TEST_F(MainWindowTest, TabFollowsTheFocusOrderAndWraps) {
    auto& w = createShown();
    const QList<QWidget*> order = focusOrder(w);
    w.edData1->setFocus();
    // Steps run from 1 to the list's size. The last step, 19 % 19 = 0, must bring focus back to
    // edData1, which checks the wrap.
    for (qsizetype i = 1; i <= order.size(); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i % order.size()]) << "step " << i;
    }
}

TEST_F(MainWindowTest, EnterAndDownMoveOnUpMovesBack) {
    auto& w = createShown();
    struct Case {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    };
    // Return, Enter and Down move forward and Up moves back. Tab still moves forward through the
    // normal focus chain.
    const Case cases[] = {
        {w.edData1, Qt::Key_Return, w.edData2},
        {w.edData1, Qt::Key_Enter, w.edData2},
        {w.edData2, Qt::Key_Down, w.edHora1},
        {w.edHora2, Qt::Key_Return, w.cbUsers},
        {w.cbTabelas, Qt::Key_Return, w.edConteudo},
        {w.edHora1, Qt::Key_Up, w.edData2},
        {w.cbUsers, Qt::Key_Up, w.edHora2},
        // Up in the first field wraps to the last control of the order.
        {w.edData1, Qt::Key_Up, w.DBMemo1},
        // Other keys do nothing to the focus.
        {w.edConteudo, Qt::Key_Left, w.edConteudo},
        {w.edData1, Qt::Key_Tab, w.edData2},
    };
    for (const Case& c : cases) {
        c.from->setFocus();
        ASSERT_EQ(focused(), c.from);
        press(c.key);
        EXPECT_EQ(focused(), c.to) << c.from->objectName().toStdString() << " key " << c.key;
    }
    // Modifiers are not looked at.
    w.edData2->setFocus();
    // Shift with Return still moves forward, the same as plain Return.
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focused(), w.edHora1);
}

TEST_F(MainWindowTest, DisabledControlsAreSkipped) {
    auto& w = createShown();
    w.edHora1->setEnabled(false);
    w.edData2->setFocus();
    // With edHora1 disabled, Down from edData2 skips it and lands on edHora2. Up from edHora2
    // skips it again on the way back.
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), w.edHora2);
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), w.edData2);
}

TEST_F(MainWindowTest, TheFieldStillHandlesTheKeyAfterTheFocusMoved) {
    auto& w = createShown();
    w.cbUsers->addItems({QStringLiteral("ANA"), QStringLiteral("BETO")});
    w.cbUsers->setCurrentIndex(0);
    w.cbUsers->setFocus();
    // One Down both moves the focus on and selects the next entry in the list. The count stays at
    // two, so no entry is added.
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), w.cbAcao);
    EXPECT_EQ(w.cbUsers->currentText(), QStringLiteral("BETO"));
    EXPECT_EQ(w.cbUsers->count(), 2);
}

TEST_F(MainWindowTest, EnterInTheContentMovesToSearchWithoutSearching) {
    auto& w = createShown();
    w.edConteudo->setFocus();
    // The first Return only moves focus to the search button, so no message appears.
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), w.BitBtn1);
    EXPECT_TRUE(dialogs.messages.empty());
    // Now Enter presses the focused button: the search runs and, with every
    // field blank, says so.
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Informe algum parâmetro para a pesquisa!"));
}

TEST_F(MainWindowTest, NovaPesquisaClearsTheFiltersOnly) {
    auto& w = createShown();
    ASSERT_GE(w.cbAcao->count(), 2); // filled by the show step
    const int actions = w.cbAcao->count();
    // The count panel is set by hand to check that Nova Pesquisa leaves it alone.
    w.pnRecordCount->setText(QStringLiteral("-> 7 registro(s) encontrado(s)"));
    w.edData1->setFocus();
    // The typed digits fill the masks, date and time, without separators. Partial input such as
    // "0502" is cleared just the same.
    QTest::keyClicks(w.edData1, QStringLiteral("01022016"));
    QTest::keyClicks(w.edData2, QStringLiteral("0502"));
    QTest::keyClicks(w.edHora1, QStringLiteral("08"));
    QTest::keyClicks(w.edHora2, QStringLiteral("1200"));
    w.cbUsers->setEditText(QStringLiteral("joao"));
    w.cbAcao->setCurrentIndex(1);
    w.cbTabelas->setEditText(QStringLiteral("CLIENTES"));
    w.edConteudo->setText(QStringLiteral("nota"));
    // Focus is placed on another button first, so the check that it returns to edData1 means
    // something.
    w.BitBtn3->setFocus();

    w.BitBtn2->click();

    for (qir::ui::MaskedEdit* date : {w.edData1, w.edData2})
        EXPECT_EQ(date->maskedText(), QStringLiteral("  /  /    "));
    for (qir::ui::MaskedEdit* time : {w.edHora1, w.edHora2})
        EXPECT_EQ(time->maskedText(), QStringLiteral("  :  "));
    for (QComboBox* list : {w.cbUsers, w.cbAcao, w.cbTabelas})
        EXPECT_TRUE(list->currentText().isEmpty());
    // Only the current text of each list is cleared. The entries the show step loaded stay in
    // place.
    EXPECT_EQ(w.cbAcao->count(), actions); // the lists keep their entries
    EXPECT_TRUE(w.edConteudo->text().isEmpty());
    EXPECT_EQ(focused(), w.edData1);
    EXPECT_EQ(w.pnRecordCount->text(), QStringLiteral("-> 7 registro(s) encontrado(s)"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, AltLetterPressesNovaPesquisa) {
    auto& w = createShown();
    w.edConteudo->setText(QStringLiteral("x"));
    w.edConteudo->setFocus();
    // Alt+N uses the mnemonic from the "&Nova Pesquisa" caption. qWaitFor gives the shortcut up to
    // a second to clear the field.
    press(Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.edConteudo->text().isEmpty(); }, 1000))
        << "the content field still holds " << w.edConteudo->text().toStdString();
}

TEST_F(MainWindowTest, SairAsksTheProgramToEnd) {
    auto& w = createShown();
    EXPECT_EQ(dialogs.quitRequests, 0);
    w.BtnSair->click();
    // The recorded quit request stands in for ending the program, so the test process keeps
    // running.
    EXPECT_EQ(dialogs.quitRequests, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, AnotherStartRestoresAMinimisedOrMaximisedWindow) {
    auto& w = createShown();
    for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        w.setWindowState(state);
        // Each state is tried in turn. Restoring must clear both the minimised and maximised bits
        // and leave the window visible.
        w.restoreFromAnotherStart();
        EXPECT_EQ(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
        EXPECT_TRUE(w.isVisible());
    }
}

TEST_F(MainWindowTest, TextFieldsRefuseWhatTheDatabaseCannotCarry) {
    auto& w = createShown();
    w.edConteudo->setFocus();
    // Typed character by character, as a keyboard with these letters would.
    for (const QChar c : QStringLiteral("ação ł")) {
        // The key code is 0 and only the event text carries the character. Letters with no key of
        // their own arrive this way.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.edConteudo, &key);
    }
    // The accented letters and the space are kept, but ł, which Windows-1252 cannot encode, is
    // refused.
    EXPECT_EQ(w.edConteudo->text(), QStringLiteral("ação "));
}

} // namespace
