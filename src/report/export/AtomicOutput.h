#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

// Every export file appears whole or not at all: output goes to a
// temporary file beside the target and replaces it only on commit, so a
// failed or cancelled export keeps the previous file and leaves nothing else.
namespace qir::exports {

// Throws qir::FileWriteError: Cannot create file "<native path>". <reason>
[[noreturn]] void throwCannotCreate(const QString& fileName, const QString& reason);

class AtomicFile {
public:
    explicit AtomicFile(const QString& fileName); // opens; throws on failure
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile(); // without commit() the target stays as it was

    QIODevice& device() { return file_; }
    const QString& fileName() const { return fileName_; }
    void write(QByteArrayView bytes); // throws on a write error
    void commit();                    // throws when the file cannot be put in place

private:
    QString fileName_;
    QSaveFile file_;
};

// For libraries that write by path only: a scratch file in the system's
// temporary folder, removed on destruction, whose contents publish() copies
// into the target through an AtomicFile (so the target gets ordinary
// permissions, never the scratch file's private ones).
class ScratchFile {
public:
    explicit ScratchFile(const QString& targetFileName);
    QString path() const { return file_.fileName(); }
    void publish(); // throws qir::FileWriteError

private:
    QString target_;
    QTemporaryFile file_;
};

} // namespace qir::exports
