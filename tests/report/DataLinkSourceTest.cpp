// The log report over the result set, read through its data link.
#include "report/engine/DataLinkSource.h"

#include "data/PesqProvider.h"
#include "report/QtPrinters.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/prepared/LayoutDump.h"
#include "resultset/DataLink.h"
#include "resultset/MemoryProvider.h"
#include "resultset/ResultSet.h"
#include "support/TestLogDatabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace qir::report {
namespace {

using rs::FieldDescription;
using rs::FieldValue;

// Column order must match the values that logRow returns.
std::vector<FieldDescription> logFields() {
    return {{QStringLiteral("ID"), rs::FieldKind::Double, 0, true},
            {QStringLiteral("DATA"), rs::FieldKind::Date},
            {QStringLiteral("HORA"), rs::FieldKind::Time},
            {QStringLiteral("USUARIO"), rs::FieldKind::Text, 30},
            {QStringLiteral("ACAO"), rs::FieldKind::Text, 8},
            {QStringLiteral("TABELA"), rs::FieldKind::Text, 255},
            {QStringLiteral("MODULO"), rs::FieldKind::Text, 50},
            {QStringLiteral("LOG"), rs::FieldKind::TextBlob}};
}

// Only the id, the user and the LOG text vary between rows. TABELA is left null, which is why its
// memo prints empty.
std::vector<FieldValue> logRow(double id, const QByteArray& usuario, const FieldValue& log) {
    return {id,
            rs::dayNumberFromDate(QDate(2016, 12, 1)),
            rs::timeOfDay(9, 30, 15, 0),
            usuario,
            QByteArray("ALTEROU"),
            FieldValue{},
            QByteArray("CADASTRO"),
            log};
}

// Every memo of every page of a prepared report: "name=text".
QStringList memoTexts(const TbndReport& report, const QString& band) {
    // Entries keep dump order across pages and rows, so the tests index into them by position.
    QStringList out;
    const QJsonObject dump = layoutDump(report.previewPages());
    for (const auto& page : dump[QStringLiteral("pages")].toArray()) {
        for (const auto& b : page[QStringLiteral("bands")].toArray()) {
            if (b[QStringLiteral("name")].toString() != band)
                continue;
            // Each MasterData1 row adds 7 entries with LOG last, so the rows' LOG texts sit at
            // indexes 6, 13 and 20.
            for (const auto& o : b[QStringLiteral("objects")].toArray())
                out.append(o[QStringLiteral("name")].toString() + QLatin1Char('=') +
                           o[QStringLiteral("text")].toString());
        }
    }
    return out;
}

// Members are built in declaration order, so dsLog exists before source takes it and both exist
// before the report is bound to source. Silent mode keeps errors in errors() instead of showing
// them.
struct LinkedReport {
    explicit LinkedReport(rs::ResultSet& set) : dsLog(&set), source(dsLog) {
        loadLogReportTemplate(report);
        report.bindDataSource(QStringLiteral("dsLog"), &source);
        report.engineOptions.silentMode = SilentMode::Silent;
    }
    rs::DataLink dsLog;
    DataLinkSource source;
    TbndReport report;
};

TEST(DataLinkSource, TheLogReportReadsTheResultSetAndClosesIt) {
    rs::MemoryProvider provider(logFields(), {logRow(1, "JO\xc3O", QByteArray("pre\xe7o\r\nnovo")),
                                              logRow(2, "ANA", FieldValue{}),
                                              logRow(3, "ANA", QByteArray("[x]"))});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&provider);
    cdsPesq.open();
    LinkedReport r(cdsPesq);

    ASSERT_TRUE(r.report.prepareReport()) << r.report.errors().join('\n').toStdString();
    const QStringList entries = memoTexts(r.report, QStringLiteral("MasterData1"));
    // Memo20 is empty because the row's TABELA value is null.
    EXPECT_EQ(entries.mid(0, 7), (QStringList{QStringLiteral("Memo9=01/12/2016"), "Memo10=09:30:15",
                                              QStringLiteral("Memo5=JOÃO"), "Memo13=ALTEROU",
                                              "Memo20=", "Memo21=CADASTRO",
                                              QStringLiteral("DBLogLOG=preço\r\nnovo")}));
    // The second row's LOG value is null, so the memo prints empty text.
    EXPECT_EQ(entries.at(13), "DBLogLOG=");
    EXPECT_EQ(entries.at(20), "DBLogLOG=[x]");
    // Each row's text was fetched once, as the report read it; then the
    // result set was closed.
    EXPECT_EQ(provider.blobFetches(), 3);
    EXPECT_FALSE(cdsPesq.isActive());
}

TEST(DataLinkSource, ATextThatIsGoneEndsTheRunAndTheResultSetIsClosed) {
    rs::MemoryProvider provider(
        logFields(), {logRow(1, "ANA", QByteArray("a")), logRow(2, "ANA", QByteArray("b"))});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&provider);
    cdsPesq.open();
    // The result set already read two rows when it opened, so only reading the second row's text
    // fails.
    provider.table().pop_back(); // deleted in the database since the search
    LinkedReport r(cdsPesq);

    // The run fails with the provider's error, and the result set is still closed afterwards.
    EXPECT_FALSE(r.report.prepareReport());
    EXPECT_EQ(r.report.errors(),
              QStringList{QStringLiteral("Record not found or changed by another user")});
    EXPECT_FALSE(cdsPesq.isActive());
    EXPECT_EQ(memoTexts(r.report, QStringLiteral("MasterData1")).size(),
              7); // the first entry was printed
}

TEST(DataLinkSource, AClosedResultSetGivesTheEmptyReport) {
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    // A provider with no rows: the run still makes one page, and no MasterData1 band is printed.
    rs::MemoryProvider provider(logFields(), {});
    cdsPesq.setProvider(&provider);
    cdsPesq.open();
    LinkedReport r(cdsPesq);
    ASSERT_TRUE(r.report.prepareReport());
    EXPECT_EQ(r.report.previewPages().count(), 1);
    EXPECT_TRUE(memoTexts(r.report, QStringLiteral("MasterData1")).isEmpty());
}

TEST(DataLinkSource, AFreshSearchOnTheServerPrintsEveryEntry) {
    // The test database is expected to hold 60 entries, which the check on recordCount below
    // confirms.
    test::TestLogDatabase db({true, 60});
    std::unique_ptr<fb::Attachment> bdLog = db.connect();
    // The attachment callable captures bdLog by reference, so bdLog must outlive dspPesq; it is
    // declared earlier and so is destroyed later.
    PesqProvider dspPesq{{[&]() -> fb::Attachment& { return *bdLog; },
                          [] { return QStringLiteral("SELECT * FROM LOG ORDER BY ID"); },
                          [] { return QStringLiteral("0000"); }}};
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&dspPesq);
    cdsPesq.open();
    ASSERT_EQ(cdsPesq.recordCount(), 60);
    LinkedReport r(cdsPesq);

    ASSERT_TRUE(r.report.prepareReport()) << r.report.errors().join('\n').toStdString();
    EXPECT_FALSE(cdsPesq.isActive());
    // Every entry's fields printed once (with the first part of a split one).
    int dates = 0;
    // Memo9 prints once per row, so counting it counts the printed entries.
    for (const QString& memo : memoTexts(r.report, QStringLiteral("MasterData1")))
        dates += memo.startsWith(QStringLiteral("Memo9=")) ? 1 : 0;
    EXPECT_EQ(dates, 60);
    const QJsonObject dump = layoutDump(r.report.previewPages());
    const int pages = dump[QStringLiteral("totalPages")].toInt();
    EXPECT_GE(pages, 1);
    // The last object of the last band on the last page is the page counter. Both numbers must
    // equal the final page total, so that total must be known by the last page.
    const QJsonArray last =
        dump[QStringLiteral("pages")].toArray().last()[QStringLiteral("bands")].toArray();
    EXPECT_EQ(
        last.last()[QStringLiteral("objects")].toArray().last()[QStringLiteral("text")].toString(),
        QStringLiteral("Página: %1 de %1").arg(pages));
}

} // namespace
} // namespace qir::report
