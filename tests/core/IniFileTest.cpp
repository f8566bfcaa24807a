/*
 * Specifies how IniFile reads and writes settings files byte for byte. Read cases come from a
 * table of file contents, each with the value or the default a lookup must give. Further tests
 * cover missing, unreadable, non-regular and oversized files, and how values are decoded to text.
 * Write cases show the whole file after writeValue or writeValues and check that reading back
 * gives the trimmed value; a failed write must leave the old file untouched. The last test checks
 * the Windows-1252 conversion over all 256 byte values.
 */
#include "core/IniFile.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "support/TestInstallation.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using qir::IniFile;
using qir::test::readFile;
using qir::test::runAsUnprivilegedUser;
using qir::test::TestInstallation;
using qir::test::writeFile;

struct ReadCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    QByteArray expected; // "<default>" when the default must come back
};

// No case stores this value, so getting it back proves the default was returned, not an empty or
// found value.
const QByteArray kDefault = "<default>";

// Key and value lose their outer blanks but keep inner ones: "  A  =  x y \t" reads as "x y".
// Quotes are removed only when the same quote opens and closes the value, so "\" x \"" gives " x "
// while "\"x'" and a lone quote stay as written. The zero_byte_ends_value and binary_garbage rows
// give explicit lengths, so their zero bytes stay in the content instead of ending the literal.
const ReadCase kReadCases[] = {
    {"plain", "[QIR]\r\nServidor=srv01\r\n", "QIR", "Servidor", "srv01"},
    {"names_ignore_case", "[qir]\r\nSERVIDOR=srv01\r\n", "Qir", "servidor", "srv01"},
    {"lf_line_ends", "[QIR]\nA=1\nB=2\n", "QIR", "B", "2"},
    {"no_final_line_break", "[QIR]\nA=last", "QIR", "A", "last"},
    {"blanks_dropped", "[QIR]\r\n  A  =  x y \t\r\n", "QIR", "A", "x y"},
    {"double_quotes_removed", "[QIR]\r\nA=\" x \"\r\n", "QIR", "A", " x "},
    {"single_quotes_removed", "[QIR]\r\nA='x'\r\n", "QIR", "A", "x"},
    {"unmatched_quotes_kept", "[QIR]\r\nA=\"x'\r\n", "QIR", "A", "\"x'"},
    {"lone_quote_kept", "[QIR]\r\nA=\"\r\n", "QIR", "A", "\""},
    {"empty_value_is_not_default", "[QIR]\r\nA=\r\n", "QIR", "A", ""},
    {"missing_key", "[QIR]\r\nA=1\r\n", "QIR", "B", kDefault},
    {"missing_section", "[OTHER]\r\nA=1\r\n", "QIR", "A", kDefault},
    {"key_in_other_section", "[OTHER]\r\nA=1\r\n[QIR]\r\nB=2\r\n", "QIR", "A", kDefault},
    {"duplicate_key_first_wins", "[QIR]\r\nA=1\r\nA=2\r\n", "QIR", "A", "1"},
    {"line_without_equals_ignored", "[QIR]\r\nnothing here\r\nA=1\r\n", "QIR", "A", "1"},
    {"comment_is_no_key", "[QIR]\r\n;A=1\r\nA=2\r\n", "QIR", "A", "2"},
    {"equals_in_value", "[QIR]\r\nA=b=c\r\n", "QIR", "A", "b=c"},
    {"utf8_bom_before_section", "\xEF\xBB\xBF[QIR]\r\nA=1\r\n", "QIR", "A", "1"},
    {"bytes_kept", "[QIR]\r\nA=Jos\xE9 \x80\r\n", "QIR", "A", "Jos\xE9 \x80"},
    {"zero_byte_ends_value", QByteArray("[QIR]\r\nA=ab\0cd\r\n", 16), "QIR", "A", "ab"},
    {"section_with_blanks", "  [ QIR ]  \r\nA=1\r\n", "QIR", "A", "1"},
    {"binary_garbage", QByteArray("\x00\xFF\x01[\x02=\x03\n\n\n", 11), "QIR", "A", kDefault},
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, Reads) {
    const ReadCase& c = GetParam();
    TestInstallation inst;
    writeFile(inst.path("t.ini"), c.content);
    // Section and key names match regardless of case, per names_ignore_case; kDefault comes back
    // whenever no line in the right section matches.
    EXPECT_EQ(IniFile(inst.path("t.ini")).readValue(c.section, c.key, kDefault), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniRead, MissingFileGivesDefault) {
    TestInstallation inst;
    EXPECT_EQ(IniFile(inst.path("none.ini")).readValue("QIR", "A", "d"), "d");
}

TEST(IniRead, LongValueIsCutAt2047Bytes) {
    TestInstallation inst;
    const QByteArray big(100 * 1024, 'x');
    writeFile(inst.path("t.ini"), "[QIR]\r\nA=" + big + "\r\nB=after\r\n");
    const IniFile ini(inst.path("t.ini"));
    // Only the first 2047 bytes of the 100 KiB value are kept, yet the reader still skips the rest
    // of that line, so B on the next line is found.
    EXPECT_EQ(ini.readValue("QIR", "A", {}), QByteArray(2047, 'x'));
    EXPECT_EQ(ini.readValue("QIR", "B", {}), "after");
}

TEST(IniRead, UnreadableFileGivesDefault) {
    TestInstallation inst;
    // A folder in the file's place cannot be read as a file.
    ASSERT_TRUE(QDir().mkdir(inst.path("t.ini")));
    // A path that exists but is a folder reads like a missing file: the default, not an error.
    EXPECT_EQ(IniFile(inst.path("t.ini")).readValue("QIR", "A", "d"), "d");
}

TEST(IniRead, DecodesWindows1252) {
    TestInstallation inst;
    writeFile(inst.path("t.ini"), "[QIR]\r\nA=a\xE7\xE3o \x80\r\n");
    // readString returns decoded text rather than raw bytes; here single-byte Windows-1252, where
    // 0x80 must come out as the euro sign.
    EXPECT_EQ(IniFile(inst.path("t.ini")).readString("QIR", "A", {}), QString::fromUtf8("ação €"));
}

TEST(IniRead, DecodesUtf8WrittenElsewhere) {
    // The same folder name saved by an editor in UTF-8 and by the suite in
    // Windows-1252; a blank default keeps its own text.
    TestInstallation inst;
    writeFile(inst.path("t.ini"), "[QIR]\r\nUtf8=/srv/Instala\xC3\xA7\xC3\xA3o/\r\n"
                                  "Ansi=/srv/Instala\xE7\xE3o/\r\nAscii=/srv/qir/\r\n");
    const IniFile ini(inst.path("t.ini"));
    EXPECT_EQ(ini.readString("QIR", "Utf8", {}), QString::fromUtf8("/srv/Instalação/"));
    // Both spellings give the same folder name: the decoding is chosen value by value, so a file
    // mixing UTF-8 and Windows-1252 lines reads correctly.
    EXPECT_EQ(ini.readString("QIR", "Ansi", {}), QString::fromUtf8("/srv/Instalação/"));
    EXPECT_EQ(ini.readString("QIR", "Ascii", {}), QStringLiteral("/srv/qir/"));
    // readString returns a missing key's QString default unchanged, accented letters included.
    EXPECT_EQ(ini.readString("QIR", "None", QStringLiteral("padrão")), QStringLiteral("padrão"));
}

TEST(IniRead, OnlyARegularFileIsRead) {
    // A device that never ends would fill the memory, a FIFO nobody writes
    // to would wait for ever: both read as a missing file, at once.
    TestInstallation inst;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), inst.path("zero.ini")));
    EXPECT_EQ(IniFile(inst.path("zero.ini")).readValue("QIR", "A", "d"), "d");
    // QProcess::execute returns mkfifo's exit code, and 0 means the FIFO now exists for the read
    // that follows.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {inst.path("fifo.ini")}), 0);
    EXPECT_EQ(IniFile(inst.path("fifo.ini")).readValue("QIR", "A", "d"), "d");
}

TEST(IniRead, NoMoreThanTheSettingsCanFillIsRead) {
    TestInstallation inst;
    // Padding of exactly kMaxFileSize bytes pushes B beyond the read limit while A, at the start,
    // stays inside it, so A is found and B gives the default.
    const QByteArray padding(IniFile::kMaxFileSize, ';');
    writeFile(inst.path("t.ini"), "[QIR]\r\nA=1\r\n" + padding + "\r\nB=2\r\n");
    const IniFile ini(inst.path("t.ini"));
    EXPECT_EQ(ini.readValue("QIR", "A", "d"), "1");
    EXPECT_EQ(ini.readValue("QIR", "B", "d"), "d");
}

struct WriteCase {
    const char* name;
    QByteArray before; // empty: no file
    const char* section;
    const char* key;
    QByteArray value;
    QByteArray after;
};

// Matching a section ignores case, and a replaced line takes the key's spelling as written now
// (SERVIDOR becomes Servidor). Comments, blank lines and other sections stay byte for byte. A new
// key goes after the section's last key, before any blank line. Line ends follow the file:
// adds_section_at_end keeps LF, while a new file gets CRLF.
const WriteCase kWriteCases[] = {
    {"creates_file", "", "SYSTEM", "Servidor", "srv", "[SYSTEM]\r\nServidor=srv\r\n"},
    {"replaces_key_keeps_rest",
     "; comment\r\n[A]\r\nx=1\r\n\r\n[system]\r\nSERVIDOR=old\r\nOther=2\r\n", "SYSTEM", "Servidor",
     "new", "; comment\r\n[A]\r\nx=1\r\n\r\n[system]\r\nServidor=new\r\nOther=2\r\n"},
    {"adds_key_after_last_key_of_section", "[SYSTEM]\r\nServidor=s\r\n\r\n[B]\r\ny=2\r\n", "SYSTEM",
     "Caminho", "C:\\x\\", "[SYSTEM]\r\nServidor=s\r\nCaminho=C:\\x\\\r\n\r\n[B]\r\ny=2\r\n"},
    {"adds_section_at_end", "[B]\ny=2\n", "SYSTEM", "Caminho", "c",
     "[B]\ny=2\n[SYSTEM]\nCaminho=c\n"},
    {"keeps_untrimmed_value", "", "SYSTEM", "Caminho", "  dados\\ ",
     "[SYSTEM]\r\nCaminho=  dados\\ \r\n"},
    {"keeps_bytes", "[S]\r\nk=\xE9\r\n", "S", "k", "\xE7\x80", "[S]\r\nk=\xE7\x80\r\n"},
    {"keeps_bom", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "2", "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, Writes) {
    const WriteCase& c = GetParam();
    TestInstallation inst;
    // An empty before means no file is written, so the write itself must create the file.
    if (!c.before.isEmpty())
        writeFile(inst.path("t.ini"), c.before);
    IniFile ini(inst.path("t.ini"));
    ini.writeValue(c.section, c.key, c.value);
    EXPECT_EQ(readFile(inst.path("t.ini")), c.after);
    EXPECT_EQ(ini.readValue(c.section, c.key, "<default>"), c.value.trimmed());
}

INSTANTIATE_TEST_SUITE_P(Rules, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The configuration dialog's save: both keys in one write, the second one
// added after the first, other keys and sections kept.
TEST(IniWrite, SeveralKeysOfASectionInOneWrite) {
    TestInstallation inst;
    writeFile(inst.path("t.ini"), "[B]\r\ny=2\r\n[system]\r\nCAMINHO=old\r\nOther=1\r\n");
    IniFile(inst.path("t.ini"))
        .writeValues("SYSTEM", {{"Servidor", "srv"}, {"Caminho", "c:\\d\\"}});
    // Caminho replaces CAMINHO in place, and Servidor, which was absent, goes after the section's
    // last key, Other.
    EXPECT_EQ(readFile(inst.path("t.ini")),
              "[B]\r\ny=2\r\n[system]\r\nCaminho=c:\\d\\\r\nOther=1\r\nServidor=srv\r\n");
    IniFile(inst.path("new.ini")).writeValues("SYSTEM", {{"Servidor", "a"}, {"Caminho", "b"}});
    // In a file that does not exist yet, the keys appear in the order given.
    EXPECT_EQ(readFile(inst.path("new.ini")), "[SYSTEM]\r\nServidor=a\r\nCaminho=b\r\n");
}

TEST(IniWrite, UnwritableFolderKeepsTheOldFileAndLeavesNoTemporary) {
    if (runAsUnprivilegedUser()) // root writes into read-only folders
        return;
    TestInstallation inst;
    writeFile(inst.path("t.ini"), "[S]\r\nk=old\r\n");
    // Owner read and search only: t.ini can still be read, but nothing can be created in the
    // folder.
    QFile::setPermissions(inst.dir(), QFile::ReadOwner | QFile::ExeOwner);
    IniFile ini(inst.path("t.ini"));
    EXPECT_THROW(ini.writeValue("S", "k", "new"), qir::FileWriteError);
    // Rights are restored before the checks so the folder can be listed and the file read.
    QFile::setPermissions(inst.dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(inst.path("t.ini")), "[S]\r\nk=old\r\n");
    // Only t.ini remains, so the failed write left no temporary file behind.
    EXPECT_EQ(QDir(inst.dir()).entryList(QDir::Files), QStringList{"t.ini"});
}

TEST(IniWrite, MissingFolderIsReportedWithTheFileName) {
    TestInstallation inst;
    IniFile ini(inst.path("no/such/system.ini"));
    try {
        ini.writeValue("S", "k", "v");
        FAIL() << "no error";
    } catch (const qir::FileWriteError& e) {
        // The message starts with the full path in quotes followed by ". ", so whatever cause
        // follows comes after the file name.
        EXPECT_TRUE(e.message().startsWith("Cannot create file \"" +
                                           inst.path("no/such/system.ini") + "\". "))
            << e.message().toStdString();
    }
}

TEST(Windows1252, RoundTripsEveryByte) {
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString text = qir::cp1252::toUnicode(all);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC)); // the euro sign, not a C1 control
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(qir::cp1252::fromUnicode(text), all);
    // A character that Windows-1252 cannot hold becomes a single question mark.
    EXPECT_EQ(qir::cp1252::fromUnicode(QString::fromUtf8("日")), "?");
}

} // namespace
