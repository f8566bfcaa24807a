#pragma once

#include "core/AtomicFile.h"

#include <QString>
#include <QTemporaryFile>

// Every export file appears whole or not at all: the exports write through
// core/AtomicFile.h; this adds what only libraries that write by path need.
namespace qir::exports {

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
