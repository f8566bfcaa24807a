// The grid's tools inside the main window over a real search: several sort
// keys by Ctrl+click, Ctrl+C on a row, the context menu's export, the
// timeline panel and the window of surrounding entries.
#include "MainWindowFixture.h"
#include "resultexport/ResultExport.h"
#include "resultset/ResultSet.h"
#include "ui/AroundWindow.h"
#include "ui/MaskedEdit.h"
#include "ui/ResultArea.h"
#include "ui/ResultToolDialogs.h"
#include "ui/ResultTools.h"
#include "ui/TimelinePanel.h"
#include "ui/grid/LogGrid.h"
#include "ui/grid/LogGridModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>

namespace qir::test {
namespace {

// Stands in for the export dialog while it lives: the constructor registers it with
// setResultToolDialogs and the destructor clears that registration, so it must outlive every
// export it answers.
struct FixedExportTarget final : ui::ResultToolDialogs {
    // The answer given to each export question; an empty optional plays the user cancelling the
    // dialog.
    std::optional<ui::ResultExportTarget> target;
    // Counts the questions, so a test can tell whether the dialog was asked at all.
    int asked = 0;
    FixedExportTarget() { ui::setResultToolDialogs(this); }
    ~FixedExportTarget() override { ui::setResultToolDialogs(nullptr); }
    std::optional<ui::ResultExportTarget> exportTarget(QWidget*) override {
        ++asked;
        return target;
    }
};

class ResultToolsWindowTest : public MainWindowFixture {
protected:
    // Five entries of one table made for this test, searched in the window.
    ui::TfrmPrincipal_Log& searched() {
        // A table name unique to this process and to this call, so the five rows below are the
        // only ones a search on it finds, even in a database that keeps earlier runs' entries; for
        // example, with pid 4242 the second call uses "TOOLS_4242_2".
        table = "TOOLS_" + QByteArray::number(QCoreApplication::applicationPid()) + "_" +
                QByteArray::number(++round);
        // Repeated users (ZECA and ANA twice each) give a second sort key something to order; the
        // two-line text makes copy and export deal with an embedded CRLF.
        for (const char* user : {"ZECA", "ANA", "ZECA", "BIA", "ANA"})
            database().insertEntry(QByteArray(user), QByteArray("INCLUIU"), table,
                                   QByteArray("texto de ") + user + "\r\nsegunda linha",
                                   QByteArray("MOD"));
        auto& w = createShown();
        // The search is filtered by the table name alone.
        w.cbTabelas->setEditText(QString::fromLatin1(table));
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialogs.messages.empty());
        // Five rows, because the unique table name keeps out every other entry.
        EXPECT_EQ(w.DBGrid1->model()->rowCount(), 5);
        return w;
    }
    void TearDown() override {
        // Clears the sort left on cdsPesq before the base teardown; skipped when dmLog is null.
        if (dmLog)
            dmLog->cdsPesq.setIndexFieldNames(QString());
        MainWindowFixture::TearDown();
    }
    static void ctrlClickTitle(ui::TfrmPrincipal_Log& w, int column) {
        QHeaderView* header = w.DBGrid1->horizontalHeader();
        // Aims at the middle of the section, away from its edges, where a press would start a
        // resize rather than a click.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(x, header->height() / 2));
    }
    // Display texts of one column, read row by row in the grid's current order.
    static QStringList column(ui::TfrmPrincipal_Log& w, int c) {
        QStringList values;
        for (int r = 0; r < w.DBGrid1->model()->rowCount(); ++r)
            values << w.DBGrid1->model()->index(r, c).data().toString();
        return values;
    }
    // Shows the header text as the grid gives it, sort marks included.
    static QString title(ui::TfrmPrincipal_Log& w, int c) {
        return w.DBGrid1->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    QByteArray table;
    // Shared by every test in the process, so each call to searched() gets a new table.
    static inline int round = 0;
};

TEST_F(ResultToolsWindowTest, CtrlClickedTitlesSortOnSeveralColumnsAndAPlainClickIsUnchanged) {
    auto& w = searched();
    ctrlClickTitle(w, 4); // USUARIO, ascending
    ctrlClickTitle(w, 1); // then HORA
    ctrlClickTitle(w, 4); // USUARIO turns descending
    // Keys keep the order of their first Ctrl+click; clicking USUARIO again flips it to descending
    // ("-") without moving it behind HORA.
    EXPECT_EQ(rs::sortFieldsText(dmLog->cdsPesq.sortFields()), QStringLiteral("-USUARIO,HORA"));
    // Rows with the same user are ordered among themselves by HORA, the second key.
    EXPECT_EQ(column(w, 4), QStringList({"ZECA", "ZECA", "BIA", "ANA", "ANA"}));
    // The triangle shows the direction, and the number after it is the key's rank.
    EXPECT_EQ(title(w, 4), QStringLiteral("USUARIO \u25BC1"));
    EXPECT_EQ(title(w, 1), QStringLiteral("HORA \u25B22"));
    EXPECT_EQ(title(w, 0), QStringLiteral("DATA"));
    // After the sort, the cursor is on the first row.
    EXPECT_EQ(dmLog->cdsPesq.recNo(), 1);

    // A plain click: the one-column sort of old, titles without marks.
    QHeaderView* header = w.DBGrid1->horizontalHeader();
    // A click with no modifier, 10 px into the USUARIO section.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(4) + 10, header->height() / 2));
    // A plain click drops the several-key sort and goes back to one ascending index field.
    EXPECT_EQ(dmLog->cdsPesq.indexFieldNames(), QStringLiteral("USUARIO"));
    EXPECT_EQ(column(w, 4), QStringList({"ANA", "ANA", "BIA", "ZECA", "ZECA"}));
    EXPECT_EQ(title(w, 4), QStringLiteral("USUARIO"));
    EXPECT_EQ(title(w, 1), QStringLiteral("HORA"));
}

TEST_F(ResultToolsWindowTest, CtrlCCopiesTheWholeCurrentRowWithItsText) {
    auto& w = searched();
    // Moves to the second row, ANA's entry in the order of insertion.
    QTest::keyClick(w.DBGrid1, Qt::Key_Down);
    // Cleared so that text left over from an earlier copy cannot pass the checks.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w.DBGrid1, Qt::Key_C, Qt::ControlModifier);
    // One row gives seven tab-separated fields, in the grid's column order.
    const QStringList fields = QGuiApplication::clipboard()->text().split('\t');
    ASSERT_EQ(fields.size(), 7) << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(fields[0], QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // HORA is skipped because it depends on when the entries were inserted.
    EXPECT_EQ(fields.mid(2, 4), QStringList({"ANA", "INCLUIU", QString::fromLatin1(table), "MOD"}));
    // The text that holds a CRLF is wrapped in double quotes, so the line break stays inside one
    // field.
    EXPECT_EQ(fields[6], QStringLiteral("\"texto de ANA\r\nsegunda linha\""));
}

TEST_F(ResultToolsWindowTest, TheMenuKeyOpensTheMenuWhoseExportWritesEveryRowInTheGridsOrder) {
    auto& w = searched();
    // The first click sorts ascending; the second click on the same title turns it descending.
    ctrlClickTitle(w, 4);
    ctrlClickTitle(w, 4); // USUARIO descending
    // A context-menu event of the Keyboard kind, as the menu key sends it.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          w.DBGrid1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.DBGrid1, &key);
    QMenu* menu = w.resultTools->contextMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(w.resultTools->exportAction()->isEnabled());
    EXPECT_TRUE(w.resultTools->aroundAction()->isEnabled());
    // Hidden so that the open menu plays no part in the export below.
    menu->hide();

    QTemporaryDir dir;
    FixedExportTarget seam;
    seam.target = ui::ResultExportTarget{dir.filePath("r.csv"),
                                         resultexport::ResultFileFormat::CsvUtf8WithBom};
    // Moved off the first row to check that exporting leaves the cursor where it was.
    dmLog->cdsPesq.setRecNo(3);
    w.resultTools->exportAction()->trigger();
    EXPECT_EQ(seam.asked, 1);
    // Confirmed as the XML export confirms its file.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Arquivo Gerado em : " + dir.filePath("r.csv"));
    QFile f(dir.filePath("r.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A UTF-8 byte order mark, then the semicolon-separated header and CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "DATA;HORA;USUARIO;ACAO;TABELA;MODULO;LOG\r\n"));
    // Splitting on CRLF also breaks each quoted log text in two. Only the first part holds the
    // table name, so the filter keeps one line per entry, and its field 2 is USUARIO.
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    QStringList users;
    for (const QString& l : lines)
        if (l.contains(QString::fromLatin1(table)))
            users << l.section(';', 2, 2);
    EXPECT_EQ(users, QStringList({"ZECA", "ZECA", "BIA", "ANA", "ANA"}));
    EXPECT_EQ(dmLog->cdsPesq.recNo(), 3); // the current row stays

    // Cancelled in the dialog: nothing written, nothing said.
    dialogs.messages.clear();
    // The next question is answered with no target, as when the dialog is cancelled.
    seam.target.reset();
    w.resultTools->exportAction()->trigger();
    EXPECT_EQ(seam.asked, 2);
    EXPECT_TRUE(dialogs.messages.empty());

    // A folder that does not exist: the error report names the file.
    seam.target =
        ui::ResultExportTarget{dir.filePath("no/r.xlsx"), resultexport::ResultFileFormat::Xlsx};
    w.resultTools->exportAction()->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Cannot create file"))
        << dialogs.messages[0].text.toStdString();
}

TEST_F(ResultToolsWindowTest, TimelineShowsOnCtrlTAndItsBarsMoveTheGridOrFillTheDates) {
    auto& w = searched();
    ui::TimelinePanel* panel = w.resultTools->timelinePanel();
    // The panel starts hidden; Ctrl+T in the grid toggles it.
    EXPECT_FALSE(panel->isVisible());
    QTest::keyClick(w.DBGrid1, Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(panel->isVisible());
    // Entries stamped now: one day, counted per hour.
    EXPECT_EQ(panel->counts().period, timeline::Period::Hour);
    // The panel's counts cover all five rows of the result.
    EXPECT_EQ(panel->counts().total(), 5);
    dmLog->cdsPesq.last();
    // From the last row, clicking bar 0 brings the grid's cursor back to row 1.
    panel->clickBar(0);
    EXPECT_EQ(dmLog->cdsPesq.recNo(), 1);
    // Dragging from bar 0 to bar 0 copies that bar's day into both date fields.
    panel->dragBars(0, 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(w.edData1->text(), today);
    EXPECT_EQ(w.edData2->text(), today);
    QTest::keyClick(w.DBGrid1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ResultToolsWindowTest, SurroundingEntriesOpenInTheirOwnWindowAndLeaveTheResultAlone) {
    auto& w = searched();
    dmLog->cdsPesq.setRecNo(2);
    // The ID of the chosen entry, which comes back from the result set as a double.
    const double id = std::get<double>(dmLog->cdsPesq.fieldValue(QStringLiteral("ID")));
    ui::AroundWindow* around = w.resultTools->openAround();
    ASSERT_NE(around, nullptr);
    // The result set that belongs to the new window, not to the main search.
    rs::ResultSet& near = around->result();
    // Every entry of this test was stamped within the last minutes.
    EXPECT_GE(near.recordCount(), 5);
    // The new window's current row is the entry that was chosen.
    EXPECT_EQ(std::get<double>(near.fieldValue(QStringLiteral("ID"))), id);
    const QModelIndex current = around->resultArea()->DBGrid1()->currentIndex();
    // The current index marks its row through FontRole.
    EXPECT_TRUE(current.data(Qt::FontRole).toBool());
    EXPECT_EQ(dmLog->cdsPesq.recordCount(), 5);
    EXPECT_EQ(dmLog->cdsPesq.recNo(), 2);
    // The count at the minutes box's first value, used as the upper bound after narrowing.
    const int withinFive = near.recordCount();
    // Changing the minutes reloads the surrounding entries. At 0 the result still holds the chosen
    // entry and never grows.
    around->minutesBox()->setValue(0);
    EXPECT_GE(near.recordCount(), 1);
    EXPECT_LE(near.recordCount(), withinFive);
    EXPECT_EQ(std::get<double>(near.fieldValue(QStringLiteral("ID"))), id);
    around->close();
    // Runs any deleteLater posted by the close, before the fixture tears down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace qir::test
