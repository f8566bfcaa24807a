#include "formats/SpoolBuffer.h"

#include "core/AtomicFile.h"

#include <QDir>

namespace qir::exports {

SpoolBuffer::SpoolBuffer(bool useFileCache, const QString& targetFileName)
    : target_(targetFileName) {
    if (useFileCache) {
        auto file = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("qirlog-spool-XXXXXX")));
        if (!file->open())
            throwCannotCreate(targetFileName, file->errorString());
        device_ = std::move(file);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadWrite);
        device_ = std::move(buffer);
    }
}

void SpoolBuffer::rewind() {
    // Writes into the spool file are buffered and unchecked by the writers
    // that fill it: a full temporary folder shows here, before a cut-off
    // spool could be read back as if it were whole.
    if (auto* file = qobject_cast<QFileDevice*>(device_.get());
        file && (!file->flush() || file->error() != QFileDevice::NoError))
        throwCannotCreate(target_, file->errorString());
    if (!device_->seek(0))
        throwCannotCreate(target_, device_->errorString());
}

void SpoolBuffer::copyTo(AtomicFile& out) {
    rewind();
    const qint64 expected = device_->size();
    qint64 copied = 0;
    QByteArray chunk;
    while (!(chunk = device_->read(1 << 20)).isEmpty()) {
        out.write(chunk);
        copied += chunk.size();
    }
    if (copied != expected)
        throwCannotCreate(target_, device_->errorString());
}

} // namespace qir::exports
