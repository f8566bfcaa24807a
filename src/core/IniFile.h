#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace qir {

// An INI file read and written with the Windows rules the suite's files
// follow:
//  - section and key names match regardless of ASCII letter case;
//  - the first matching section and, in it, the first matching key win;
//  - blanks around a value are dropped, and a value enclosed in matching
//    single or double quotes loses them;
//  - a value is cut at 2047 bytes (and at a zero byte);
//  - a missing file, section or key gives the caller's default, a key present
//    with an empty value gives empty text.
//  - only a regular file is read (a device or a FIFO reads as a missing
//    file), and no more than its first kMaxFileSize bytes.
// Values are the file's bytes (the suite writes Windows-1252); readString
// decodes them. The file is read afresh on every call: nothing is cached.
class IniFile {
public:
    static constexpr qsizetype kMaxValueLength = 2047;
    static constexpr qsizetype kMaxFileSize = 1024 * 1024;

    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    QByteArray readValue(const QByteArray& section, const QByteArray& key,
                         const QByteArray& defaultValue) const;

    // Decodes the value: as UTF-8 when its bytes are valid UTF-8, as
    // Windows-1252 otherwise.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Replaces the key's line in its section, or adds it at the end of the
    // section (adding the section at the end of the file when missing). Every
    // other line stays as it was. The file is written through AtomicFile, so
    // a failed write leaves the previous file whole. Throws FileWriteError:
    // Cannot create file "<full name>". <reason>
    void writeValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void writeString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one write: the file gets all of them or
    // stays as it was.
    void writeValues(const QByteArray& section,
                     const std::vector<std::pair<QByteArray, QByteArray>>& keyValues);

private:
    QString path_;
};

} // namespace qir
