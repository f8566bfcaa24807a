// qirlog-cli search and report run as a separate process against private log
// databases on the test server; what they write is compared with what the
// same core paths give inside this process.
#include "core/Clock.h"
#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "report/export/ExportFilterRegistry.h"
#include "resultset/DataPacketXml.h"
#include "search/SearchStatement.h"
#include "support/CliProcess.h"
#include "support/TestLogDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qir::test::CliRun;
using qir::test::readFile;
using qir::test::runCli;
using qir::test::TestLogDatabase;

// Entries a script would search: Windows-1252 texts, characters the packet
// escapes, a null table, a two-line log text. All stamped today.
class CliServerTest : public ::testing::Test {
protected:
    // Each run starts from a fresh fixture, so every test sees exactly these 16 entries and an
    // empty output directory.
    void SetUp() override {
        const std::vector<std::array<const char*, 4>> entries = {
            {"ANA", "INCLUIU", "CLIENTES", "nota fiscal 1"},
            {"JOS\xc9", "ALTEROU", nullptr, "linha 1\r\nlinha 2"},
            {"D'AVILA & FILHOS", "EXCLUIU", "D'AGUA", "<apagado> \"x\""},
            {"BEATRIZ", "ENTROU", "SISTEMA", "nota\tfiscal 2"},
        };
        for (int i = 0; i < 16; ++i) {
            // The four templates are used in turn, i = 0, 4, 8 and 12 taking the first, so each
            // template is inserted four times; a search on "nota" thus matches the first and
            // fourth templates, 4 + 4 = 8 entries.
            const auto& e = entries[static_cast<std::size_t>(i) % entries.size()];
            const auto text = [](const char* s) {
                // A null template field becomes an empty optional rather than an empty text, which
                // is how the third template gets its null table.
                return s ? std::optional<QByteArray>(QByteArray(s)) : std::nullopt;
            };
            db.insertEntry(text(e[0]), text(e[1]), text(e[2]), text(e[3]), QByteArray("TESTE"));
        }
        // The directory, and whatever the CLI wrote into it, is deleted when the fixture is
        // destroyed.
        out.setAutoRemove(true);
    }

    // The CLI runs receive this directory as their first argument, and the in-process search is
    // pointed at the same one.
    QString dir() const { return db.installationDir(); }
    QString path(const QString& name) const { return out.filePath(name); }

    // The packet of the same search made here, through the data module.
    QByteArray packetInProcess(const qir::search::FilterTexts& filters) {
        // Points the in-process search at the same installation the CLI runs get, and is cleared
        // again once the packet is built.
        qir::setInstallationDir(dir());
        qir::TdmLog dm;
        // Callers pass only filters the search accepts, so the outcome is taken as a Search
        // without checking.
        const auto outcome = qir::search::buildSearch(filters, qir::clock().today());
        dm.sqlPesq.setCommandText(std::get<qir::search::Search>(outcome).statement);
        dm.cdsPesq.open();
        // Reads each record's LOG value, records numbered from 1 through recordCount, before the
        // packet is built; the values themselves are discarded.
        const int log = dm.cdsPesq.fieldByName(QStringLiteral("LOG"));
        for (int r = 1; r <= dm.cdsPesq.recordCount(); ++r)
            dm.cdsPesq.value(r, log);
        const QByteArray bytes = qir::rs::dataPacketXml(dm.cdsPesq);
        qir::setInstallationDir(QString());
        return bytes;
    }

    // The date as typed digits with no separators; the CLI fills the mask from them, which is why
    // the in-process filters use the dd/MM/yyyy form of the same day.
    static QString todayTyped() {
        return QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    }

    TestLogDatabase db;
    QTemporaryDir out;
};

// Today's date and "nota" in the content give the 8 entries from the first and fourth templates,
// and the CLI's packet must match the in-process one byte for byte.
TEST_F(CliServerTest, SearchCountsAndWritesTheViewersPacket) {
    const CliRun r = runCli(
        dir(), {"search", "--data1", todayTyped(), "--conteudo", "nota", "--xml", path("Log.xml")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "-> 8 registro(s) encontrado(s)\n");
    EXPECT_EQ(r.err, "");
    qir::search::FilterTexts f;
    f.startDate = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    f.content = QStringLiteral("nota");
    const QByteArray expected = packetInProcess(f);
    EXPECT_EQ(readFile(path("Log.xml")), expected);
    // Guards against both packets being equally wrong, for example both empty.
    EXPECT_EQ(expected.count("<ROW "), 8);
}

// The same date filter with and without a sort on USUARIO must give identical packets, so the sort
// does not reach the packet's row order.
TEST_F(CliServerTest, SortedSearchWritesThePacketInIdOrder) {
    const CliRun plain = runCli(dir(), {"search", "--data1", todayTyped(), "--xml", path("a.xml")});
    const CliRun sorted = runCli(
        dir(), {"search", "--data1", todayTyped(), "--sort", "USUARIO", "--xml", path("b.xml")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err.toStdString();
    // With only today's date as a filter, all 16 entries match.
    EXPECT_EQ(sorted.out, "-> 16 registro(s) encontrado(s)\n");
    EXPECT_EQ(readFile(path("a.xml")), readFile(path("b.xml")));
    // Accented bytes travel unchanged, markup characters escaped.
    EXPECT_TRUE(readFile(path("a.xml")).contains("USUARIO=\"JOS\xc9\""));
    // The apostrophe is written as &apos; and the ampersand as &amp;.
    EXPECT_TRUE(readFile(path("a.xml")).contains("USUARIO=\"D&apos;AVILA &amp; FILHOS\""));
}

// No date filter at all; a user no entry has still produces a packet, with no rows, equal to the
// in-process one.
TEST_F(CliServerTest, SearchFindingNothingWritesAPacketWithoutRows) {
    const CliRun r = runCli(dir(), {"search", "--usuario", "NINGUEM", "--xml", path("none.xml")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "-> 0 registro(s) encontrado(s)\n");
    qir::search::FilterTexts f;
    f.user = QStringLiteral("NINGUEM");
    EXPECT_EQ(readFile(path("none.xml")), packetInProcess(f));
}

// A file that is not a JSON object yields an empty object, so later lookups find nothing instead
// of failing here.
QJsonObject layoutOf(const QString& file) {
    return QJsonDocument::fromJson(readFile(file)).object();
}

// Collects the text of every object with this name, in page, band and object order; a missing key
// reads as an empty array and is skipped.
QStringList objectTexts(const QJsonObject& layout, const QString& objectName) {
    QStringList texts;
    for (const auto& page : layout["pages"].toArray())
        for (const auto& band : page.toObject()["bands"].toArray())
            for (const auto& o : band.toObject()["objects"].toArray())
                if (o.toObject()["name"].toString() == objectName)
                    texts << o.toObject()["text"].toString();
    return texts;
}

// Hours typed as digits, a user with a leading blank and the action INCLUIU: only the first
// template has that action, so 4 entries on a single page.
TEST_F(CliServerTest, ReportLayoutFollowsTheSortAndShowsTheFilters) {
    const CliRun r = runCli(dir(), {"report", "--hora1", "0000", "--usuario", " ana", "--acao",
                                    "INCLUIU", "--layout", path("l.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "-> 4 registro(s) encontrado(s)\n1 page(s)\n");
    const QJsonObject layout = layoutOf(path("l.json"));
    EXPECT_EQ(layout["totalPages"].toInt(), 1);
    // The header holds the fields' texts as the window would: masks with
    // blanks, the user untrimmed.
    EXPECT_EQ(objectTexts(layout, "MData"),
              QStringList{QString::fromUtf8("Data:   /  /     à   /  /    ")});
    EXPECT_EQ(objectTexts(layout, "MHora"), QStringList{QString::fromUtf8("Hora: 00:00 à   :  ")});
    EXPECT_EQ(objectTexts(layout, "MUsuario"), QStringList{QString::fromUtf8("Usuário:  ana")});
    EXPECT_EQ(objectTexts(layout, "MAcao"), QStringList{QString::fromUtf8("Ação: INCLUIU")});
    EXPECT_EQ(objectTexts(layout, "SysMemo1"), QStringList{QString::fromUtf8("Página: 1 de 1")});

    // The same 16 entries, now sorted by user, to check paging and row order.
    const CliRun sorted = runCli(dir(), {"report", "--data1", todayTyped(), "--sort", "USUARIO",
                                         "--layout", path("s.json")});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err.toStdString();
    const QJsonObject s = layoutOf(path("s.json"));
    // 16 one-line entries: 15 on the first page, the 16th on the second.
    EXPECT_EQ(s["totalPages"].toInt(), 2);
    EXPECT_EQ(objectTexts(s, "SysMemo1"), (QStringList{QString::fromUtf8("Página: 1 de 2"),
                                                       QString::fromUtf8("Página: 2 de 2")}));
    // With the sort, the four copies of each user come together: ANA at 0–3, BEATRIZ at 4–7,
    // D'AVILA & FILHOS at 8–11 and JOSÉ at 12–15.
    const QStringList users = objectTexts(s, "Memo5");
    ASSERT_EQ(users.size(), 16);
    EXPECT_EQ(users.first(), "ANA");
    EXPECT_EQ(users.at(4), "BEATRIZ");
    EXPECT_EQ(users.at(8), "D'AVILA & FILHOS");
    // The user was stored as the Windows-1252 byte for É and reaches the JSON layout as the
    // decoded character.
    EXPECT_EQ(users.last(), QString::fromUtf8("JOSÉ"));
}

// Every registered export format is run through the CLI on today's 16 entries, each writing to a
// file named after its default extension.
TEST_F(CliServerTest, ReportExportsThroughEachFilter) {
    qir::exports::ExportFilterRegistry registry;
    qir::exports::registerStandardFilters(registry);
    // The loop below tests whatever the registry holds, so this count catches a filter being added
    // or lost.
    ASSERT_EQ(registry.filters().size(), 11u);
    for (const auto& filter : registry.filters()) {
        const QString format = filter->shortName();
        const QString file = path(QStringLiteral("log") + filter->defaultExtension());
        const CliRun r =
            runCli(dir(), {"report", "--data1", todayTyped(), "--export", format, file});
        EXPECT_EQ(r.exitCode, 0) << format.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.err, "") << format.toStdString();
        // Two pages: picture formats write one file per page.
        for (const QString& written : filter->outputFileNames(file, {0, 1}))
            EXPECT_GT(QFileInfo(written).size(), 0) << written.toStdString();
    }
}

// The layout file exists beforehand, and the export target lies in a directory that does not
// exist, so the export fails after both outputs were requested.
TEST_F(CliServerTest, FailedExportLeavesEveryOutputAsItWas) {
    qir::test::writeFile(path("l.json"), "earlier");
    const CliRun r = runCli(dir(), {"report", "--data1", todayTyped(), "--layout", path("l.json"),
                                    "--export", "pdf", path("missing/r.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("Cannot create file \"%1\". No such file or directory\n")
                         .arg(path("missing/r.pdf")));
    EXPECT_EQ(readFile(path("l.json")), "earlier");
    // Counting hidden files too checks that no temporary file was left behind beside the untouched
    // layout.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"l.json"});
}

// Each refused filter set must fail in the same way, with exit code 2, the message on stderr and
// nothing on stdout, in all three commands.
TEST_F(CliServerTest, RefusedFiltersExitWithTheSearchsMessage) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "Informe algum parâmetro para a pesquisa!"},
        {{"--data1", "12/"}, "Data inicial inválida!"},
        {{"--data1", "01012016", "--data2", "31022016"}, "Data final inválida!"},
        {{"--hora1", "25"}, "Hora inicial inválida!"},
        {{"--hora2", "12"}, "Hora final inválida!"},
    };
    // Only search receives an output file; it must still hold "earlier" after every refused run.
    qir::test::writeFile(path("keep.xml"), "earlier");
    for (const auto& c : cases) {
        for (const char* command : {"sql", "search", "report"}) {
            QStringList args = QStringList{command} + c.args;
            if (QLatin1String(command) == QLatin1String("search"))
                args << "--xml" << path("keep.xml");
            const CliRun r = runCli(dir(), args);
            EXPECT_EQ(r.exitCode, 2) << command << " " << c.message;
            EXPECT_EQ(r.err, QString::fromUtf8(c.message) + "\n") << command;
            EXPECT_EQ(r.out, "") << command;
        }
    }
    EXPECT_EQ(readFile(path("keep.xml")), "earlier");
}

// The configuration is rewritten with port 3999, where the expected message shows the connection
// being refused; the server's two-line message appears joined into one line.
TEST_F(CliServerTest, ConnectionFailuresAreOneLineNamingTheDatabase) {
    qir::test::writeFile(path("keep.xml"), "earlier");
    db.writeQirIniWithPort(QStringLiteral("3999"));
    CliRun r = runCli(dir(), {"search", "--acao", "SQL", "--xml", path("keep.xml")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              QStringLiteral("Cannot connect to the log database localhost/3999:%1: Unable to "
                             "complete network request to host \"localhost\". Failed to "
                             "establish a connection.\n")
                  .arg(db.filePath()));
    EXPECT_EQ(readFile(path("keep.xml")), "earlier");

    // The configuration is restored and the database is dropped, so the connection now fails on
    // opening the database file instead of on the network.
    db.writeQirIni();
    db.drop();
    r = runCli(dir(), {"report", "--acao", "SQL", "--layout", path("l.json")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Cannot connect to the log database ") +
                                 db.databaseString() +
                                 QStringLiteral(": I/O error during \"open\"")))
        << r.err.toStdString();
    // The multi-line error from the server comes out as a single line.
    EXPECT_EQ(r.err.count('\n'), 1);
    // A report whose connection fails creates no layout file.
    EXPECT_FALSE(QFile::exists(path("l.json")));
}

} // namespace
