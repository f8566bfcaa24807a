#pragma once

#include <QBuffer>
#include <QIODevice>
#include <QTemporaryFile>
#include <memory>

namespace qir {
class AtomicFile;
}

namespace qir::exports {

// Holds output that must wait for something learned later (a spreadsheet's
// styles precede its sheets). With the file cache on it lives in a
// temporary file, removed on destruction; otherwise in memory.
class SpoolBuffer {
public:
    SpoolBuffer(bool useFileCache, const QString& targetFileName);

    QIODevice& device() { return *device_; }
    // Copies everything written so far to `out`; throws qir::FileWriteError.
    void copyTo(qir::AtomicFile& out);

private:
    QString target_;
    std::unique_ptr<QIODevice> device_;
};

} // namespace qir::exports
