// The result area over an open result set: the grid reads the set's rows in
// its current order, paints the stripes and the current cell, sorts by a
// clicked title, and shares the current row with the navigation buttons and
// the detail pane, which fetches a log text only for the row it shows.
#include "ui/ResultArea.h"

#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "support/LogRows.h"
#include "support/RecordingDialogs.h"
#include "ui/DetailPane.h"
#include "ui/PictureButton.h"
#include "ui/ResultPanel.h"
#include "ui/Skin.h"
#include "ui/grid/LogGrid.h"
#include "ui/grid/LogGridModel.h"
#include "ui/grid/RowIndicatorHeader.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

using ui::LogGrid;
using ui::ResultArea;

// Background colours expected for odd rows, even rows and the current cell, compared exactly with
// grabbed pixels.
const QColor kOdd(215, 232, 227);
const QColor kEven(245, 250, 248);
const QColor kCurrent(255, 255, 206);

// Rows whose users run against the ID order, so that a sort shows.
std::vector<LogRow> rows(int count) {
    std::vector<LogRow> result;
    for (int i = 1; i <= count; ++i) {
        // The user counts down while the ID counts up. With count 40, ID 1 gets U0039 and ID 40
        // gets U0000, so an ascending user sort reverses the ID order.
        const QByteArray user = "U" + QByteArray::number(count - i).rightJustified(4, '0');
        // The date is 2016-01-01 plus i modulo 300 days, and the time is 08:00 plus i seconds. Odd
        // IDs are INCLUIU and even IDs ALTEROU, and the table is TAB followed by i modulo 7. ID 1
        // therefore gives 02/01/2016, 08:00:01, INCLUIU, TAB1.
        result.push_back({double(i), QDate(2016, 1, 1).addDays(i % 300), QTime(8, 0).addSecs(i),
                          user, i % 2 ? "INCLUIU" : "ALTEROU", "TAB" + QByteArray::number(i % 7),
                          "MOD", "log of entry " + QByteArray::number(i)});
    }
    return result;
}

class ResultAreaTest : public ::testing::Test {
protected:
    void SetUp() override { ui::applySkin(*qApp); }

    // The set is given a raw pointer to the provider, so the fixture owns the provider for the
    // test's length.
    void openOn(std::vector<LogRow> r) {
        provider = std::make_unique<rs::MemoryProvider>(logProvider(r));
        cdsPesq.setProvider(provider.get());
        cdsPesq.open();
    }
    void showArea() {
        area.resize(853, 420);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    LogGrid& grid() { return *area.DBGrid1(); }
    QString cell(int row, int column) {
        return grid().model()->index(row, column).data().toString();
    }
    // Samples one point 4 pixels inside the cell's right edge, on its vertical centre, from a
    // fresh grab of the viewport, so the colour reflects the last paint.
    QColor pixelOf(int row, int column) {
        const QRect r = grid().visualRect(grid().model()->index(row, column));
        return grid().viewport()->grab().toImage().pixelColor(r.left() + r.width() - 4,
                                                              r.center().y());
    }
    QString pane(int number) {
        ui::DetailPane& d = *area.detailPane();
        QLineEdit* fields[] = {d.DBEdit1, d.DBEdit2, d.DBEdit3, d.DBEdit4, d.DBEdit5};
        return fields[number - 1]->text();
    }

    RecordingDialogs dialogs;
    rs::ResultSet cdsPesq{QStringLiteral("cdsPesq")};
    rs::DataLink dsLog{&cdsPesq};
    std::unique_ptr<rs::MemoryProvider> provider;
    ResultArea area{dsLog};
};

// With the set closed, the model still reports its five columns but no rows. The buttons stay
// enabled, yet clicking them opens nothing and raises no message.
TEST_F(ResultAreaTest, ClosedSetShowsNothingAndTheButtonsDoNothing) {
    showArea();
    EXPECT_EQ(grid().model()->rowCount(), 0);
    EXPECT_EQ(grid().model()->columnCount(), 5);
    for (ui::PictureButton* b :
         {area.BtnPrimeiro(), area.BtnAnterior(), area.BtnProximo(), area.BtnUltimo()}) {
        EXPECT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_FALSE(cdsPesq.isActive());
    EXPECT_TRUE(area.DBMemo1()->toPlainText().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ResultAreaTest, GridShowsTheRowsWithTheirDisplayTexts) {
    openOn(
        {{7, QDate(2016, 2, 1), QTime(8, 5, 3, 999), cp("João"), "INCLUIU", std::nullopt, "M", "x"},
         {9, std::nullopt, std::nullopt, std::nullopt, "SAIU", "CLIENTES", "M", std::nullopt}});
    showArea();
    ASSERT_EQ(grid().model()->rowCount(), 2);
    const QStringList titles{"DATA", "HORA", "ACAO", "TABELA", "USUARIO"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid().model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  titles[c]);
    // Null fields show as empty text. The time 08:05:03.999 is shown to the second, without
    // rounding up.
    EXPECT_EQ(cell(0, 0), "01/02/2016");
    EXPECT_EQ(cell(0, 1), "08:05:03");
    EXPECT_EQ(cell(0, 2), "INCLUIU");
    EXPECT_EQ(cell(0, 3), "");
    EXPECT_EQ(cell(0, 4), QStringLiteral("João"));
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(cell(1, 3), "CLIENTES");
    // The columns are as wide as the rule says, and TABELA is far wider than
    // the panel, so the grid scrolls sideways.
    EXPECT_EQ(grid().horizontalHeader()->sectionSize(0), 65);
    EXPECT_EQ(grid().horizontalHeader()->sectionSize(1), 50);
    EXPECT_EQ(grid().horizontalHeader()->sectionSize(2), 60);
    EXPECT_GT(grid().horizontalHeader()->sectionSize(3), area.resultPanel()->width());
    EXPECT_GT(grid().horizontalScrollBar()->maximum(), 0);
}

TEST_F(ResultAreaTest, OneRowIsPaintedOddWithItsCurrentCellHighlighted) {
    openOn({{1, QDate(2016, 5, 11), QTime(18, 22), "ANA", "ENTROU", "T", "M", "abc"}});
    showArea();
    EXPECT_EQ(grid().currentIndex().row(), 0);
    EXPECT_EQ(pixelOf(0, grid().currentIndex().column()), kCurrent);
    // With a single row, row 0 uses the odd colour, so the stripes start with odd at the top.
    EXPECT_EQ(pixelOf(0, 2), kOdd);
    // Not focused: the current cell still shows (its state is "selected").
    grid().clearFocus();
    EXPECT_EQ(pixelOf(0, grid().currentIndex().column()), kCurrent);
}

TEST_F(ResultAreaTest, StripesAlternateFromTheTopAfterASortByTitle) {
    openOn(rows(40));
    showArea();
    // Moving to record 5 first makes the reset to record 1 after the sort observable.
    cdsPesq.setRecNo(5);
    // Clicks 10 pixels into the header of section 4, USUARIO.
    QTest::mouseClick(grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid().horizontalHeader()->sectionViewportPosition(4) + 10, 5));
    EXPECT_EQ(cdsPesq.indexFieldNames(), "USUARIO");
    // Re-sorted ascending by user (the users run against the IDs) and the
    // first row is current again.
    EXPECT_EQ(cdsPesq.recNo(), 1);
    EXPECT_EQ(cell(0, 4), "U0000");
    EXPECT_EQ(cell(1, 4), "U0001");
    EXPECT_EQ(grid().currentIndex().row(), 0);
    EXPECT_EQ(area.DBGrid1()->rowIndicator()->currentRow(), 0);
    // The current cell may be in column 0. In that case column 2 is sampled instead, so the stripe
    // colour is what gets checked.
    EXPECT_EQ(pixelOf(0, 0) == kCurrent ? pixelOf(0, 2) : pixelOf(0, 0), kOdd);
    EXPECT_EQ(pixelOf(1, 2), kEven);
    EXPECT_EQ(pixelOf(2, 2), kOdd);
    EXPECT_EQ(pane(3), "U0000");
    EXPECT_TRUE(dialogs.messages.empty());
}

// A title clicked while the set is closed only records the sort field. The sort takes effect when
// the set opens.
TEST_F(ResultAreaTest, ATitleClickedWhileClosedIsRecordedAndSortsTheNextSearch) {
    showArea();
    grid().DBGrid1TitleClick(3); // TABELA
    EXPECT_EQ(cdsPesq.indexFieldNames(), "TABELA");
    EXPECT_FALSE(cdsPesq.isActive());
    openOn({{1, {}, {}, "A", "X", "TAB2", "M", "a"},
            {2, {}, {}, "B", "X", std::nullopt, "M", "b"},
            {3, {}, {}, "C", "X", "TAB1", "M", "c"}});
    // Null first, then in order.
    EXPECT_EQ(cell(0, 3), "");
    EXPECT_EQ(cell(1, 3), "TAB1");
    EXPECT_EQ(cell(2, 3), "TAB2");
    // After the sort, the first row is the null-table entry B, and it is current.
    EXPECT_EQ(pane(3), "B");
}

TEST_F(ResultAreaTest, ButtonsMoveTheCurrentRowAndTheGridScrollsToIt) {
    openOn(rows(500));
    showArea();
    QTest::mouseClick(area.BtnUltimo(), Qt::LeftButton);
    EXPECT_EQ(cdsPesq.recNo(), 500);
    // recNo counts from 1 while grid rows count from 0, so record 500 is grid row 499.
    EXPECT_EQ(grid().currentIndex().row(), 499);
    EXPECT_TRUE(
        grid().viewport()->rect().contains(grid().visualRect(grid().currentIndex()).center()));
    // On the last row the next button leaves it there, without a message.
    QTest::mouseClick(area.BtnProximo(), Qt::LeftButton);
    EXPECT_EQ(cdsPesq.recNo(), 500);
    QTest::mouseClick(area.BtnAnterior(), Qt::LeftButton);
    EXPECT_EQ(cdsPesq.recNo(), 499);
    EXPECT_EQ(grid().currentIndex().row(), 498);
    // With count 500, ID 499 gets U(500 − 499), which is U0001.
    EXPECT_EQ(pane(3), "U0001");
    QTest::mouseClick(area.BtnPrimeiro(), Qt::LeftButton);
    EXPECT_EQ(cdsPesq.recNo(), 1);
    EXPECT_EQ(grid().currentIndex().row(), 0);
    EXPECT_TRUE(
        grid().viewport()->rect().contains(grid().visualRect(grid().currentIndex()).center()));
    // On the first row the prior button leaves it there, as the next button does on the last row.
    QTest::mouseClick(area.BtnAnterior(), Qt::LeftButton);
    EXPECT_EQ(cdsPesq.recNo(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ResultAreaTest, ClickingAndKeysInTheGridMoveTheSetAndThePane) {
    openOn(rows(30));
    showArea();
    // Grid row 3 in column 1 is record 4. It takes the even colour, because stripes start odd at
    // row 0.
    const QModelIndex fourth = grid().model()->index(3, 1);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(fourth).center());
    EXPECT_EQ(cdsPesq.recNo(), 4);
    EXPECT_EQ(grid().currentIndex().column(), 1);
    EXPECT_EQ(pixelOf(3, 1), kCurrent);
    EXPECT_EQ(pixelOf(3, 2), kEven);
    EXPECT_EQ(pane(2), grid().model()->index(3, 1).data().toString());
    EXPECT_EQ(area.DBMemo1()->toPlainText(), "log of entry 4");

    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(cdsPesq.recNo(), 5);
    EXPECT_EQ(area.DBMemo1()->toPlainText(), "log of entry 5");
    // Typing and the delete key change nothing.
    QTest::keyClicks(&grid(), "x");
    QTest::keyClick(&grid(), Qt::Key_Delete);
    EXPECT_EQ(cdsPesq.recNo(), 5);
    // Record 5 has an odd ID, so its action stays INCLUIU after the typing and the delete key.
    EXPECT_EQ(cell(4, 2), "INCLUIU");

    // A click on the row indicator moves to that row, in the current column.
    QHeaderView* indicator = grid().verticalHeader();
    // Clicks the middle of row indicator section 1, which is record 2.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(indicator->width() / 2, indicator->sectionViewportPosition(1) +
                                                         indicator->sectionSize(1) / 2));
    EXPECT_EQ(cdsPesq.recNo(), 2);
    EXPECT_EQ(grid().currentIndex().row(), 1);
    EXPECT_EQ(grid().currentIndex().column(), 1);
    EXPECT_EQ(area.DBMemo1()->toPlainText(), "log of entry 2");
}

TEST_F(ResultAreaTest, ThePaneFetchesTheLogTextOnlyOfTheRowsItShows) {
    openOn(rows(1000));
    showArea();
    EXPECT_EQ(area.DBMemo1()->toPlainText(), "log of entry 1");
    // Opening and showing the first row fetched one text.
    EXPECT_EQ(provider->blobFetches(), 1);
    // Painting and scrolling the grid reads no text.
    grid().scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(provider->blobFetches(), 1);
    QTest::mouseClick(area.BtnUltimo(), Qt::LeftButton);
    EXPECT_EQ(area.DBMemo1()->toPlainText(), "log of entry 1000");
    EXPECT_EQ(provider->blobFetches(), 2);
    // Record 500 was never shown, so its log column is still pending.
    EXPECT_TRUE(cdsPesq.isPending(500, kLog));
    // Back to a row already shown: its text is held, nothing is fetched.
    QTest::mouseClick(area.BtnPrimeiro(), Qt::LeftButton);
    EXPECT_EQ(provider->blobFetches(), 2);
    EXPECT_EQ(pane(1), "02/01/2016");
    EXPECT_EQ(pane(2), "08:00:01");
    EXPECT_EQ(pane(3), "U0999");
    EXPECT_EQ(pane(4), "INCLUIU");
    EXPECT_EQ(pane(5), "TAB1");
}

TEST_F(ResultAreaTest, ATextThatCannotBeFetchedIsReportedAndTheMoveStands) {
    openOn(rows(3));
    showArea();
    // Removes the provider's second row after the set was opened, as if it had been deleted since
    // the search.
    provider->table().erase(provider->table().begin() + 1); // row 2 deleted since the search
    QTest::mouseClick(area.BtnProximo(), Qt::LeftButton);
    EXPECT_EQ(cdsPesq.recNo(), 2);
    EXPECT_EQ(grid().currentIndex().row(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Record not found or changed by another user.");
    // With count 3, ID 2 gets U0001. The pane keeps the moved-to row's fields while the memo stays
    // empty.
    EXPECT_EQ(pane(3), "U0001");
    EXPECT_TRUE(area.DBMemo1()->toPlainText().isEmpty());
}

TEST_F(ResultAreaTest, ClosingTheSetEmptiesGridAndPane) {
    openOn(rows(3));
    showArea();
    cdsPesq.close();
    EXPECT_EQ(grid().model()->rowCount(), 0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(pane(i).isEmpty());
    EXPECT_TRUE(area.DBMemo1()->toPlainText().isEmpty());
    // With the set closed, the row indicator reports no current row as -1.
    EXPECT_EQ(area.DBGrid1()->rowIndicator()->currentRow(), -1);
}

TEST_F(ResultAreaTest, TheMemoIsWrappedReadOnlySelectableAndFocusable) {
    QByteArray longText;
    for (int i = 0; i < 400; ++i)
        longText += "palavra" + QByteArray::number(i) + (i % 50 == 49 ? "\r\n" : " ");
    openOn({{1, {}, {}, "A", "X", "T", "M", longText}});
    showArea();
    QPlainTextEdit* memo = area.DBMemo1();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(memo->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(memo->focusPolicy(), Qt::StrongFocus);
    // Eight CR LF breaks, the last one at the very end: nine lines.
    EXPECT_EQ(memo->document()->blockCount(), 9);
    // Keys inside the memo reach the text below the bottom edge; typing
    // changes nothing.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, "zzz");
    // The length is compared with the CRs removed, since the memo holds one character for each
    // line break. The length being unchanged shows the typed zzz was ignored.
    EXPECT_EQ(memo->toPlainText().size(), QString::fromLatin1(longText).remove(u'\r').size());
    // Scroll bars are hidden by policy, but the scroll value still moves after Ctrl+End.
    EXPECT_GT(memo->verticalScrollBar()->value(), 0);
    // The fields are disabled and never take the focus.
    EXPECT_FALSE(area.detailPane()->DBEdit1->isEnabled());
}

TEST_F(ResultAreaTest, FocusOrderRunsFromTheGridThroughTheButtonsRightToLeftToTheMemo) {
    showArea();
    QWidget* expected[] = {area.DBGrid1(),     area.BtnUltimo(),   area.BtnProximo(),
                           area.BtnAnterior(), area.BtnPrimeiro(), area.DBMemo1()};
    QWidget* w = expected[0];
    // Walks the focus chain from the grid, skipping widgets that take no focus, are disabled or
    // are hidden, and checks each stop in turn.
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || !w->isVisible());
        EXPECT_EQ(w, expected[i]) << "step " << i << " reached " << w->objectName().toStdString();
    }
}

TEST_F(ResultAreaTest, TheSplitterWidensTheListAndTheFieldsStayPut) {
    showArea();
    EXPECT_EQ(area.resultPanel()->width(), ResultArea::kInitialListWidth);
    EXPECT_EQ(area.Splitter1()->handleWidth(), 8);
    const QPoint fieldBefore = area.detailPane()->DBEdit5->pos();
    // Gives the list 420 pixels and the rest to the right side, less the 8-pixel handle.
    area.Splitter1()->setSizes({420, area.Splitter1()->width() - 420 - 8});
    EXPECT_EQ(area.resultPanel()->width(), 420);
    EXPECT_EQ(area.detailPane()->DBEdit5->pos(), fieldBefore);
    // The fields are anchored at (166, 25) and do not move when the list widens.
    EXPECT_EQ(fieldBefore, QPoint(166, 25));
}

} // namespace
} // namespace qir::test

namespace qir::test {
namespace {

// A window destroys its members (the link) before its child widgets.
TEST(ResultAreaLifetimeTest, ALinkDestroyedBeforeTheAreaIsNoLongerRead) {
    rs::MemoryProvider provider = logProvider({{1, {}, {}, "A", "X", "T", "M", "a"}});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&provider);
    cdsPesq.open();
    auto link = std::make_unique<rs::DataLink>(&cdsPesq);
    // The area keeps a reference to the link, which is destroyed on the next lines while the area
    // lives on.
    ui::ResultArea area(*link);
    EXPECT_EQ(area.DBGrid1()->model()->rowCount(), 1);
    link.reset();
    // Nothing is read through the gone link any more.
    EXPECT_FALSE(area.DBGrid1()->model()->index(0, 3).data().isValid());
    area.BtnUltimoClick(); // no link: nothing to move
    area.DBGrid1()->DBGrid1TitleClick(4);
    // The title click reached no set, so no sort field was recorded. The set is closed by hand
    // afterwards.
    EXPECT_TRUE(cdsPesq.indexFieldNames().isEmpty());
    cdsPesq.close();
}

} // namespace
} // namespace qir::test
