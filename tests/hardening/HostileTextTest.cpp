// Log texts and names no one would type: every one must come back from a
// search byte for byte, through the text fetch and the data packet, and go
// through the printed report into its documents.
#include "ReaderTools.h"
#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "report/engine/DataLinkSource.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/PdfExportFilter.h"
#include "report/export/PreparedReportDocument.h"
#include "report/export/TextExportFilter.h"
#include "resultset/DataLink.h"
#include "resultset/DataPacketXml.h"
#include "support/TestLogDatabase.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

constexpr int kUsuarioColumn = 3;
constexpr int kTabelaColumn = 5;
constexpr int kLogColumn = 7;

QByteArray everyByte(int from = 0) {
    QByteArray bytes;
    for (int b = from; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

struct HostileText {
    const char* name;
    QByteArray text;
};

std::vector<HostileText> hostileTexts() {
    QByteArray zeroInside("antes");
    zeroInside.append('\0');
    zeroInside.append("depois");
    return {
        {"empty", QByteArray("")},
        {"one byte", QByteArray("x")},
        {"32768 in one paragraph", QByteArray(32768, 'a')},
        {"100000 in one paragraph", QByteArray(100000, '\xe9')},
        {"10 MB", QByteArray(10 * 1024 * 1024, 'z')},
        {"only line breaks", QByteArray(5000, '\n') + QByteArray("\r\n\r\n\r")},
        {"zero byte inside", zeroInside},
        {"every byte", everyByte()},
        {"every byte but zero", everyByte(1)},
    };
}

// The LOG attribute of the n-th ROW of a packet, decoded. Read from the raw
// bytes: the packet is Windows-1252 and the attribute is plain base64.
std::optional<QByteArray> packetLog(const QByteArray& packet, int n) {
    qsizetype at = 0;
    for (int row = 0; row < n; ++row) {
        at = packet.indexOf("<ROW ", at);
        if (at < 0)
            return std::nullopt;
        ++at;
    }
    const qsizetype end = packet.indexOf("/>", at);
    const qsizetype log = packet.indexOf(" LOG=\"", at);
    if (log < 0 || log > end)
        return std::nullopt;
    const qsizetype valueStart = log + 6;
    const qsizetype valueEnd = packet.indexOf('"', valueStart);
    return QByteArray::fromBase64(packet.mid(valueStart, valueEnd - valueStart));
}

TEST(HostileTexts, EverySearchedTextComesBackByteForByte) {
    TestLogDatabase db;
    const auto texts = hostileTexts();
    for (const HostileText& t : texts)
        db.insertEntry(QByteArray("ANA"), QByteArray("ENTROU"), QByteArray("T"), t.text,
                       QByteArray("M"));
    setInstallationDir(db.installationDir());
    {
        TdmLog dm;
        dm.sqlPesq.setCommandText(QStringLiteral("SELECT * FROM LOG ORDER BY ID"));
        dm.cdsPesq.open();
        ASSERT_EQ(dm.cdsPesq.recordCount(), static_cast<int>(texts.size()));
        for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
            SCOPED_TRACE(texts[i].name);
            const rs::FieldValue v = dm.cdsPesq.value(i + 1, kLogColumn);
            if (texts[i].text.isEmpty()) {
                // The result set's rule: an empty text reads as null.
                EXPECT_TRUE(rs::isNull(v));
                continue;
            }
            const auto* bytes = std::get_if<QByteArray>(&v);
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(bytes->size(), texts[i].text.size());
            EXPECT_TRUE(*bytes == texts[i].text);
        }
        const QByteArray packet = rs::dataPacketXml(dm.cdsPesq);
        for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
            SCOPED_TRACE(texts[i].name);
            const std::optional<QByteArray> log = packetLog(packet, i + 1);
            ASSERT_EQ(log.has_value(), !texts[i].text.isEmpty());
            if (log) {
                EXPECT_TRUE(*log == texts[i].text);
            }
        }
    }
    setInstallationDir(QString());
}

TEST(HostileTexts, NamesAtTheirLongestWithAccentsAreKept) {
    TestLogDatabase db;
    // USUARIO VARCHAR(30); TABELA is limited to 31 by the table list the
    // insert trigger keeps. Windows-1252 accents, one byte each, to the last
    // position.
    const QByteArray user = QByteArray("\xc7\xc3\xd5\xc9\xe7\xe3\xf5\xe9\xfc\xdf").repeated(3);
    const QByteArray table = QByteArray("\xc1\xe1\xc0\xe0\xc2").repeated(6) + "\xff";
    db.insertEntry(user, QByteArray("ALTEROU"), table, QByteArray("t"), QByteArray("M"));
    setInstallationDir(db.installationDir());
    {
        TdmLog dm;
        dm.sqlPesq.setCommandText(
            QStringLiteral("SELECT * FROM LOG WHERE USUARIO = '%1' ORDER BY ID")
                .arg(QString::fromLatin1(user)));
        dm.cdsPesq.open();
        ASSERT_EQ(dm.cdsPesq.recordCount(), 1);
        EXPECT_EQ(std::get<QByteArray>(dm.cdsPesq.value(1, kUsuarioColumn)), user);
        EXPECT_EQ(std::get<QByteArray>(dm.cdsPesq.value(1, kTabelaColumn)), table);
        dm.cdsPesq.value(1, kLogColumn);
        const QByteArray packet = rs::dataPacketXml(dm.cdsPesq);
        EXPECT_TRUE(packet.contains("USUARIO=\"" + user + "\"")) << packet.left(400).constData();
        EXPECT_TRUE(packet.contains("TABELA=\"" + table + "\""));
    }
    setInstallationDir(QString());
}

// The report over a search of every hostile text (a 1 MB text stands in for
// the 10 MB one: both are one paragraph of one letter) prints every entry,
// and its PDF and text documents carry what the memos show: a zero byte ends
// a printed text (the report's rule), but no control character or very long
// line loses what follows it.
TEST(HostileTexts, EveryTextPrintsAndExports) {
    TestLogDatabase db;
    for (HostileText& t : hostileTexts()) {
        if (t.text.size() > 2 * 1024 * 1024)
            t.text = QByteArray(1024 * 1024, 'z');
        db.insertEntry(QByteArray("ANA"), QByteArray("ENTROU"), QByteArray("T"), t.text,
                       QByteArray("M"));
    }
    db.insertEntry(QByteArray("ANA"), QByteArray("SAIU"), QByteArray("T"),
                   QByteArray("ultima entrada do relatorio"), QByteArray("M"));
    setInstallationDir(db.installationDir());
    const auto restore = qScopeGuard([] { setInstallationDir(QString()); });

    TdmLog dm;
    dm.sqlPesq.setCommandText(QStringLiteral("SELECT * FROM LOG ORDER BY ID"));
    dm.cdsPesq.open();
    rs::DataLink dsLog(&dm.cdsPesq);
    report::DataLinkSource source(dsLog);
    report::TbndReport report;
    report::loadLogReportTemplate(report);
    report.bindDataSource(QStringLiteral("dsLog"), &source);
    report.engineOptions.silentMode = report::SilentMode::Silent;
    ASSERT_TRUE(report.prepareReport()) << report.errors().join('\n').toStdString();
    const int pages = report.previewPages().count();
    EXPECT_GT(pages, 100) << "1 MB of text fills pages";

    QTemporaryDir dir;
    const exports::PreparedReportDocument doc(report);
    exports::TextExportFilter txt;
    ASSERT_TRUE(txt.exportDocument(doc, dir.filePath(QStringLiteral("log.txt"))));
    QFile txtFile(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    const QByteArray text = txtFile.readAll(); // Windows-1252
    EXPECT_TRUE(text.contains("ultima entrada do relatorio"));
    EXPECT_TRUE(text.contains("antes"));
    EXPECT_FALSE(text.contains("depois")) << "a zero byte ends the printed text";
    for (int b = 0xc0; b <= 0xff; ++b)
        EXPECT_TRUE(text.contains(static_cast<char>(b))) << "byte " << b;
    EXPECT_EQ(text.count("Página: 1 de"), 0) << "in Windows-1252, not UTF-8";
    EXPECT_EQ(text.count(QStringLiteral("Página: %1 de %1").arg(pages).toLatin1()), 1);

    exports::PdfExportFilter pdf;
    ASSERT_TRUE(pdf.exportDocument(doc, dir.filePath(QStringLiteral("log.pdf"))));
    using exports::testing::pdfInfoValue;
    using exports::testing::pdfText;
    const QString pdfPath = dir.filePath(QStringLiteral("log.pdf"));
    EXPECT_EQ(pdfInfoValue(pdfPath, QStringLiteral("Pages")), QString::number(pages));
    const QString all = pdfText(pdfPath);
    EXPECT_TRUE(all.contains(QStringLiteral("antes")));
    for (const char16_t letter : {u'\u00c0', u'\u00d1', u'\u00e7', u'\u00ff'})
        EXPECT_TRUE(all.contains(QChar(letter))) << int(letter);
    EXPECT_TRUE(
        pdfText(pdfPath, pages, pages).contains(QStringLiteral("ultima entrada do relatorio")));
}

} // namespace
} // namespace qir::test
