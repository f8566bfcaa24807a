#include "report/export/AtomicOutput.h"

#include "app/Error.h"

#include <QDir>
#include <QFileInfo>

namespace qir::exports {

void throwCannotCreate(const QString& fileName, const QString& reason) {
    throw FileWriteError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
}

AtomicFile::AtomicFile(const QString& fileName) : fileName_(fileName), file_(fileName) {
    if (QFileInfo(fileName).isDir())
        throwCannotCreate(fileName, QStringLiteral("Is a directory"));
    // Writing in place would lose the old file on failure; refuse instead.
    file_.setDirectWriteFallback(false);
    if (!file_.open(QIODevice::WriteOnly))
        throwCannotCreate(fileName, file_.errorString());
}

AtomicFile::~AtomicFile() {
    if (file_.isOpen())
        file_.cancelWriting();
}

void AtomicFile::write(QByteArrayView bytes) {
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        throwCannotCreate(fileName_, file_.errorString());
}

void AtomicFile::commit() {
    // QSaveFile's commit does not look at the flush of its write buffer: a
    // small file whose bytes never reached a full disk would be put in place
    // empty.
    if (!file_.flush())
        throwCannotCreate(fileName_, file_.errorString());
    if (!file_.commit())
        throwCannotCreate(fileName_, file_.errorString());
}

ScratchFile::ScratchFile(const QString& targetFileName)
    : target_(targetFileName),
      file_(QDir(QDir::tempPath()).filePath(QStringLiteral("qirlog-export-XXXXXX"))) {
    if (!file_.open())
        throwCannotCreate(targetFileName, file_.errorString());
    file_.close(); // the library reopens it by name
}

void ScratchFile::publish() {
    QFile in(file_.fileName());
    if (!in.open(QIODevice::ReadOnly))
        throwCannotCreate(target_, in.errorString());
    AtomicFile out(target_);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        out.write(chunk);
    if (in.error() != QFileDevice::NoError)
        throwCannotCreate(target_, in.errorString());
    out.commit();
}

} // namespace qir::exports
