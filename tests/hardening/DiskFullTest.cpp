// Files written on a full disk: a small tmpfs is mounted for each test (root
// only; skipped otherwise) and filled to the last block. Every writer must
// refuse with a clear message, keep the previous file whole and leave no
// temporary file behind.
#include "app/Error.h"
#include "app/IniFile.h"
#include "report/export/AtomicOutput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace qir::test {
namespace {

const QByteArray kPrevious = "previous contents, whole\r\n";

class FullDisk : public ::testing::Test {
protected:
    QTemporaryDir mountPoint;
    bool mounted = false;

    void SetUp() override {
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=256k"), QStringLiteral("tmpfs"),
                               mountPoint.path()}) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        mounted = true;
    }
    void TearDown() override {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {mountPoint.path()});
    }

    QString path(const QString& name) const { return mountPoint.path() + QLatin1Char('/') + name; }

    // The previous file, then a filler up to the last free block.
    void writePreviousAndFill(const QString& name) {
        QFile previous(path(name));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write(kPrevious);
        previous.close();
        QFile filler(path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
    }

    // The writer fails with a message naming the file; the previous file
    // and the filler are all that is left.
    void expectRefusedAndWhole(const QString& name, const std::function<void()>& write) {
        try {
            write();
            ADD_FAILURE() << "writing on a full disk reported success";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
            EXPECT_FALSE(e.message().trimmed().isEmpty());
        }
        QFile previous(path(name));
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ(previous.readAll(), kPrevious);
        QStringList left = QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        QStringList expected{name, QStringLiteral("filler")};
        expected.sort();
        EXPECT_EQ(left, expected);
    }
};

TEST_F(FullDisk, AnExportKeepsThePreviousFile) {
    writePreviousAndFill(QStringLiteral("log.txt"));
    expectRefusedAndWhole(QStringLiteral("log.txt"), [&] {
        exports::AtomicFile file(path(QStringLiteral("log.txt")));
        file.write(QByteArray(64 * 1024, 'x'));
        file.commit();
    });
}

// system.ini is small enough to sit in a write buffer until commit: the
// failure must still surface and the old file stay.
TEST_F(FullDisk, AnIniWriteKeepsThePreviousFile) {
    writePreviousAndFill(QStringLiteral("system.ini"));
    expectRefusedAndWhole(QStringLiteral("system.ini"), [&] {
        IniFile(path(QStringLiteral("system.ini"))).writeValue("SYSTEM", "Servidor", "srv01");
    });
}

} // namespace
} // namespace qir::test
