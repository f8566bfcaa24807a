// The result area over a search on a real log database: the grid shows the
// short columns the search moved, and the detail pane fetches a log text
// from the server only for the row it shows.
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "support/RecordingDialogs.h"
#include "support/TestLogDatabase.h"
#include "ui/DetailPane.h"
#include "ui/PictureButton.h"
#include "ui/ResultArea.h"
#include "ui/ResultPanel.h"
#include "ui/Skin.h"
#include "ui/grid/LogGrid.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// Column of the log text in the result set, used with isPending to tell whether a row's text is
// still unfetched.
constexpr int kLogColumn = 7;

class ResultAreaServerTest : public ::testing::Test {
protected:
    // Each test gets three fresh entries: ANA with a long text, JOÃO, and BIA with a null table
    // and a null text. The provider reads through this fixture's connection, and the area is shown
    // before the test runs.
    void SetUp() override {
        ui::applySkin(*qApp);
        // The literal is split after the \xed escape. Without the split, the following "c" would
        // be read as another hex digit of the escape.
        longText = QByteArray("In\xed"
                              "cio do texto. ");
        // 3000 repeated segments make the text run to tens of kilobytes, well beyond a short
        // value.
        for (int i = 0; i < 3000; ++i)
            longText += "linha " + QByteArray::number(i) + " do log; ";
        db.insertEntry(QByteArray("ANA"), QByteArray("INCLUIU"), QByteArray("CLIENTES"), longText,
                       QByteArray("CAD"));
        // \xc3 is stored as a single byte. The grid shows it as "JOÃO", so the name is read as
        // Latin-1.
        db.insertEntry(QByteArray("JO\xc3O"), QByteArray("ALTEROU"), QByteArray("PRODUTOS"),
                       QByteArray("segundo"), QByteArray("CAD"));
        db.insertEntry(QByteArray("BIA"), QByteArray("EXCLUIU"), std::nullopt, std::nullopt,
                       QByteArray("CAD"));
        connection = db.connect(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
        // The attachment is handed over as a lambda, so the provider reaches the connection only
        // when it runs a query.
        provider = std::make_unique<PesqProvider>(PesqProvider::Source{
            [this]() -> fb::Attachment& { return *connection; },
            [] {
                return QStringLiteral(
                    "SELECT * FROM LOG WHERE (UPPER(TABELA) <> 'X' OR TABELA IS NULL) ORDER BY ID");
            },
            [] { return QStringLiteral("0000"); }});
        cdsPesq.setProvider(provider.get());
        area.resize(853, 400);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }

    // Field number n runs from 1 to 5 and maps to DBEdit1 to DBEdit5. There is no range check, so
    // 0 or 6 reads past the array.
    QString pane(int n) {
        ui::DetailPane& d = *area.detailPane();
        QLineEdit* fields[] = {d.DBEdit1, d.DBEdit2, d.DBEdit3, d.DBEdit4, d.DBEdit5};
        return fields[n - 1]->text();
    }

    RecordingDialogs dialogs;
    TestLogDatabase db;
    QByteArray longText;
    std::unique_ptr<fb::Attachment> connection;
    std::unique_ptr<PesqProvider> provider;
    rs::ResultSet cdsPesq{QStringLiteral("cdsPesq")};
    rs::DataLink dsLog{&cdsPesq};
    ui::ResultArea area{dsLog};
};

TEST_F(ResultAreaServerTest, PaneShowsTheCurrentEntryAndFetchesOnlyItsText) {
    cdsPesq.open();
    ASSERT_EQ(area.DBGrid1()->model()->rowCount(), 3);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(area.DBGrid1()->model()->index(0, 0).data().toString(), today);
    EXPECT_EQ(area.DBGrid1()->model()->index(1, 4).data().toString(), QStringLiteral("JOÃO"));
    EXPECT_EQ(pane(1), today);
    EXPECT_EQ(pane(3), "ANA");
    EXPECT_EQ(pane(5), "CLIENTES");
    EXPECT_EQ(area.DBMemo1()->toPlainText(), QString::fromLatin1(longText));
    // Only row 1 has been shown, so the texts of rows 2 and 3 are not yet fetched.
    EXPECT_TRUE(cdsPesq.isPending(2, kLogColumn));
    EXPECT_TRUE(cdsPesq.isPending(3, kLogColumn));

    QTest::mouseClick(area.BtnUltimo(), Qt::LeftButton);
    EXPECT_EQ(pane(3), "BIA");
    EXPECT_TRUE(pane(5).isEmpty());
    EXPECT_TRUE(area.DBMemo1()->toPlainText().isEmpty()); // null text
    // Showing BIA fetched its null text. Row 2 was skipped by the jump to the last row, so it
    // stays pending.
    EXPECT_FALSE(cdsPesq.isPending(3, kLogColumn));
    EXPECT_TRUE(cdsPesq.isPending(2, kLogColumn)); // never shown, never fetched
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ResultAreaServerTest, AnEntryDeletedSinceTheSearchIsReportedWhenShown) {
    cdsPesq.open();
    // The row is deleted through a second connection after the set was opened. The grid still
    // lists BIA, but fetching her text fails.
    db.connect()->execute(QStringLiteral("DELETE FROM LOG WHERE USUARIO = 'BIA'"));
    QTest::mouseClick(area.BtnUltimo(), Qt::LeftButton);
    // The move to row 3 stands despite the failed fetch, and exactly one message reports it.
    EXPECT_EQ(cdsPesq.recNo(), 3);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Record not found or changed by another user."));
    EXPECT_EQ(pane(3), "BIA");
}

} // namespace
} // namespace qir::test
