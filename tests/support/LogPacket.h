#pragma once

#include "resultset/DataPacketXml.h"
#include "resultset/ResultSet.h"
#include "support/LogRows.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The XML data packet of log rows: a set ready to be written, and the one-row
// example whose file the original program writes byte for byte.
namespace qir::test {

// A set opened on `rows` with every log text read, as after visiting each row.
class Packet {
public:
    explicit Packet(const std::vector<LogRow>& rows) : provider(logProvider(rows)) {
        cds.setProvider(&provider);
        cds.open();
        for (int recNo = 1; recNo <= cds.recordCount(); ++recNo)
            cds.value(recNo, kLog);
    }
    rs::MemoryProvider provider;
    rs::ResultSet cds{QStringLiteral("cdsPesq")};
};

// The packet before and after its rows, the same for every log search.
inline const QByteArray kPacketHead =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"ID\" fieldtype=\"r8\" required=\"true\"/><FIELD attrname=\"DATA\" "
    "fieldtype=\"date\"/><FIELD attrname=\"HORA\" fieldtype=\"time\"/><FIELD "
    "attrname=\"USUARIO\" fieldtype=\"string\" WIDTH=\"30\"/><FIELD attrname=\"ACAO\" "
    "fieldtype=\"string\" WIDTH=\"8\"/><FIELD attrname=\"TABELA\" fieldtype=\"string\" "
    "WIDTH=\"255\"/><FIELD attrname=\"MODULO\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD "
    "attrname=\"LOG\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS><PARAMS "
    "DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" UNIQUE_KEY=\"1\" LCID=\"0\"/></METADATA><ROWDATA>";
inline const QByteArray kPacketTail = "</ROWDATA></DATAPACKET>";

// The example entry: a login with no table.
inline LogRow exampleRow() {
    return {1,        QDate(2016, 5, 11), QTime(18, 22, 23), "ANA",
            "ENTROU", std::nullopt,       "TESTE",           "abc"};
}

// The file the example entry gives, whole, as the original program wrote it.
inline const QByteArray kExamplePacket =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
    "<FIELDS><FIELD attrname=\"ID\" fieldtype=\"r8\" required=\"true\"/><FIELD "
    "attrname=\"DATA\" fieldtype=\"date\"/><FIELD attrname=\"HORA\" fieldtype=\"time\"/>"
    "<FIELD attrname=\"USUARIO\" fieldtype=\"string\" WIDTH=\"30\"/><FIELD "
    "attrname=\"ACAO\" fieldtype=\"string\" WIDTH=\"8\"/><FIELD attrname=\"TABELA\" "
    "fieldtype=\"string\" WIDTH=\"255\"/><FIELD attrname=\"MODULO\" fieldtype=\"string\" "
    "WIDTH=\"50\"/><FIELD attrname=\"LOG\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
    "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" UNIQUE_KEY=\"1\" LCID=\"0\"/>"
    "</METADATA><ROWDATA><ROW ID=\"1\" DATA=\"20160511\" HORA=\"18:22:23000\" "
    "USUARIO=\"ANA\" ACAO=\"ENTROU\" MODULO=\"TESTE\" LOG=\"YWJj\"/></ROWDATA>"
    "</DATAPACKET>";

// The rows of the set's packet, without the head and tail every packet has.
inline QByteArray rowData(const rs::ResultSet& cds) {
    const QByteArray all = rs::dataPacketXml(cds);
    EXPECT_TRUE(all.startsWith(kPacketHead));
    EXPECT_TRUE(all.endsWith(kPacketTail));
    return all.mid(kPacketHead.size(), all.size() - kPacketHead.size() - kPacketTail.size());
}

} // namespace qir::test
