/*
 * Writes and reads files in a temporary installation folder whose path keeps a trailing slash, so
 * path() can append a file name directly.
 */
#include "support/TestInstallation.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qir::test {

// tmp_ is declared before dir_, so the folder exists before its path is read here.
TestInstallation::TestInstallation() : dir_(tmp_.path() + QLatin1Char('/')) {
    EXPECT_TRUE(tmp_.isValid());
}

void TestInstallation::writeQirIni(const QByteArray& content) const {
    writeFile(path(QStringLiteral("qir.ini")), content);
}

void TestInstallation::writeQirSection(const QByteArray& lines) const {
    writeQirIni("[QIR]\r\n" + lines);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // A failed ASSERT returns only from writeFile; the calling test keeps running, already marked
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace qir::test
