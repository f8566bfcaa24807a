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
// styles precede its sheets, a text's columns are known after every page). With the file cache on
// it lives in a temporary file, removed on destruction; otherwise in memory.
class SpoolBuffer {
public:
    SpoolBuffer(bool useFileCache, const QString& targetFileName);

    QIODevice& device() { return *device_; }
    // Copies everything written so far to `out`; throws qir::FileWriteError.
    void copyTo(qir::AtomicFile& out);
    // Makes everything written so far readable from the start of device(),
    // for a later pass that reads back what an earlier one worked out;
    // throws qir::FileWriteError.
    void rewind();

private:
    QString target_;
    std::unique_ptr<QIODevice> device_;
};

} // namespace qir::exports
