/*
 * ScratchFile creates its temporary file at construction so that a library can write it by path.
 * publish() then copies the file into the target through an AtomicFile in 1 MiB chunks. The target
 * is committed only when every read succeeded; an empty chunk ends the loop both at end of file
 * and on error.
 */
#include "formats/AtomicOutput.h"

#include "core/Error.h"

#include <QDir>
#include <QFileInfo>

namespace qir::exports {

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
