// The XML data packet byte for byte, and its atomic save to a file.
#include "resultset/DataPacketXml.h"

#include "core/Error.h"
#include "resultset/ResultSet.h"
#include "support/LogPacket.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace qir::test {
namespace {

using rs::ResultSet;

// The packet for the single example row is compared with kExamplePacket as one byte array, so a
// difference anywhere in the output fails this test.
TEST(DataPacketXml, TheOneRowExampleByteForByte) {
    Packet p({exampleRow()});
    EXPECT_EQ(rs::dataPacketXml(p.cds), kExamplePacket);
}

// One parameterised case: a label that also names the generated test, a row, and the exact ROW
// element the packet must hold for that row.
struct ValueCase {
    const char* what;
    LogRow row;
    QByteArray rowElement;
};

class PacketValues : public ::testing::TestWithParam<ValueCase> {};

// Only the output of rowData is compared, never the whole packet, so each case checks the written
// form of one value.
TEST_P(PacketValues, AreWrittenAsTheEngineReadsThem) {
    Packet p({GetParam().row});
    EXPECT_EQ(rowData(p.cds), GetParam().rowElement);
}

// Each helper sets only the field under test; the expected elements show that fields left unset
// produce no attribute at all.
LogRow withId(double id) {
    return LogRow{id};
}
LogRow withUser(const QByteArray& user) {
    return LogRow{1, {}, {}, user};
}
// An empty log set here produces no LOG attribute, as the last case shows.
LogRow withLog(const QByteArray& log) {
    LogRow r{1};
    r.log = log;
    return r;
}

// The expected numbers follow %.16g. 0.1 + 0.2 is 0.30000000000000004 in binary, and sixteen
// significant digits round it to 0.3. 1e16 switches to exponent form because its exponent reaches
// the precision of 16, while 999999999999999, with exponent 14, stays plain. Times are written
// HH:MM:SS followed by three millisecond digits with no separator. Dates are eight digits with a
// zero-padded four-digit year.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketValues,
    ::testing::Values(
        ValueCase{"whole number without a point", withId(1), "<ROW ID=\"1\"/>"},
        ValueCase{"trailing zeros dropped", withId(12.5), "<ROW ID=\"12.5\"/>"},
        ValueCase{"small fraction in plain form", withId(0.0001), "<ROW ID=\"0.0001\"/>"},
        ValueCase{"exponent below -4", withId(1e-05), "<ROW ID=\"1e-05\"/>"},
        ValueCase{"exponent of 16", withId(1e16), "<ROW ID=\"1e+16\"/>"},
        ValueCase{"fifteen nines stay plain", withId(999999999999999),
                  "<ROW ID=\"999999999999999\"/>"},
        ValueCase{"rounded to sixteen digits", withId(0.1 + 0.2), "<ROW ID=\"0.3\"/>"},
        ValueCase{"sixteen significant digits", withId(1.0 / 3),
                  "<ROW ID=\"0.3333333333333333\"/>"},
        ValueCase{"large in exponent form", withId(123456789012345678.0),
                  "<ROW ID=\"1.234567890123457e+17\"/>"},
        ValueCase{"negative", withId(-2.5), "<ROW ID=\"-2.5\"/>"},
        ValueCase{"midnight", LogRow{1, {}, QTime(0, 0)}, "<ROW ID=\"1\" HORA=\"00:00:00000\"/>"},
        ValueCase{"milliseconds", LogRow{1, {}, QTime(8, 5, 3, 250)},
                  "<ROW ID=\"1\" HORA=\"08:05:03250\"/>"},
        ValueCase{"last millisecond", LogRow{1, {}, QTime(23, 59, 59, 999)},
                  "<ROW ID=\"1\" HORA=\"23:59:59999\"/>"},
        ValueCase{"year below 1000", LogRow{1, QDate(999, 1, 2)},
                  "<ROW ID=\"1\" DATA=\"09990102\"/>"},
        ValueCase{"first day", LogRow{1, QDate(1, 1, 1)}, "<ROW ID=\"1\" DATA=\"00010101\"/>"},
        ValueCase{"the nine escapes", withUser("<>&'\"\r\n\t\\"),
                  "<ROW ID=\"1\" USUARIO=\"&lt;&gt;&amp;&apos;&quot;&#013;&#010;&#009;&#092;\"/>"},
        ValueCase{"other controls and high bytes unchanged", withUser("a\x01\xe9\x80z"),
                  "<ROW ID=\"1\" USUARIO=\"a\x01\xe9\x80z\"/>"},
        ValueCase{"empty text is an empty attribute", withUser(""), "<ROW ID=\"1\" USUARIO=\"\"/>"},
        ValueCase{"log with a line break is only encoded", withLog("a&b\r\nc"),
                  "<ROW ID=\"1\" LOG=\"YSZiDQpj\"/>"},
        ValueCase{"one byte pads twice", withLog("a"), "<ROW ID=\"1\" LOG=\"YQ==\"/>"},
        ValueCase{"two bytes pad once", withLog("ab"), "<ROW ID=\"1\" LOG=\"YWI=\"/>"},
        ValueCase{"high bytes in a log", withLog("\xe9\xff\xfe"), "<ROW ID=\"1\" LOG=\"6f/+\"/>"},
        ValueCase{"empty log is held as null", withLog(""), "<ROW ID=\"1\"/>"}),
    [](const auto& info) {
        // Every character other than an ASCII letter or digit becomes an underscore, which keeps
        // the gtest name valid; "one byte pads twice" becomes one_byte_pads_twice.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

// The fixed seed makes any failure repeat. There are 2000 values, each with a mantissa in [-10,
// 10) and scaled by 2 raised to a multiple of three between -90 and 90. Each value goes through
// the packet and through snprintf with %.16g.
TEST(DataPacketXml, NumbersMatchCsPercentSixteenG) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<LogRow> rows;
    QByteArray expected;
    for (int i = 0; i < 2000; ++i) {
        const double v = std::ldexp(mantissa(random), exponent(random) * 3);
        rows.push_back(LogRow(v));
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.16g", v); // the C locale of this test
        expected += QByteArray("<ROW ID=\"") + buffer + "\"/>";
    }
    Packet p(rows);
    // The default order is ascending ID: compare the sorted expectations.
    auto sortedRows = [](const QByteArray& all) {
        QList<QByteArray> parts = all.split('>');
        std::sort(parts.begin(), parts.end());
        return parts;
    };
    EXPECT_EQ(sortedRows(rowData(p.cds)), sortedRows(expected));
}

// Sorting on USUARIO and moving the cursor change neither the packet nor its row order. The rows
// stay in ID order 1, 2, 3, while the presented order is ana, Bia, zeca.
TEST(DataPacketXml, RowsGoInDefaultOrderWhateverTheSortField) {
    Packet p({{1, {}, {}, "zeca"}, {2, {}, {}, "ana"}, {3, {}, {}, "Bia"}});
    const QByteArray before = rs::dataPacketXml(p.cds);
    p.cds.setIndexFieldNames("USUARIO");
    p.cds.last();
    EXPECT_EQ(rs::dataPacketXml(p.cds), before);
    EXPECT_EQ(rowData(p.cds), "<ROW ID=\"1\" USUARIO=\"zeca\"/><ROW ID=\"2\" USUARIO=\"ana\"/>"
                              "<ROW ID=\"3\" USUARIO=\"Bia\"/>");
    // Under the USUARIO order, last() leaves record 3, "zeca", current, and these reads after
    // writing show the cursor was not moved.
    EXPECT_EQ(p.cds.recNo(), 3); // the writer moved nothing
    EXPECT_EQ(textOf(p.cds.fieldValue("USUARIO")), "zeca");
}

TEST(DataPacketXml, APendingTextBlocksThePacket) {
    rs::MemoryProvider provider = logProvider({exampleRow(), exampleRow()});
    // The second copy gets ID 2, so the table holds two distinct rows.
    provider.table()[1][kId] = 2.0;
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    cds.open();
    // Reading LOG here loads the text of the first row only. The second row's text is still
    // pending, and the writer throws this exact message rather than fetching it.
    cds.fieldValue("LOG"); // only the first row visited
    try {
        rs::dataPacketXml(cds);
        ADD_FAILURE() << "packet written with a pending text";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Delayed fetching not supported for XML.");
    }
    // Once the second row's LOG has been read, every text is loaded and the same call succeeds.
    cds.next(); // visiting the last row loads its text
    cds.fieldValue("LOG");
    EXPECT_NO_THROW(rs::dataPacketXml(cds));
}

// The saved file must hold exactly the bytes that dataPacketXml returns. The folder listing must
// show only packet.xml, so no other file is left behind by the save.
TEST(DataPacketXml, SavesToTheFileItIsGivenOrNamesItInTheError) {
    Packet p({exampleRow()});
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("packet.xml"));
    rs::saveDataPacketXml(p.cds, target);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), rs::dataPacketXml(p.cds));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"packet.xml"});

    // This target lies under a folder that doesn't exist. The error must begin with the path in
    // native separators inside quotes and carry more text after it, and no file may appear at the
    // target.
    const QString missing = dir.filePath(QStringLiteral("gone/packet.xml"));
    try {
        rs::saveDataPacketXml(p.cds, missing);
        ADD_FAILURE() << "a packet was saved into a missing folder";
    } catch (const FileWriteError& e) {
        const QString start = "Cannot create file \"" + QDir::toNativeSeparators(missing) + "\". ";
        EXPECT_TRUE(e.message().startsWith(start)) << e.message().toStdString();
        EXPECT_GT(e.message().size(), start.size());
    }
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
} // namespace qir::test
