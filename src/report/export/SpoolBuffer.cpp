/*
 * Backs the spool with either a temporary file or an in-memory buffer, and copies what was written
 * into the final file once the writer is done.
 */
#include "report/export/SpoolBuffer.h"

#include "report/export/AtomicOutput.h"

#include <QDir>

namespace qir::exports {

SpoolBuffer::SpoolBuffer(bool useFileCache, const QString& targetFileName)
    : target_(targetFileName) {
    if (useFileCache) {
        auto file = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("qirlog-spool-XXXXXX")));
        // A failure to open the temporary file is reported against the target file's name.
        if (!file->open())
            throwCannotCreate(targetFileName, file->errorString());
        device_ = std::move(file);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadWrite);
        device_ = std::move(buffer);
    }
}

void SpoolBuffer::copyTo(AtomicFile& out) {
    // Rewinds first so that everything written gets copied, reading 1 MiB at a time until a read
    // returns nothing.
    if (!device_->seek(0))
        throwCannotCreate(target_, device_->errorString());
    QByteArray chunk;
    while (!(chunk = device_->read(1 << 20)).isEmpty())
        out.write(chunk);
}

} // namespace qir::exports
