// Output targets that are no regular files: a device or a FIFO named as the
// file to write holds nothing to keep, so it is written in place and never
// replaced by a regular file. The devices are made in a private folder
// (mknod, root only; not run otherwise), never the machine's own /dev.
#include "LogReportSample.h"
#include "core/AtomicFile.h"
#include "core/Error.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/preview/PreparedReportFile.h"
#include "report/template/TemplateXml.h"
#include "resultset/DataPacketXml.h"
#include "resultset/ResultSet.h"
#include "support/LogRows.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qir::test {
namespace {

// One of the program's writers and the first bytes of what it writes.
struct Writer {
    // Used as the test name by the instantiation below and by PrintTo; the FIFO test also compares
    // it with "Pdf".
    std::string name;
    // The prefix the output must start with; Csv has an empty one, which any output starts with.
    QByteArray start;
    // Reports a failed write only by throwing, which is what the tests catch.
    std::function<void(const QString& target)> write;
};

// Lets googletest print a parameter as its name rather than as the bytes of the struct.
void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

// The registry is built once, on the first call, and kept for the rest of the run.
exports::ExportFilter& filter(const char* shortName) {
    static exports::ExportFilterRegistry registry = [] {
        exports::ExportFilterRegistry r;
        exports::registerStandardFilters(r);
        return r;
    }();
    return *registry.find(QString::fromLatin1(shortName));
}

// One page, so that a picture export writes the named file itself.
const exports::MemoryExportDocument& onePage() {
    // Built once and shared by every export writer and every test, so each write sees the same
    // document.
    static const exports::MemoryExportDocument doc =
        exports::testing::logReportDocument(exports::testing::sampleEntries(3));
    return doc;
}

std::vector<Writer> writers() {
    // The export's own result is dropped: a writer's failure reaches the tests only as a thrown
    // error.
    const auto exportWith = [](const char* format) {
        return [format](const QString& target) {
            (void)filter(format).exportDocument(onePage(), target);
        };
    };
    return {
        {"AtomicFile", "whole contents",
         [](const QString& target) {
             // Bytes go out only at commit, so the tests see whether commit writes the target in
             // place.
             AtomicFile file(target);
             file.write("whole contents");
             file.commit();
         }},
        {"DataPacket", "<?xml",
         [](const QString& target) {
             // A one-row result set, opened and saved as a data packet.
             rs::MemoryProvider provider(logProvider(
                 {LogRow(1, QDate(2016, 12, 9), QTime(10, 0), "ANA", "ENTROU", "T", "M", "text")}));
             rs::ResultSet set(QStringLiteral("cdsPesq"));
             set.setProvider(&provider);
             set.open();
             (void)set.value(1, kLog);
             rs::saveDataPacketXml(set, target);
         }},
        {"PreparedReport", "<?xml",
         [](const QString& target) {
             report::TbndPreviewPages pages;
             // One empty prepared page is enough to make the writer produce a file.
             pages.addPage(report::PreparedPage{});
             preview::savePreparedReport(pages, target);
         }},
        {"ReportTemplate", "<?xml",
         [](const QString& target) {
             report::TbndReport report;
             report::loadLogReportTemplate(report);
             report::saveTemplateFile(report, target);
         }},
        {"Pdf", "%PDF", exportWith("pdf")},
        {"Bmp", "BM", exportWith("bmp")},
        {"Csv", "", exportWith("csv")},
    };
}

// Each test gets a fresh temporary folder, so entries() lists only what that test and the writer
// left there.
class SpecialTarget : public ::testing::TestWithParam<Writer> {
protected:
    QTemporaryDir dir;

    // Makes a character device in the test's folder; (1, 3) and (1, 7) are Linux's null and full
    // devices. Returns an empty path when mknod fails, for example without root, and the tests
    // then skip.
    QString device(const char* name, unsigned minor) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            return {};
        return path;
    }
    // lstat does not follow a link, so this is true only while the path itself is still the
    // device.
    static bool isCharacterDevice(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
    }
    // Hidden and system entries are listed too, so a leftover dot-named temporary or special file
    // is counted.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }
};

TEST_P(SpecialTarget, ANullDeviceTakesTheOutputAndStaysADevice) {
    const QString null = device("null", 3);
    if (null.isEmpty())
        GTEST_SKIP() << "cannot make a device here (needs root)";
    // Writing to the null device must not throw.
    GetParam().write(null);
    EXPECT_TRUE(isCharacterDevice(null)) << "replaced by a regular file";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("null")}) << "a temporary file was left";
}

TEST_P(SpecialTarget, AFullDeviceRefusesWithTheReasonAndStaysADevice) {
    const QString full = device("full", 7);
    if (full.isEmpty())
        GTEST_SKIP() << "cannot make a device here (needs root)";
    // The full device fails every write, so the writer must throw an Error whose message names the
    // path and ends with the system's reason for ENOSPC.
    try {
        GetParam().write(full);
        ADD_FAILURE() << "the write reported success";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(full)) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("No space left on device")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(isCharacterDevice(full)) << "replaced by a regular file";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("full")}) << "a temporary file was left";
}

TEST_P(SpecialTarget, AReaderOnAFifoGetsTheWholeOutput) {
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader starts first on another thread: opening a FIFO blocks until the other end is
    // opened, so writing from this thread alone would never return.
    auto received = std::async(std::launch::async, [fifo] {
        QFile in(fifo);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("not opened");
    });
    GetParam().write(fifo);
    // A writer that never closes the FIFO would leave readAll waiting; the 20-second limit turns
    // that into a failure instead of a hang.
    ASSERT_EQ(received.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const QByteArray bytes = received.get();

    // The same output as a regular file gets.
    const QString regular = dir.filePath(QStringLiteral("regular"));
    // The same writer run on a regular file gives the bytes to compare against.
    GetParam().write(regular);
    QFile written(regular);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray expected = written.readAll();
    EXPECT_TRUE(bytes.startsWith(GetParam().start));
    // Other writers must match byte for byte; a PDF is held only to the same size.
    if (GetParam().name != "Pdf") // a PDF carries its time of writing
        EXPECT_EQ(bytes, expected);
    else
        EXPECT_EQ(bytes.size(), expected.size());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "replaced by a regular file";
}

TEST_P(SpecialTarget, ALinkOrAFifoOfAnotherUserIsNeverWrittenThrough) {
    // As the kernel does in a shared temporary folder (where it is told
    // to): another user's link could point the output at this user's files,
    // another user's FIFO take it.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(victim, link));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    constexpr uid_t kSomebodyElse = 65534;
    // lchown changes the owner of the link itself, not of the file it points to.
    if (::lchown(QFile::encodeName(link).constData(), kSomebodyElse, kSomebodyElse) != 0 ||
        ::lchown(QFile::encodeName(fifo).constData(), kSomebodyElse, kSomebodyElse) != 0)
        GTEST_SKIP() << "cannot give a file away here (needs root)";
    // Each target comes with the reason its refusal message must end with.
    for (const auto& [target, reason] : {std::pair{link, "It is a link that another user made"},
                                         std::pair{fifo, "It is a special file of another user"}}) {
        try {
            GetParam().write(target);
            ADD_FAILURE() << "written through " << target.toStdString();
        } catch (const FileWriteError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("Cannot create file \"%1\". %2").arg(target, QLatin1String(reason)));
        }
    }
    // The file the link points to must still hold its own text, proving nothing was written
    // through the link.
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own file");
    // Only the three entries the test made remain: no temporary file and no replacement.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("fifo"), QStringLiteral("link"),
                                      QStringLiteral("victim")}));
    // The user's own link is the user's choice.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), ::geteuid(), ::getegid()), 0);
    // Once the link belongs to the effective user again, writing through it is allowed.
    EXPECT_NO_THROW(GetParam().write(link));
}

// Each Writer's name becomes its test name, so the names have to be unique and usable in a test
// name.
INSTANTIATE_TEST_SUITE_P(Writers, SpecialTarget, ::testing::ValuesIn(writers()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace qir::test
