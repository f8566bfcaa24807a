// Log texts and names no one would type: every one must come back from a
// search byte for byte, through the text fetch and the data packet.
#include "app/InstallationDir.h"
#include "data/Dados_Log.h"
#include "resultset/DataPacketXml.h"
#include "support/TestLogDatabase.h"

#include <gtest/gtest.h>

namespace qir::test {
namespace {

constexpr int kUsuarioColumn = 3;
constexpr int kTabelaColumn = 5;
constexpr int kLogColumn = 7;

QByteArray everyByte() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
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

} // namespace
} // namespace qir::test
