// "&Exportar XML"'s file: Log.xml beside the executable, named to the user,
// written whole or not at all.
#include "ui/LogXmlExport.h"

#include "core/Error.h"
#include "core/InstallationDir.h"
#include "resultset/DataPacketXml.h"
#include "resultset/ResultSet.h"
#include "support/LogPacket.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

using rs::ResultSet;
using ui::exportLogXml;
using ui::logXmlGeneratedMessage;

// Each test points the installation folder at its own temporary installation, so the export writes
// there and nowhere else. The folder is reset to an empty path afterwards.
class LogXmlExport : public ::testing::Test {
protected:
    TestInstallation installation;
    void SetUp() override { setInstallationDir(installation.dir()); }
    void TearDown() override { setInstallationDir(QString()); }
};

TEST_F(LogXmlExport, WritesLogXmlNextToTheExecutableAndNamesIt) {
    Packet p({exampleRow()});
    // The result is the path that was written, or nothing when no file was made.
    const std::optional<QString> written = exportLogXml(p.cds);
    ASSERT_TRUE(written.has_value());
    // The path is compared in native separators, the same form the message shows.
    EXPECT_EQ(*written, QDir::toNativeSeparators(installation.path("Log.xml")));
    EXPECT_EQ(logXmlGeneratedMessage(*written), "Arquivo Gerado em : " + *written);
    const QByteArray first = readFile(installation.path("Log.xml"));
    EXPECT_EQ(first, rs::dataPacketXml(p.cds));
    ASSERT_TRUE(exportLogXml(p.cds).has_value());
    // A second export writes the same path again, with the same bytes.
    EXPECT_EQ(readFile(installation.path("Log.xml")), first); // two exports, one file
    // Only Log.xml is left in the folder, so no other file remains beside it.
    EXPECT_EQ(QDir(installation.dir()).entryList(QDir::Files), QStringList{"Log.xml"});
}

// A result set that was never opened and one that is open with no rows both give no path and
// create no file.
TEST_F(LogXmlExport, DoesNothingForAClosedOrEmptySet) {
    ResultSet closed(QStringLiteral("cdsPesq"));
    EXPECT_FALSE(exportLogXml(closed).has_value());
    Packet empty({});
    EXPECT_FALSE(exportLogXml(empty.cds).has_value());
    EXPECT_FALSE(QFile::exists(installation.path("Log.xml")));
}

TEST_F(LogXmlExport, AFailedExportLeavesThePreviousFileWhole) {
    writeFile(installation.path("Log.xml"), "previous export");
    rs::MemoryProvider provider = logProvider({exampleRow()});
    ResultSet pending(QStringLiteral("cdsPesq"));
    pending.setProvider(&provider);
    // This set is opened straight from a provider rather than from a packet, and exporting it
    // throws.
    pending.open();
    EXPECT_THROW(exportLogXml(pending), Error);
    // The throw leaves the earlier file exactly as it was.
    EXPECT_EQ(readFile(installation.path("Log.xml")), "previous export");

    // A file the program may not write (root ignores permissions, so a
    // folder standing where the file goes stands in for it).
    Packet p({exampleRow()});
    // The trailing slash lets the file name be appended directly. mkpath makes a folder called
    // Log.xml, so opening that name as a file fails.
    const QString missing = installation.path("other/");
    ASSERT_TRUE(QDir().mkpath(missing + "Log.xml"));
    setInstallationDir(missing);
    try {
        exportLogXml(p.cds);
        ADD_FAILURE() << "export over a folder succeeded";
    } catch (const FileWriteError& e) {
        const QString name = QDir::toNativeSeparators(missing + "Log.xml");
        // The message starts with the native file name in quotes.
        EXPECT_TRUE(e.message().startsWith("Cannot create file \"" + name + "\". "))
            << e.message().toStdString();
        // Something must follow that prefix, so the message carries more than the bare name.
        EXPECT_GT(e.message().size(), QString("Cannot create file \"" + name + "\". ").size());
    }
    // The file in the first folder is checked again. The failed write went to the other folder, so
    // this file should be unchanged.
    EXPECT_EQ(readFile(installation.path("Log.xml")), "previous export");
}

} // namespace
} // namespace qir::test
