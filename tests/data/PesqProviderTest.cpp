// The provider `dspPesq` feeding a result set from the real test server.
#include "data/PesqProvider.h"

#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "data/SelectStatementText.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/Statement.h"
#include "resultset/DataPacketXml.h"
#include "resultset/ResultSet.h"
#include "resultset/SortField.h"
#include "support/ErrorOf.h"
#include "support/LogPacket.h"
#include "support/TestLogDatabase.h"

#include <gtest/gtest.h>

namespace qir::test {
namespace {

using rs::ResultSet;

struct Entry {
    std::optional<QByteArray> usuario, acao, tabela, modulo, log;
};

class PesqProviderOnServer : public ::testing::Test {
protected:
    TestLogDatabase db;
    std::unique_ptr<fb::Attachment> bdLog = db.connect();
    QString sql = QStringLiteral("SELECT * FROM LOG ORDER BY ID");
    QString localeCode = QStringLiteral("0000");
    PesqProvider dspPesq{{[this]() -> fb::Attachment& { return *bdLog; }, [this] { return sql; },
                          [this] { return localeCode; }}};
    ResultSet cdsPesq{QStringLiteral("cdsPesq")};

    void SetUp() override { cdsPesq.setProvider(&dspPesq); }

    // Through the triggers: numbered from 1 and stamped with the server's
    // date and time.
    void insert(const Entry& e) {
        auto statement = bdLog->prepare(QStringLiteral(
            "INSERT INTO LOG (USUARIO, ACAO, TABELA, MODULO, LOG) VALUES (?, ?, ?, ?, ?)"));
        const std::optional<QByteArray>* values[] = {&e.usuario, &e.acao, &e.tabela, &e.modulo,
                                                     &e.log};
        for (int i = 0; i < 5; ++i) {
            if (*values[i])
                statement->setText(i, **values[i]);
            else
                statement->setNull(i);
        }
        statement->execute();
    }
    // With the numbering and stamping trigger off, so that ID, DATA and HORA
    // are what the statement gives.
    void insertVerbatim(const QString& values) {
        bdLog->execute(QStringLiteral("ALTER TRIGGER TBI_LOG INACTIVE"));
        bdLog->execute(
            QStringLiteral(
                "INSERT INTO LOG (ID, DATA, HORA, USUARIO, ACAO, TABELA, MODULO, LOG) VALUES (%1)")
                .arg(values));
        bdLog->execute(QStringLiteral("ALTER TRIGGER TBI_LOG ACTIVE"));
    }
};

TEST_F(PesqProviderOnServer, DescribesTheLogColumnsAndTheTableProperties) {
    insert({"ANA", "ENTROU", {}, "TESTE", "abc"});
    cdsPesq.open();
    const struct {
        const char* name;
        rs::FieldKind kind;
        int width;
        bool required;
    } expected[] = {
        {"ID", rs::FieldKind::Double, 0, true},     {"DATA", rs::FieldKind::Date, 0, false},
        {"HORA", rs::FieldKind::Time, 0, false},    {"USUARIO", rs::FieldKind::Text, 30, false},
        {"ACAO", rs::FieldKind::Text, 8, false},    {"TABELA", rs::FieldKind::Text, 255, false},
        {"MODULO", rs::FieldKind::Text, 50, false}, {"LOG", rs::FieldKind::TextBlob, 0, false},
    };
    ASSERT_EQ(cdsPesq.fieldCount(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(expected[i].name);
        const rs::FieldDescription& f = cdsPesq.fields()[i];
        EXPECT_EQ(f.name, expected[i].name);
        EXPECT_EQ(f.kind, expected[i].kind);
        EXPECT_EQ(f.width, expected[i].width);
        EXPECT_EQ(f.required, expected[i].required);
    }
    const std::vector<rs::TableProperty> properties = {
        {"DEFAULT_ORDER", "1"}, {"PRIMARY_KEY", "1"}, {"UNIQUE_KEY", "1"}, {"LCID", "0"}};
    EXPECT_EQ(cdsPesq.properties(), properties);
}

TEST_F(PesqProviderOnServer, TheExampleEntryGivesTheExampleFileByteForByte) {
    insertVerbatim("1, '2016-05-11', '18:22:23', 'ANA', 'ENTROU', NULL, 'TESTE', 'abc'");
    cdsPesq.open();
    cdsPesq.fieldValue("LOG"); // the one row is current: the detail pane reads its text
    EXPECT_EQ(rs::dataPacketXml(cdsPesq), kExamplePacket);
}

TEST_F(PesqProviderOnServer, ASearchReadInStorageOrderStillGivesItsRowsByID) {
    // Stored 3, 1, 2: a writer numbering its own entries below the others.
    insertVerbatim("3, '2016-05-11', '10:00:00', 'ANA', 'ENTROU', 'T', 'M', 'c'");
    insertVerbatim("1, '2016-05-11', '11:00:00', 'BIA', 'SAIU', 'T', 'M', 'a'");
    insertVerbatim("2, '2016-05-11', '12:00:00', 'CAIO', 'MSG', 'T', 'M', 'b'");
    sql = QStringLiteral("SELECT * FROM LOG WHERE (HORA >= '00:00:00') ORDER BY ID");
    cdsPesq.open();
    ASSERT_EQ(cdsPesq.rows().rowCount(), 3);
    // The server read the table in the order it stores it...
    EXPECT_EQ(cdsPesq.rows().value(0, 0), rs::FieldValue(3.0));
    // ...and the set, its data packet included, holds the statement's order.
    std::vector<double> ids;
    for (cdsPesq.first(); !cdsPesq.eof(); cdsPesq.next())
        ids.push_back(std::get<double>(cdsPesq.fieldValue("ID")));
    EXPECT_EQ(ids, (std::vector<double>{1, 2, 3}));
    for (cdsPesq.first(); !cdsPesq.eof(); cdsPesq.next())
        cdsPesq.fieldValue("LOG");
    const QByteArray packet = rs::dataPacketXml(cdsPesq);
    EXPECT_LT(packet.indexOf("<ROW ID=\"1\""), packet.indexOf("<ROW ID=\"2\""));
    EXPECT_LT(packet.indexOf("<ROW ID=\"2\""), packet.indexOf("<ROW ID=\"3\""));
}

TEST_F(PesqProviderOnServer, CopiesTheShortColumnsExactlyAndLeavesEveryTextPending) {
    insert({"Jos\xe9", "INCLUIU", "CLIENTES", "", "texto"});
    insert({{}, "SQL", "", "  M\x80  ", {}});
    cdsPesq.open();
    ASSERT_EQ(cdsPesq.recordCount(), 2);
    EXPECT_EQ(std::get<double>(cdsPesq.fieldValue("ID")), 1);
    EXPECT_EQ(rs::dateFromDayNumber(std::get<rs::DayNumber>(cdsPesq.fieldValue("DATA"))),
              QDate::currentDate());
    EXPECT_EQ(textOf(cdsPesq.fieldValue("USUARIO")), "Jos\xe9");
    EXPECT_EQ(textOf(cdsPesq.fieldValue("MODULO")), "");
    cdsPesq.next();
    EXPECT_TRUE(rs::isNull(cdsPesq.fieldValue("USUARIO")));
    EXPECT_EQ(textOf(cdsPesq.fieldValue("TABELA")), "");
    EXPECT_EQ(textOf(cdsPesq.fieldValue("MODULO")), "  M\x80  "); // blanks kept, € byte kept
    EXPECT_TRUE(cdsPesq.isPending(1, 7));
    EXPECT_TRUE(cdsPesq.isPending(2, 7));
}

TEST_F(PesqProviderOnServer, FetchesEachTextByTheRowsOtherValuesNullsIncluded) {
    QByteArray longText;
    for (int i = 0; i < 20000; ++i)
        longText += "linha " + QByteArray::number(i) + " a\xe7\xe3o\r\n";
    insert({"ANA", "ALTEROU", {}, "M", longText}); // null TABELA
    insert({{}, {}, {}, {}, "sem usu\xe1rio"});    // nulls everywhere but ID, DATA, HORA
    insert({"BIA", "SAIU", "T", "M", ""});         // empty text
    insert({"BIA", "SAIU", "T", "M", {}});         // null text
    insertVerbatim("5, NULL, NULL, 'CAIO', 'MSG', 'T', 'M', 'sem data'");
    cdsPesq.open();
    ASSERT_EQ(cdsPesq.recordCount(), 5);
    EXPECT_EQ(textOf(cdsPesq.value(1, 7)), longText);
    EXPECT_EQ(textOf(cdsPesq.value(2, 7)), "sem usu\xe1rio");
    EXPECT_TRUE(rs::isNull(cdsPesq.value(3, 7)));
    EXPECT_TRUE(rs::isNull(cdsPesq.value(4, 7)));
    EXPECT_EQ(textOf(cdsPesq.value(5, 7)), "sem data");

    // Held now: the database is not asked again.
    bdLog->execute(QStringLiteral("UPDATE LOG SET LOG = 'changed'"));
    EXPECT_EQ(textOf(cdsPesq.value(2, 7)), "sem usu\xe1rio");
    EXPECT_NO_THROW(rs::dataPacketXml(cdsPesq));
}

TEST_F(PesqProviderOnServer, ARowChangedOrDeletedSinceTheSearchIsNotFound) {
    insert({"ANA", "ENTROU", "T", "M", "um"});
    insert({"BIA", "ENTROU", "T", "M", "dois"});
    cdsPesq.open();
    bdLog->execute(QStringLiteral("UPDATE LOG SET USUARIO = 'OUTRA' WHERE ID = 1"));
    bdLog->execute(QStringLiteral("DELETE FROM LOG WHERE ID = 2"));
    for (int recNo : {1, 2}) {
        SCOPED_TRACE(recNo);
        EXPECT_EQ(errorOf([&] { cdsPesq.value(recNo, 7); }),
                  "Record not found or changed by another user");
        EXPECT_TRUE(cdsPesq.isPending(recNo, 7));
    }
    EXPECT_EQ(errorOf([&] { rs::dataPacketXml(cdsPesq); }),
              "Delayed fetching not supported for XML.");
    // A log text changed (not a searched column) is still found.
    bdLog->execute(QStringLiteral("UPDATE LOG SET USUARIO = 'ANA', LOG = 'novo' WHERE ID = 1"));
    EXPECT_EQ(textOf(cdsPesq.value(1, 7)), "novo");
}

// The texts share one read-only transaction while the set is open: a text
// committed after an earlier read is seen, and closing the set ends it.
TEST_F(PesqProviderOnServer, TextReadsSeeLaterCommitsAndEndWithTheSet) {
    insert({"ANA", "ENTROU", "T", "M", "um"});
    insert({"BIA", "ENTROU", "T", "M", "dois"});
    const auto transactions = [&] {
        auto cursor = bdLog->openCursor(QStringLiteral(
            "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        cursor->fetch();
        return cursor->toInt64(0) - 1; // the counting statement's own
    };
    cdsPesq.open();
    EXPECT_EQ(transactions(), 0);
    EXPECT_EQ(textOf(cdsPesq.value(1, 7)), "um");
    EXPECT_EQ(transactions(), 1);
    bdLog->execute(QStringLiteral("UPDATE LOG SET LOG = 'dois, mudado' WHERE ID = 2"));
    EXPECT_EQ(textOf(cdsPesq.value(2, 7)), "dois, mudado");
    EXPECT_EQ(transactions(), 1);
    cdsPesq.close();
    EXPECT_EQ(transactions(), 0);
}

TEST_F(PesqProviderOnServer, AFailingStatementLeavesTheSetClosedWithTheServersText) {
    insert({"ANA", "ENTROU", "T", "M", "um"});
    sql = QStringLiteral("SELECT * FROM NAO_EXISTE");
    try {
        cdsPesq.open();
        ADD_FAILURE() << "opened";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NAO_EXISTE")) << e.message().toStdString();
    }
    EXPECT_FALSE(cdsPesq.isActive());
    sql = QStringLiteral("SELECT * FROM LOG ORDER BY ID");
    cdsPesq.open();
    EXPECT_EQ(cdsPesq.recordCount(), 1);
}

TEST_F(PesqProviderOnServer, PropertiesFollowTheStatementAndTheConnection) {
    insert({"CAIO", "ENTROU", "T", "M", "um"});
    insert({"ANA", "ENTROU", "T", "M", "dois"});
    insert({"ANA", "SAIU", "T", "M", "tres"});
    struct Case {
        const char* sql;
        const char* locale;
        std::vector<rs::TableProperty> properties;
        std::vector<double> ids; // in default order
    } cases[] = {
        {"SELECT * FROM LOG WHERE LOG LIKE '%ORDER BY USUARIO%' OR 1 = 1 ORDER BY ID",
         "0000",
         {{"DEFAULT_ORDER", "1"}, {"PRIMARY_KEY", "1"}, {"UNIQUE_KEY", "1"}, {"LCID", "0"}},
         {1, 2, 3}},
        // The default order is ascending on the listed columns, whatever the
        // direction the statement asked for.
        {"select * from log order by usuario desc, 1",
         "0416",
         {{"DEFAULT_ORDER", "4 1"}, {"PRIMARY_KEY", "1"}, {"UNIQUE_KEY", "1"}, {"LCID", "1046"}},
         {2, 3, 1}},
        {"SELECT * FROM LOG",
         "0000",
         {{"PRIMARY_KEY", "1"}, {"UNIQUE_KEY", "1"}, {"LCID", "0"}},
         {1, 2, 3}},
        // Without ID among the columns the key cannot be told.
        {"SELECT USUARIO, LOG FROM LOG ORDER BY USUARIO",
         "0000",
         {{"DEFAULT_ORDER", "1"}, {"LCID", "0"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        sql = QString::fromLatin1(c.sql);
        localeCode = QString::fromLatin1(c.locale);
        cdsPesq.open();
        EXPECT_EQ(cdsPesq.properties(), c.properties);
        if (!c.ids.empty()) {
            for (int recNo = 1; recNo <= 3; ++recNo)
                EXPECT_EQ(std::get<double>(cdsPesq.value(recNo, 0)), c.ids[recNo - 1]);
        }
        cdsPesq.close();
    }
}

TEST_F(PesqProviderOnServer, TextsOfASetWithoutTheKeyAreFoundByTheOtherColumns) {
    insert({"ANA", "ENTROU", "T", "M", "um"});
    insert({"BIA", "ENTROU", "T", "M", "dois"});
    sql = QStringLiteral("SELECT USUARIO, LOG FROM LOG ORDER BY USUARIO");
    cdsPesq.open();
    EXPECT_EQ(textOf(cdsPesq.value(2, 1)), "dois");
    EXPECT_EQ(textOf(cdsPesq.value(1, 1)), "um");
}

// Texts of every kind, read by the batches of loadTexts() and one row at a
// time: the same bytes either way.
TEST_F(PesqProviderOnServer, TextsLoadedInBatchesAreTheBytesOfTheOneRowRead) {
    const auto repeated = [](const QByteArray& line, int bytes) {
        QByteArray text;
        while (text.size() < bytes)
            text += line;
        return text;
    };
    const std::optional<QByteArray> texts[] = {
        QByteArray("curto"),
        std::nullopt,
        QByteArray(""),
        QByteArray("linha 1\r\nlinha 2\r\n"),
        QByteArray("a\xe7\xe3o \x80 \x81\x8d\x8f\x90\x9d \xff"), // bytes above 127, some undefined
        QByteArray("antes\0depois", 12),                         // a zero byte inside
        QByteArray("   brancos   "),
        repeated("x", 4096),                           // the longest in the row message
        repeated("y", 4097),                           // the shortest through the blob
        repeated("linha longa a\xe7\xe3o\r\n", 70000), // past 64 KB
    };
    for (const auto& text : texts)
        insert({"ANA", "ALTEROU", "T", "M", text});
    const int count = static_cast<int>(std::size(texts));

    ResultSet oneByOne{QStringLiteral("cdsOne")};
    oneByOne.setProvider(&dspPesq);
    oneByOne.open();
    std::vector<rs::FieldValue> expected;
    for (int recNo = 1; recNo <= count; ++recNo)
        expected.push_back(oneByOne.value(recNo, 7));
    oneByOne.close();

    cdsPesq.open();
    cdsPesq.loadTexts(1, count);
    for (int recNo = 1; recNo <= count; ++recNo)
        EXPECT_FALSE(cdsPesq.isPending(recNo, 7)) << recNo;
    // Held now: the database is not asked again.
    bdLog->execute(QStringLiteral("DELETE FROM LOG"));
    for (int recNo = 1; recNo <= count; ++recNo) {
        SCOPED_TRACE(recNo);
        EXPECT_EQ(cdsPesq.value(recNo, 7), expected[recNo - 1]);
        if (texts[recNo - 1] && !texts[recNo - 1]->isEmpty())
            EXPECT_EQ(textOf(cdsPesq.value(recNo, 7)), *texts[recNo - 1]);
        else
            EXPECT_TRUE(rs::isNull(cdsPesq.value(recNo, 7)));
    }
}

TEST_F(PesqProviderOnServer, BatchesLeaveRowsChangedSinceTheSearchPendingWithTheirError) {
    for (const char* user : {"ANA", "BIA", "CAIO", "DUDA", "EVA"})
        insert({QByteArray(user), "ENTROU", "T", "M", QByteArray("texto de ") + user});
    cdsPesq.setIndexFieldNames(QStringLiteral("USUARIO"));
    cdsPesq.open();
    bdLog->execute(QStringLiteral("UPDATE LOG SET USUARIO = 'OUTRA' WHERE ID = 1"));
    bdLog->execute(QStringLiteral("DELETE FROM LOG WHERE ID = 2"));
    bdLog->execute(QStringLiteral("UPDATE LOG SET TABELA = NULL WHERE ID = 3"));
    // Equal for the server: blanks at the end do not count; the text itself
    // is not a searched column.
    bdLog->execute(QStringLiteral("UPDATE LOG SET USUARIO = 'DUDA  ', LOG = 'novo' WHERE ID = 4"));
    cdsPesq.loadTexts(0, 99); // clamped to the five rows
    for (int recNo : {1, 2, 3}) {
        SCOPED_TRACE(recNo);
        EXPECT_TRUE(cdsPesq.isPending(recNo, 7));
        EXPECT_EQ(errorOf([&] { cdsPesq.value(recNo, 7); }),
                  "Record not found or changed by another user");
    }
    EXPECT_EQ(textOf(cdsPesq.value(4, 7)), "novo");
    EXPECT_EQ(textOf(cdsPesq.value(5, 7)), "texto de EVA");
    EXPECT_EQ(errorOf([&] { rs::dataPacketXml(cdsPesq); }),
              "Delayed fetching not supported for XML.");
}

// The whole-result export's reading: a batch that keeps nothing. Rows the
// batch cannot deliver are marked, and reading them alone gives their error.
TEST_F(PesqProviderOnServer, TextsReadUnkeptComeInOneBatchAndStayPending) {
    for (const char* user : {"ANA", "BIA", "CAIO", "DUDA"})
        insert({QByteArray(user), "ENTROU", "T", "M", QByteArray("texto de ") + user});
    insert({"EVA", "ENTROU", "T", "M", std::nullopt});
    cdsPesq.setIndexFieldNames(QStringLiteral("USUARIO"));
    cdsPesq.open();
    bdLog->execute(QStringLiteral("DELETE FROM LOG WHERE ID = 2"));

    const std::vector<std::optional<rs::FieldValue>> texts = cdsPesq.valuesUnkept(0, 99, 7);
    ASSERT_EQ(texts.size(), 5u); // clamped to the rows there are
    EXPECT_EQ(textOf(*texts[0]), "texto de ANA");
    EXPECT_FALSE(texts[1].has_value()); // deleted since the search
    EXPECT_EQ(textOf(*texts[2]), "texto de CAIO");
    EXPECT_EQ(textOf(*texts[3]), "texto de DUDA");
    EXPECT_TRUE(rs::isNull(*texts[4]));
    for (int recNo = 1; recNo <= 5; ++recNo)
        EXPECT_TRUE(cdsPesq.isPending(recNo, 7)) << recNo;
    EXPECT_EQ(errorOf([&] { cdsPesq.valueUnkept(2, 7); }),
              "Record not found or changed by another user");
    // A short column reads as it is held.
    EXPECT_EQ(textOf(*cdsPesq.valuesUnkept(3, 3, 3).front()), "CAIO");
}

// The server keeps a time to 1/10,000 s; the result set to the millisecond.
TEST_F(PesqProviderOnServer, AnEntryWithAFinerTimeThanTheMillisecondIsRead) {
    insertVerbatim("1, '2016-05-11', '10:00:00.1234', 'ANA', 'ENTROU', 'T', 'M', 'um'");
    insertVerbatim("2, '2016-05-11', '23:59:59.9999', 'ANA', 'ENTROU', 'T', 'M', 'dois'");
    insertVerbatim("3, '2016-05-11', '10:00:00.1239', 'BIA', 'ENTROU', 'T', 'M', 'tres'");
    cdsPesq.open();
    EXPECT_EQ(std::get<rs::TimeOfDay>(cdsPesq.value(1, 2)).ms, 36000123u);
    EXPECT_EQ(std::get<rs::TimeOfDay>(cdsPesq.value(2, 2)).ms, 86399999u);
    // One row at a time, as the detail pane reads...
    EXPECT_EQ(textOf(cdsPesq.value(1, 7)), "um");
    EXPECT_EQ(textOf(cdsPesq.value(2, 7)), "dois");
    // ...and in a batch, as the report and the data packet read.
    cdsPesq.loadTexts(3, 3);
    EXPECT_FALSE(cdsPesq.isPending(3, 7));
    EXPECT_EQ(textOf(cdsPesq.value(3, 7)), "tres");
    EXPECT_TRUE(rs::dataPacketXml(cdsPesq).contains("HORA=\"10:00:00123\""));
    // A time moved to another millisecond is a changed row.
    cdsPesq.close();
    cdsPesq.open();
    bdLog->execute(QStringLiteral("UPDATE LOG SET HORA = '10:00:00.1240' WHERE ID = 1"));
    EXPECT_EQ(errorOf([&] { cdsPesq.value(1, 7); }), "Record not found or changed by another user");
    cdsPesq.loadTexts(1, 3);
    EXPECT_TRUE(cdsPesq.isPending(1, 7));
    EXPECT_FALSE(cdsPesq.isPending(2, 7));
}

TEST_F(PesqProviderOnServer, ASetWithoutTheKeyLoadsNoBatchAndStillReadsEveryText) {
    insert({"ANA", "ENTROU", "T", "M", "um"});
    insert({"BIA", "ENTROU", "T", "M", "dois"});
    sql = QStringLiteral("SELECT USUARIO, LOG FROM LOG ORDER BY USUARIO");
    cdsPesq.open();
    cdsPesq.loadTexts(1, 2);
    EXPECT_TRUE(cdsPesq.isPending(1, 1));
    EXPECT_EQ(textOf(cdsPesq.value(2, 1)), "dois");
}

// The data module's own cdsPesq, fed through dspPesq from sqlPesq on BDLog.
TEST(DataModuleResultSet, ASearchThroughTheDataModuleEndsInLogXml) {
    TestLogDatabase db;
    db.insertEntry(QByteArray("Z\xe9"), QByteArray("ENTROU"), std::nullopt, QByteArray("um"),
                   QByteArray("M"));
    db.insertEntry(QByteArray("ana"), QByteArray("SAIU"), QByteArray("T"), QByteArray("dois"),
                   QByteArray("M"));
    setInstallationDir(db.installationDir());
    TdmLog dm;
    dm.cdsPesq.setIndexFieldNames(QStringLiteral("USUARIO")); // before any search
    dm.sqlPesq.setCommandText(QStringLiteral("SELECT * FROM LOG  ORDER BY ID"));
    dm.cdsPesq.open(); // BDLog was closed: it connects on the way
    EXPECT_TRUE(dm.BDLog.Connected());
    ASSERT_EQ(dm.cdsPesq.recordCount(), 2);
    EXPECT_EQ(textOf(dm.cdsPesq.fieldValue("USUARIO")), "ana");
    EXPECT_EQ(dm.cdsPesq.properties().back(), (rs::TableProperty{"LCID", "0"}));

    const QString logXml = db.installationDir() + QStringLiteral("Log.xml");
    EXPECT_EQ(errorOf([&] { rs::saveDataPacketXml(dm.cdsPesq, logXml); }),
              "Delayed fetching not supported for XML.");
    for (dm.cdsPesq.first(); !dm.cdsPesq.eof(); dm.cdsPesq.next())
        dm.cdsPesq.fieldValue("LOG"); // what the detail pane does on every row
    rs::saveDataPacketXml(dm.cdsPesq, logXml);
    const QByteArray file = readFile(logXml);
    EXPECT_TRUE(file.contains("<ROW ID=\"1\" DATA=\"")) << file.constData();
    EXPECT_TRUE(file.contains(
        "USUARIO=\"Z\xe9\" ACAO=\"ENTROU\" MODULO=\"M\" LOG=\"dW0=\"/><ROW ID=\"2\""));
    EXPECT_EQ(file, rs::dataPacketXml(dm.cdsPesq));

    dm.cdsPesq.close();
    dm.DataModuleDestroy();
    EXPECT_EQ(dm.cdsPesq.indexFieldNames(), "USUARIO");
    setInstallationDir(QString());
}

// One search through the data module, as the viewer and qirlog-cli run it:
// each replaces the last, keeps the order set on the set unless given one,
// and a statement the server refuses leaves the set closed.
TEST(DataModuleResultSet, RunSearchReplacesTheLastResultInTheOrderKeptOrGiven) {
    TestLogDatabase db;
    for (const char* user : {"bia", "ana", "caio"})
        db.insertEntry(QByteArray(user), QByteArray("ENTROU"), std::nullopt, QByteArray("x"),
                       QByteArray("M"));
    setInstallationDir(db.installationDir());
    TdmLog dm;
    const auto users = [&dm] {
        QByteArrayList all;
        for (dm.cdsPesq.first(); !dm.cdsPesq.eof(); dm.cdsPesq.next())
            all << textOf(dm.cdsPesq.fieldValue("USUARIO"));
        return all;
    };
    dm.cdsPesq.setIndexFieldNames(QStringLiteral("USUARIO"));
    EXPECT_EQ(dm.runSearch(QStringLiteral("SELECT * FROM LOG ORDER BY ID")), 3);
    EXPECT_EQ(users(), (QByteArrayList{"ana", "bia", "caio"}));
    EXPECT_EQ(dm.runSearch(QStringLiteral("SELECT * FROM LOG WHERE ID > 1 ORDER BY ID")), 2);
    EXPECT_EQ(users(), (QByteArrayList{"ana", "caio"}));
    EXPECT_EQ(dm.runSearch(QStringLiteral("SELECT * FROM LOG ORDER BY ID"),
                           rs::parseSortFields(QStringLiteral("-USUARIO"))),
              3);
    EXPECT_EQ(users(), (QByteArrayList{"caio", "bia", "ana"}));

    EXPECT_NE(errorOf([&] { dm.runSearch(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")); }),
              "<no error>");
    EXPECT_FALSE(dm.cdsPesq.isActive());
    EXPECT_EQ(dm.sqlPesq.CommandText(), "SELECT * FROM NO_SUCH_TABLE");
    dm.DataModuleDestroy();
    setInstallationDir(QString());
}

TEST(SelectStatementText, FindsTheTableAndTheOrderOfTheStatementItself) {
    struct Case {
        const char* sql;
        const char* table;
        QStringList orderBy;
    } cases[] = {
        {"SELECT * FROM LOG ORDER BY ID", "LOG", {"ID"}},
        {"select * from log order by id", "LOG", {"ID"}},
        {"SELECT * FROM \"Log\" L ORDER BY L.\"Id\" DESC, L.DATA ASC NULLS FIRST",
         "Log",
         {"Id", "DATA"}},
        {"SELECT * FROM LOG WHERE (USUARIO = 'A ORDER BY X') AND LOG LIKE '%FROM T%' ORDER BY 1",
         "LOG",
         {"1"}},
        {"SELECT * FROM LOG WHERE ID IN (SELECT ID FROM OTHER ORDER BY ID)", "LOG", {}},
        {"SELECT EXTRACT(YEAR FROM DATA) AS Y FROM LOG\n-- ORDER BY Y\n", "LOG", {}},
        {"SELECT * FROM LOG /* ORDER BY ID */ WHERE USUARIO = 'it''s' ORDER BY USUARIO ROWS 10",
         "LOG",
         {"USUARIO"}},
        {"SELECT 1 FROM RDB$DATABASE", "RDB$DATABASE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const SelectStatementText text = readSelectStatement(QString::fromLatin1(c.sql));
        EXPECT_EQ(text.table, c.table);
        EXPECT_EQ(text.orderBy, c.orderBy);
    }
}

} // namespace
} // namespace qir::test
