// The workbook writer's files as other programs read them: unzip for the
// archive (every member's bytes back, checksums right), LibreOffice for
// the cells (texts that XML cannot carry as they are, numbers, dates); and
// a device that fills up while a member is deflated on its own thread.
#include "formats/XlsxWorkbook.h"

#include "ExportTestDir.h"
#include "ReaderTools.h"
#include "core/Error.h"
#include "formats/LibxlsxWorkbook.h"
#include "formats/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// Runs unzip -p, which writes the member's bytes to standard output. On a timeout of 60 s or a
// non-zero exit it returns the text "unzip failed" instead of the bytes. That text equals no
// expected content, not even the empty member's, so a failing unzip fails the comparison.
QByteArray unzipMember(const QString& archive, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return "unzip failed";
    return unzip.readAllStandardOutput();
}

// Records of LibreOffice's CSV: fields split at ';', quoted ones may hold
// ';', '"' (doubled) and line breaks.
std::vector<QStringList> parseCsv(const QString& text) {
    // Starts with one empty record so the first field has a record to go into. A trailing newline
    // leaves an empty last record, which the end of the function drops.
    std::vector<QStringList> records(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and the second quote is
            // skipped.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Line breaks and '\r' inside quotes stay in the field, so a cell holding several
                // lines stays one field.
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            records.back() << field;
            field.clear();
        } else if (c == '\n') {
            records.back() << field;
            field.clear();
            records.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    // For "a;b\n" the loop ends with records [[a,b],[]] and an empty field, so the empty record is
    // popped, leaving one record. For "a;b" the pending "b" is appended instead.
    if (!field.isEmpty() || !records.back().isEmpty())
        records.back() << field;
    else
        records.pop_back();
    return records;
}

// Takes `room` bytes, then fails as a full disk does.
class FullDevice : public QIODevice {
public:
    // Opens itself write-only, so the writer can use it without opening it first.
    explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Accepts short writes until the room is used up: a 256 KB write into 300 KB of room takes it
    // all, and the next takes only the 44 KB left. Once the room is zero, every write fails with
    // an error string that the test expects at the end of the writer's message.
    qint64 writeData(const char*, qint64 size) override {
        if (room_ == 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = std::min(size, room_);
        room_ -= taken;
        return taken;
    }

private:
    qint64 room_;
};

class XlsxWorkbookTest : public ExportTestDir {};

TEST_F(XlsxWorkbookTest, AFullDeviceMidMemberFailsTheArchiveWithItsReason) {
    // The bytes come from a fixed seed, so every run sees the same data. Random bytes barely
    // deflate, so the member's output outgrows the device's 300 KB.
    QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(3);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    FullDevice device(300 * 1024);
    const QString name = path("full.xlsx");
    try {
        ZipWriter zip(device, name);
        zip.begin("noise.bin"); // deflated while the next piece is made: its failure comes later
        // The 2 MB noise is exactly eight 256 KB pieces, so no slice runs past the end.
        for (qsizetype at = 0; at < noise.size(); at += 256 * 1024)
            zip.write(QByteArrayView(noise).sliced(at, 256 * 1024));
        zip.finish();
        // Reached only if neither write nor finish threw. The catch requires a FileWriteError
        // whose message names the file and ends with the device's reason.
        ADD_FAILURE() << "the archive reported success";
    } catch (const qir::FileWriteError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(name)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("No space left on device")))
            << e.message().toStdString();
    }
}

TEST_F(XlsxWorkbookTest, ZipMembersComeBackWholeThroughUnzip) {
    // The extra 17 bytes make the pieces uneven: 3145745 bytes are 31 pieces of 100003 bytes plus
    // a last piece of 45652. The std::min on that last slice keeps it inside the array.
    QByteArray noise(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    QByteArray rows;
    for (int i = 0; rows.size() < 5 * 1024 * 1024; ++i)
        rows += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"s\"><v>1</v></c></row>";

    const QString archive = path("members.zip");
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ZipWriter zip(file, archive);
        // A member with no bytes at all.
        zip.add("empty", {});
        zip.add("dir/small.txt", "a few words\n");
        zip.begin("noise.bin"); // in uneven pieces: the stream spans many writes
        for (qsizetype at = 0; at < noise.size(); at += 100003)
            zip.write(
                QByteArrayView(noise).sliced(at, std::min<qsizetype>(100003, noise.size() - at)));
        zip.add("rows.xml", rows);
        zip.finish();
    }
    // unzip -t checks the CRC of every member.
    EXPECT_EQ(runTool("unzip", {"-t", archive}).exitCode, 0);
    EXPECT_EQ(unzipMember(archive, "empty"), QByteArray());
    EXPECT_EQ(unzipMember(archive, "dir/small.txt"), QByteArray("a few words\n"));
    EXPECT_TRUE(unzipMember(archive, "noise.bin") == noise);
    EXPECT_TRUE(unzipMember(archive, "rows.xml") == rows);
    EXPECT_LT(QFile(archive).size(), noise.size() + rows.size() / 10) << "members are deflated";
}

TEST_F(XlsxWorkbookTest, CellsReadBackAsWrittenWithSharedAndInlineTexts) {
    // Covers XML's special characters, literal _xHHHH_ patterns, tab and line breaks, edge spaces,
    // text beyond the BMP, control characters, NUL, an over-long text and one duplicate.
    const QString texts[] = {
        QStringLiteral("a & b < c > d \"e\" 'f' ; g"),
        QStringLiteral("_x0041_ is no escape here, nor _x00e9_"),
        QStringLiteral("tab\there"),
        QStringLiteral("line 1\r\nline 2\nline 3"),
        QStringLiteral("  spaces around  "),
        QStringLiteral("ação — 日本 \U0001F600"),
        QStringLiteral("controls \x01 and \x1f kept"),
        QStringLiteral("a zero ") + QChar(0) + QStringLiteral(" inside"),
        QString(40000, QLatin1Char('x')),
        QStringLiteral("repeated"),
        QStringLiteral("repeated"),
    };
    // Matches texts except the 40000-character entry, which is expected cut to kMaxCellChars.
    const QString expected[] = {
        texts[0], texts[1], texts[2],
        texts[3], texts[4], texts[5],
        texts[6], texts[7], QString(XlsxWorkbook::kMaxCellChars, QLatin1Char('x')),
        texts[9], texts[10]};
    // Our writer with shared and inline texts, and the library's in its two
    // modes, held to the same reader.
    const QString writers[] = {"shared", "inline", "library", "library-constant"};
    for (const QString& name : writers) {
        const QString file = path(name + ".xlsx");
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            const QString sheetName = QStringLiteral("Log & <more>");
            std::unique_ptr<WorkbookWriter> opened;
            // The "library" names use LibxlsxWorkbook in its Default or Constant memory mode; the
            // rest use XlsxWorkbook with shared or inline texts.
            if (name.startsWith("library"))
                opened = std::make_unique<LibxlsxWorkbook>(out, file, sheetName,
                                                           name == "library"
                                                               ? LibxlsxWorkbook::Memory::Default
                                                               : LibxlsxWorkbook::Memory::Constant);
            else
                opened = std::make_unique<XlsxWorkbook>(
                    out, file, sheetName,
                    name == "shared" ? XlsxWorkbook::Texts::Shared : XlsxWorkbook::Texts::Inline);
            WorkbookWriter& book = *opened;
            XlsxStyle dateStyle;
            dateStyle.numberFormat = QStringLiteral("dd/mm/yyyy");
            const int date = book.addStyle(dateStyle);
            XlsxStyle boxed;
            boxed.font = XlsxFont{QStringLiteral("Arial"), 8, true};
            boxed.top = boxed.bottom = XlsxEdge{XlsxLine::Medium, qRgb(0x12, 0x34, 0x56)};
            boxed.solidFill = qRgb(0xee, 0xee, 0xee);
            boxed.wrap = true;
            const int box = book.addStyle(boxed);
            // Only XlsxWorkbook is held to handing back the same index for an equal style.
            if (!name.startsWith("library"))
                EXPECT_EQ(book.addStyle(boxed), box) << "an equal look is one style";
            book.setColumnWidthPixels(0, 120);
            int row = 0;
            for (const QString& text : texts) {
                book.startRow(row++, 20);
                // row has already been incremented here, so the first text gets box and the styles
                // then alternate with 0.
                book.text(0, text, row % 2 ? box : 0);
            }
            book.startRow(row + 5);
            book.number(0, -1234.5, 0);
            // As a date serial, 42370 shows as 01/01/2016 through dd/mm/yyyy.
            book.number(1, 42370, date); // 1 January 2016
            book.blank(3, box);
            book.mergeCells(row + 5, 1, row + 5, 2);
            book.pageBreakBefore(4);
            book.finish();
        }
        EXPECT_EQ(runTool("unzip", {"-t", file}).exitCode, 0) << name.toStdString();
        // 59 and 34 are the character codes of ';' and '"', the separator and quote that parseCsv
        // splits on.
        const QString csv =
            libreOfficeConvert(file, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"),
                               path("out-" + name), ".csv");
        ASSERT_FALSE(csv.isEmpty()) << name.toStdString();
        const std::vector<QStringList> records = parseCsv(readUtf8(csv));
        ASSERT_EQ(records.size(), std::size(texts) + 6) << name.toStdString();
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            QString got = records[i].value(0);
            QString want = expected[i];
            // Both sides are normalized because a quoted field keeps any '\r' it holds.
            want.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            EXPECT_EQ(got, want) << name.toStdString() << " row " << i + 1;
        }
        // The last record's first two cells are the number and the formatted date.
        EXPECT_EQ(records.back().mid(0, 2), QStringList({"-1234.5", "01/01/2016"}))
            << name.toStdString();
    }
    // Short texts are shared, each once; the long one stays in its cell.
    const QByteArray sheet = unzipMember(path("shared.xlsx"), "xl/worksheets/sheet1.xml");
    // Of the 11 texts, the ten within the limit are shared and the long one is inline. That gives
    // 10 references to 9 unique strings, since "repeated" occurs twice.
    EXPECT_EQ(sheet.count("t=\"inlineStr\""), 1);
    EXPECT_EQ(sheet.count("t=\"s\""), 10);
    EXPECT_TRUE(unzipMember(path("shared.xlsx"), "xl/sharedStrings.xml")
                    .contains("count=\"10\" uniqueCount=\"9\""));
    // With inline texts, all 11 cells carry their own text.
    EXPECT_EQ(unzipMember(path("inline.xlsx"), "xl/worksheets/sheet1.xml").count("t=\"inlineStr\""),
              11);
}

} // namespace
