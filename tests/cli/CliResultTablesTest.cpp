// qirlog-cli's whole-result export, timeline and surrounding entries run as a
// process against one private log database, each compared with the server's
// own answer to the same question.
#include "data/LogSeeder.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "support/CliProcess.h"
#include "support/TestLogDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using qir::test::CliRun;
using qir::test::readFile;
using qir::test::runCli;
using qir::test::TestLogDatabase;

// Records of `;`-separated CSV with quoted fields (line breaks inside quotes).
std::vector<QStringList> parseCsv(const QString& text) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Inside quotes, a semicolon or a line break is text. Outside them, a semicolon ends a field
    // and CR LF ends a record.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character, and the second quote
            // is skipped.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('\n')) {
            // Only CR LF ends a record, so a lone LF or CR stays in the field.
            record << field;
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last record without a closing CR LF is dropped, together with its fields.
    return records;
}

// Every row of a server query, each column as text (blobs whole).
std::vector<QStringList> serverRows(TestLogDatabase& db, const QString& sql) {
    // Each call opens its own attachment and cursor, and both are freed when the function returns.
    const std::unique_ptr<qir::fb::Attachment> a = db.connect();
    const std::unique_ptr<qir::fb::Cursor> c = a->openCursor(sql);
    std::vector<QStringList> rows;
    while (c->fetch()) {
        QStringList row;
        for (int col = 0; col < c->columnCount(); ++col)
            row << (c->isNull(col) ? QString() : c->text(col).trimmed());
        rows.push_back(row);
    }
    return rows;
}

// The log of two busy days (about one entry a minute) and of a thin
// stretch of two and a half years before them.
class CliResultTablesTest : public ::testing::Test {
protected:
    // The database is seeded once for the whole suite: a thin stretch over years, then 2880
    // entries over two days, which at 1440 minutes a day is about one entry a minute.
    static void SetUpTestSuite() {
        db = new TestLogDatabase();
        const std::unique_ptr<qir::fb::Attachment> a = db->connect();
        qir::SeedOptions thin;
        thin.count = 900;
        thin.firstDay = QDate(2013, 6, 1);
        thin.lastDay = QDate(2015, 12, 31);
        qir::seedLog(*a, thin);
        qir::SeedOptions busy;
        busy.count = 2880;
        busy.firstDay = QDate(2016, 1, 1);
        busy.lastDay = QDate(2016, 1, 2);
        busy.randomSeed = 7;
        qir::seedLog(*a, busy);
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }

    // Each test writes into its own temporary folder, which is removed afterwards.
    void SetUp() override { out.setAutoRemove(true); }
    QString dir() const { return db->installationDir(); }
    QString path(const QString& name) const { return out.filePath(name); }

    static TestLogDatabase* db;
    QTemporaryDir out;
};

TestLogDatabase* CliResultTablesTest::db = nullptr;

// Formats rows as the CLI prints them: fields joined by ';', one row per line, each line ending in
// LF, the last one included.
QString lines(const std::vector<QStringList>& rows) {
    QStringList l;
    for (const QStringList& r : rows)
        l << r.join(QLatin1Char(';'));
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST_F(CliResultTablesTest, TimelineCountsEqualTheServersGroupBy) {
    // Builds yyyy-mm-dd text from DATA on the server, zero-padded so that the groups sort as text
    // in date order.
    const QString day = QStringLiteral("LPAD(EXTRACT(YEAR FROM DATA), 4, '0') || '-' || "
                                       "LPAD(EXTRACT(MONTH FROM DATA), 2, '0') || '-' || "
                                       "LPAD(EXTRACT(DAY FROM DATA), 2, '0')");
    struct Case {
        QStringList args;
        QString period; // the GROUP BY expression
        QString where;
    };
    // Each case pairs CLI arguments with the GROUP BY expression and the filter that let the
    // server count the same periods.
    const std::vector<Case> cases = {
        // The whole log spans more than two years: months by default.
        {{"timeline", "--data1", "01012000"}, QStringLiteral("LEFT(%1, 7)").arg(day), "1 = 1"},
        {{"timeline", "--data1", "01012015", "--by", "day"}, day, "DATA >= '2015-01-01'"},
        // Two days: hours by default.
        {{"timeline", "--data1", "01012016", "--data2", "02012016"},
         day + QStringLiteral(" || ' ' || LPAD(EXTRACT(HOUR FROM HORA), 2, '0')"),
         "DATA BETWEEN '2016-01-01' AND '2016-01-02'"},
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(dir(), c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString sql =
            QStringLiteral("SELECT %1, COUNT(*) FROM LOG WHERE %2 GROUP BY 1 ORDER BY 1")
                .arg(c.period, c.where);
        const std::vector<QStringList> want = serverRows(*db, sql);
        // At least three periods are required, so the comparison is not met trivially.
        EXPECT_GT(want.size(), 2u) << sql.toStdString();
        // The CLI's whole standard output must equal the server's rows, one period and its count
        // per line.
        EXPECT_EQ(QString::fromUtf8(r.out), lines(want)) << c.args.join(' ').toStdString();
    }
}

TEST_F(CliResultTablesTest, TimelinePictureIsAPngAndAFailedOneLeavesNothing) {
    const CliRun r = runCli(dir(), {"timeline", "--data1", "01012016", "--png", path("t.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The written picture must start as a PNG file does.
    EXPECT_TRUE(readFile(path("t.png")).startsWith("\x89PNG"));
    const CliRun bad =
        runCli(dir(), {"timeline", "--data1", "01012016", "--png", path("no/such/dir/t.png")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.startsWith("Cannot create file")) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
}

TEST_F(CliResultTablesTest, CsvHoldsEveryRowInTheOrderAskedWithEveryText) {
    // A leading '-' marks a descending key, so the order is DATA descending, then HORA and ACAO
    // ascending.
    const CliRun r = runCli(dir(), {"search", "--data1", "01012016", "--sort", "-DATA,HORA,ACAO",
                                    "--csv", path("r.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bytes = readFile(path("r.csv"));
    // The file is read as Latin-1, so each byte becomes one character.
    const std::vector<QStringList> records = parseCsv(QString::fromLatin1(bytes));
    ASSERT_FALSE(records.empty());
    // The first record is the header with the export's seven columns.
    EXPECT_EQ(records.front().join(';'),
              QStringLiteral("DATA;HORA;USUARIO;ACAO;TABELA;MODULO;LOG"));
    // Windows-1252: an accented letter is one byte.
    EXPECT_TRUE(bytes.contains("\xc7\xc3O")) << "no Windows-1252 ÇÃO found";

    // ACAO collates the same on both sides (upper-case ASCII); ID breaks the
    // remaining ties, as the export promises.
    const std::vector<QStringList> want = serverRows(
        *db,
        QStringLiteral("SELECT LPAD(EXTRACT(DAY FROM DATA), 2, '0') || '/' || "
                       "LPAD(EXTRACT(MONTH FROM DATA), 2, '0') || '/' || EXTRACT(YEAR FROM DATA), "
                       "SUBSTRING(CAST(HORA AS VARCHAR(13)) FROM 1 FOR 8), USUARIO, ACAO, "
                       "TABELA, MODULO, LOG FROM LOG WHERE DATA >= '2016-01-01' "
                       "ORDER BY DATA DESC, HORA, ACAO, ID"));
    // The file holds one header record plus one record per server row.
    ASSERT_EQ(records.size(), want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
        QStringList got = records[i + 1];
        for (QString& f : got)
            f = f.trimmed();
        // ASSERT stops at the first differing row instead of reporting every row after it.
        ASSERT_EQ(got, want[i]) << "row " << i + 1;
    }
}

TEST_F(CliResultTablesTest, CsvOnStandardOutputAndUtf8FileAndWorkbookHoldTheSameRows) {
    const QStringList search{"search", "--data1", "02012016",     "--acao",
                             "ERRO",   "--sort",  "USUARIO,-HORA"};
    // A '-' as the CSV path sends the rows to standard output.
    const CliRun toStdout = runCli(dir(), search + QStringList{"--csv", "-"});
    const CliRun utf8 =
        runCli(dir(), search + QStringList{"--csv", path("u.csv"), "--encoding", "utf-8"});
    const CliRun plain = runCli(dir(), search + QStringList{"--csv", path("w.csv")});
    const CliRun xlsx = runCli(dir(), search + QStringList{"--xlsx", path("r.xlsx")});
    for (const CliRun* r : {&toStdout, &utf8, &plain, &xlsx})
        ASSERT_EQ(r->exitCode, 0) << r->err.toStdString();
    // Standard output carries the rows instead of the count text.
    EXPECT_TRUE(toStdout.out.startsWith("DATA;HORA;USUARIO;ACAO;TABELA;MODULO;LOG\r\n"));
    // The UTF-8 file equals standard output with a UTF-8 byte-order mark in front.
    EXPECT_EQ("\xEF\xBB\xBF" + toStdout.out, readFile(path("u.csv")));
    // The file in the default encoding holds the same text as standard output.
    EXPECT_EQ(QString::fromUtf8(toStdout.out), QString::fromLatin1(readFile(path("w.csv"))));
    // With a file as the target, standard output carries the count text, which starts with '->'.
    EXPECT_TRUE(utf8.out.startsWith("-> "));

    // The CSV record count, header included, is compared with the number of the workbook's row
    // elements.
    const int rows = static_cast<int>(parseCsv(QString::fromUtf8(toStdout.out)).size());
    EXPECT_GT(rows, 10);
    QProcess unzip;
    // unzip -p prints the first worksheet's XML, in which each row is a '<row ' element.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path("r.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.readAllStandardOutput().count("<row "), rows);
}

TEST_F(CliResultTablesTest, AroundFindsWhatTheServersRangeQueryFinds) {
    // Picks the first entry after noon on the first busy day as the centre of the window.
    const std::vector<QStringList> ids = serverRows(
        *db, QStringLiteral("SELECT ID FROM LOG WHERE DATA = '2016-01-01' AND HORA > '12:00' "
                            "ORDER BY HORA ROWS 1"));
    ASSERT_EQ(ids.size(), 1u);
    const QString id = ids.front().front();
    // A zero-minute window still holds at least the entry itself.
    for (const int minutes : {5, 30, 0}) {
        const CliRun r = runCli(dir(), {"search", "--around", id, "--minutes",
                                        QString::number(minutes), "--xml", path("around.xml")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The server's answer is every entry whose date plus time lies within the given minutes on
        // either side of the centre entry's, listed by ID.
        const std::vector<QStringList> want = serverRows(
            *db, QStringLiteral("SELECT L.ID FROM LOG L, LOG E WHERE E.ID = %1 AND L.DATA + L.HORA "
                                "BETWEEN DATEADD(%2 MINUTE TO E.DATA + E.HORA) AND "
                                "DATEADD(%3 MINUTE TO E.DATA + E.HORA) ORDER BY L.ID")
                     .arg(id)
                     .arg(-minutes)
                     .arg(minutes));
        // Standard output carries only the count line.
        EXPECT_EQ(QString::fromUtf8(r.out),
                  QStringLiteral("-> %1 registro(s) encontrado(s)\n").arg(want.size()));
        const QByteArray packet = readFile(path("around.xml"));
        QStringList got;
        // Collects the value of every ID attribute in the XML packet in document order, and the
        // comparison requires the packet to list them in ID order.
        for (qsizetype at = packet.indexOf(" ID=\""); at >= 0;
             at = packet.indexOf(" ID=\"", at + 1))
            got << QString::fromLatin1(packet.mid(at + 5, packet.indexOf('"', at + 5) - at - 5));
        QStringList expected;
        for (const QStringList& w : want)
            expected << w.front();
        EXPECT_EQ(got, expected) << minutes << " minutes";
        EXPECT_TRUE(expected.contains(id));
        if (minutes == 30) {
            // With about one entry a minute, a window of 30 minutes either side should hold more
            // than 20 entries.
            EXPECT_GT(expected.size(), 20);
        }
    }
}

TEST_F(CliResultTablesTest, FailuresLeaveEarlierFilesWhole) {
    // This file is written before the run, and a failing search must leave it as it was.
    QFile keep(path("keep.csv"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("earlier\r\n");
    keep.close();
    const CliRun missing =
        runCli(dir(), {"search", "--around", "99999999", "--csv", path("keep.csv")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("No log entry has ID 99999999")) << missing.err.toStdString();
    EXPECT_EQ(readFile(path("keep.csv")), "earlier\r\n");

    const CliRun noDir =
        runCli(dir(), {"search", "--data1", "01012016", "--xlsx", path("x/y.xlsx")});
    EXPECT_EQ(noDir.exitCode, 1);
    EXPECT_TRUE(noDir.err.startsWith("Cannot create file")) << noDir.err.toStdString();

    // Each misused option exits with 64, and its message names the problem.
    const std::vector<std::pair<QStringList, QString>> usage = {
        {{"search", "--sort", "DATA,,HORA"}, "--sort: Empty field name"},
        {{"search", "--around", "12", "--usuario", "ANA"}, "takes no filters"},
        {{"search", "--minutes", "3"}, "--minutes belongs to --around"},
        {{"search", "--data1", "01012016", "--csv", "a", "--xlsx", "b"}, "exclude each other"},
        {{"timeline", "--by", "week"}, "hour, day or month"},
    };
    for (const auto& [args, message] : usage) {
        const CliRun r = runCli(dir(), args);
        EXPECT_EQ(r.exitCode, 64) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
    }
    // A sort field unknown to the set passes the option check but fails the search itself, with
    // exit code 1.
    const CliRun badSort = runCli(dir(), {"search", "--data1", "01012016", "--sort", "DATA,-NOPE"});
    EXPECT_EQ(badSort.exitCode, 1);
    EXPECT_TRUE(badSort.err.contains("Field 'NOPE' not found")) << badSort.err.toStdString();
}

} // namespace

namespace {

// The installation's own LogReport.xml: the built-in template written by
// `template`, edited, then read by `report`; one that does not read stops
// the report with its file and line.
TEST_F(CliResultTablesTest, InstallationTemplateGivesTheReportItsOwnTitle) {
    const QString installed = QDir(dir()).filePath(QStringLiteral("LogReport.xml"));
    // Removes the template from the installation folder when the test ends, even after a failed
    // assertion.
    struct Remove {
        QString file;
        ~Remove() { QFile::remove(file); }
    } remove{installed};
    const QStringList report{"report",  "--data1", "01012016", "--hora1",          "0800",
                             "--hora2", "0805",    "--layout", path("layout.json")};

    // The template command writes the built-in template to the given path.
    ASSERT_EQ(runCli(dir(), {"template", installed}).exitCode, 0);
    QByteArray xml = readFile(installed);
    ASSERT_TRUE(xml.startsWith("<?xml"));
    ASSERT_TRUE(xml.contains("Quintara Rizizizad Divud Software"));
    // Replacing the title text shows that the report takes its title from the installed file.
    xml.replace("Quintara Rizizizad Divud Software", "Prefeitura de Campo Alegre");
    QFile f(installed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    const CliRun own = runCli(dir(), report);
    ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
    const QByteArray layout = readFile(path("layout.json"));
    EXPECT_TRUE(layout.contains("Prefeitura de Campo Alegre"));
    EXPECT_FALSE(layout.contains("Quintara Rizizizad"));

    // A broken file: its name, line and reason, and no output replaced.
    QList<QByteArray> lines = xml.split('\n');
    // An unclosed tag on the fourth line makes the template unreadable.
    lines[3] = "<Page";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join('\n'));
    f.close();
    const CliRun broken = runCli(dir(), report);
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.startsWith(
        QStringLiteral("Cannot read the report template \"%1\": Template line ").arg(installed)))
        << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty()) << broken.out.constData();
    // The earlier layout stays as it was, byte for byte.
    EXPECT_EQ(readFile(path("layout.json")), layout);

    const CliRun noFile = runCli(dir(), {"template"});
    // The template command without a path is a usage error, with exit code 64.
    EXPECT_EQ(noFile.exitCode, 64);
}

} // namespace
