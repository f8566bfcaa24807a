#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qir::test {

// A throw-away installation folder (with trailing separator) whose qir.ini a
// test writes byte for byte. Removed with everything in it at the end.
class TestInstallation {
public:
    TestInstallation();

    const QString& dir() const { return dir_; }
    QString path(const QString& name) const { return dir_ + name; }

    // Writes qir.ini with `content` exactly (bytes, line ends as given).
    void writeQirIni(const QByteArray& content) const;
    // Writes "[QIR]" and one "key=value" line per entry, CR LF line ends.
    void writeQirSection(const QByteArray& lines) const;

private:
    QTemporaryDir tmp_;
    QString dir_;
};

// Writes `content` to `path`, replacing the file; fails the test on error.
void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

} // namespace qir::test
