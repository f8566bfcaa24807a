// Plain text and CSV: the bytes are checked directly (Windows-1252, CRLF,
// separators, quoting), with the log report's settings and with others.
#include "ExportTestDir.h"
#include "LogReportSample.h"
#include "ReaderTools.h"
#include "core/Error.h"
#include "core/Windows1252.h"
#include "report/export/CsvExportFilter.h"
#include "report/export/TextExportFilter.h"
#include "support/TestInstallation.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// A footer line holds the company name at its start and the page counter at its end, so both stay
// on one line.
bool lineHasPageCounter(const QStringList& lines, int page, int pages) {
    const QString counter = QStringLiteral("Página: %1 de %2").arg(page).arg(pages);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l.startsWith("Quintara Rizizizad Divud Software") && l.endsWith(counter);
    });
}

// The fields of one record: ';'-separated, '"' quotes with "" inside.
QStringList csvFields(const QString& record) {
    // A record always has at least one field: an empty record gives one empty field.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar ch = record[i];
        // Inside quotes a doubled quote becomes one literal quote: a;"b;""c""" gives the fields a
        // and b;"c".
        if (quoted && ch == '"' && i + 1 < record.size() && record[i + 1] == '"') {
            fields.last() += '"';
            ++i;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ';' && !quoted) {
            fields << QString();
        } else {
            fields.last() += ch;
        }
    }
    return fields;
}

class TextFormatsTest : public ExportTestDir {
protected:
    std::vector<SampleEntry> entries = sampleEntries(30);
    MemoryExportDocument doc = logReportDocument(entries); // 3 pages
};

TEST_F(TextFormatsTest, PlainTextLaysEntriesOutInColumnsWithoutEmptyLinesOrColumns) {
    TextExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.txt")));
    const QByteArray bytes = qir::test::readFile(path("log.txt"));
    EXPECT_TRUE(bytes.contains(qir::cp1252::fromUnicode(QStringLiteral("ação")))) << "Windows-1252";
    EXPECT_FALSE(bytes.contains("\xc3\xa7")) << "no UTF-8";
    // Equal counts mean every LF is preceded by a CR, so no bare LF line end exists.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "CRLF line ends";
    EXPECT_EQ(bytes.count('\f'), 2) << "a form feed opens each later page";
    // Form feeds are removed before splitting, so the first line of each later page is compared
    // without the page-break byte.
    const QStringList lines = qir::cp1252::toUnicode(bytes).remove('\f').split("\r\n");

    // EmptyLines off: the only empty line is after the last line end.
    EXPECT_EQ(lines.indexOf(QString()), lines.size() - 1);
    // DeleteEmptyColumns: the leftmost column holds text and no column is
    // blank on every line.
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max<int>(longest, line.size());
    for (int column = 0; column < longest; ++column) {
        bool used = false;
        for (const QString& line : lines)
            used = used || (column < line.size() && line[column] != ' ');
        // Only the leftmost column must hold text somewhere; a later blank column is checked by
        // the next loop.
        EXPECT_TRUE(used || column > 0) << "blank column " << column;
    }
    int blankRun = 0;
    for (int column = 0; column < longest; ++column) {
        bool used = false;
        for (const QString& line : lines)
            used = used || (column < line.size() && line[column] != ' ');
        blankRun = used ? 0 : blankRun + 1;
        // At most one blank column may separate text, e.g. "ab cd" passes while "ab  cd" fails at
        // its second space column.
        EXPECT_LE(blankRun, 1) << "column " << column;
    }

    // The six fields of an entry on one line, in the columns of the captions.
    const SampleEntry& e = entries[1];
    // The entry's line is found by its date prefix, and the caption line is taken to be the one
    // directly above it.
    const QString fields = *std::find_if(lines.begin(), lines.end(),
                                         [&](const QString& l) { return l.startsWith(e.date); });
    const QString captions = lines[lines.indexOf(fields) - 1];
    for (const auto& [caption, value] :
         std::vector<std::pair<QString, QString>>{{"Hora", e.time},
                                                  {QStringLiteral("Usuário"), e.user},
                                                  {QStringLiteral("Ação"), e.action},
                                                  {"Tabela", e.table},
                                                  {QStringLiteral("Módulo"), e.module}}) {
        // Each value starts in the same column as its caption, e.g. "Hora" at column 12 requires
        // the time at column 12.
        EXPECT_EQ(captions.indexOf(caption), fields.indexOf(value)) << caption.toStdString();
    }
    // The log text's paragraphs follow, one per line.
    EXPECT_EQ(lines[lines.indexOf(fields) + 1], e.log.split('\n')[0]);
    EXPECT_EQ(lines[lines.indexOf(fields) + 2], e.log.split('\n')[1]);
    // The page counter stays right of the company name.
    EXPECT_TRUE(lineHasPageCounter(lines, 2, 3));
}

TEST_F(TextFormatsTest, PlainTextSettingsChangeTheLayout) {
    TextExportFilter filter;
    filter.settings().set("EmptyLines", true);
    filter.settings().set("DeleteEmptyColumns", false);
    filter.settings().set("Frames", true);
    filter.settings().set("OEMCodepage", true);
    ASSERT_TRUE(filter.exportDocument(doc, path("wide.txt")));
    const QByteArray bytes = qir::test::readFile(path("wide.txt"));
    // Code page 850: ç is 0x87, ã is 0xC6.
    EXPECT_TRUE(bytes.contains("a\x87\xC6o"));
    // Latin-1 maps each byte to one character, so columns and line ends are read back without
    // depending on code page 850.
    const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    EXPECT_TRUE(lines.contains(QString())) << "gaps kept as empty lines";
    // With DeleteEmptyColumns off, the blank columns left of the text are kept.
    EXPECT_TRUE(lines[0].startsWith("   ")) << "the left margin is kept";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(QString(40, '-'));
    })) << "lines drawn as frames";
}

TEST_F(TextFormatsTest, CsvHasOneRecordPerRowAndQuotesOnlyWhereNeeded) {
    CsvExportFilter filter;
    ASSERT_TRUE(filter.exportDocument(doc, path("log.csv")));
    const QByteArray bytes = qir::test::readFile(path("log.csv"));
    EXPECT_TRUE(bytes.contains(qir::cp1252::fromUnicode(QStringLiteral("Usuário Padrão"))));
    const QStringList records = qir::cp1252::toUnicode(bytes).split("\r\n", Qt::SkipEmptyParts);
    // Every record has as many fields as the first, so empty cells keep the columns aligned.
    const qsizetype fields = csvFields(records[0]).size();
    for (const QString& r : records)
        EXPECT_EQ(csvFields(r).size(), fields) << r.toStdString();

    const SampleEntry& e = entries[2];
    const int at = int(std::find_if(records.begin(), records.end(),
                                    [&](const QString& r) { return r.startsWith(e.date + ';'); }) -
                       records.begin());
    ASSERT_LT(at, records.size());
    ASSERT_GE(at, 0);
    // A plain split is enough here because none of the entry's fields holds a separator or quote;
    // the empty fields between them come from blank grid columns.
    QStringList values = records[at].split(';');
    values.removeAll(QString());
    EXPECT_EQ(values, (QStringList{e.date, e.time, e.user, e.action, e.table, e.module}));
    // The log text: one field, its lines joined by spaces (NoSysSymbols),
    // quoted because it holds the separator.
    const QString log = records[at + 1];
    EXPECT_TRUE(log.startsWith('"' + QString(e.log).replace('\n', ' ') + "\";"))
        << log.toStdString();
    // Without a separator inside, no quotes (ForcedQuotes off).
    EXPECT_FALSE(records
                     .filter(QRegularExpression(
                         QStringLiteral("^Registro 1: ação de manutenção concluída;")))
                     .isEmpty());
    // Trailing separators after the counter come from the empty grid cells to its right.
    EXPECT_FALSE(
        records.filter(QRegularExpression(QStringLiteral(";Página: 3 de 3;*$"))).isEmpty());
}

TEST_F(TextFormatsTest, CsvSettings) {
    CsvExportFilter filter;
    filter.settings().set("Separator", QString(","));
    filter.settings().set("ForcedQuotes", true);
    filter.settings().set("NoSysSymbols", false);
    // Only page 1 is exported, so just the first page's captions and entries are searched.
    filter.setPageRange(PageRange::parse("1"));
    ASSERT_TRUE(filter.exportDocument(doc, path("q.csv")));
    const QString text = qir::cp1252::toUnicode(qir::test::readFile(path("q.csv")));
    // With ForcedQuotes even empty fields are written as "".
    EXPECT_TRUE(text.contains("\"Data\",\"\",\"\",\"Hora\""))
        << "every field quoted, empty ones too";
    EXPECT_TRUE(
        text.contains(QStringLiteral("\"Registro 2: ação de manutenção concluída\nLinha 1")))
        << "line breaks kept inside the quotes";
    // A quote as separator would clash with the quoting, so export throws instead of writing a
    // file.
    filter.settings().set("Separator", QString("\""));
    EXPECT_THROW(filter.exportDocument(doc, path("bad.csv")), qir::Error);
}

} // namespace
