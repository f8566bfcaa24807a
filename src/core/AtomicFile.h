#pragma once

#include "core/Interruption.h"

#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Files the program writes appear whole or not at all: output goes to a
// temporary file beside the target and replaces it only on commit, so a
// failed or cancelled write keeps the previous file and leaves nothing else.
// A target that exists and is no regular file (a device, a FIFO) holds
// nothing to keep and is never replaced: it is written in place. A link or
// special file of another user is refused (refuseOthersRedirection()).
namespace qir {

// Throws qir::FileWriteError: Cannot create file "<native path>". <reason>
[[noreturn]] void throwCannotCreate(const QString& fileName, const QString& reason);

// Throws (as throwCannotCreate) when writing `fileName` would follow a
// symbolic link, or write into a device or FIFO, that belongs to another
// user than this one or root: nobody may point what the program writes for
// a user at a file of that user's.
void refuseOthersRedirection(const QString& fileName);

// True when `fileName` names something that exists and is neither a regular
// file nor a folder (after following symbolic links).
bool isSpecialFile(const QString& fileName);

// Writes all of `bytes` to `device`; throws naming `fileName` with the
// system's reason (a short write on a full disk is retried so that the
// reason is known), and throws Interrupted once the run is to end.
void writeWhole(QIODevice& device, QByteArrayView bytes, const QString& fileName);

class AtomicFile {
public:
    explicit AtomicFile(const QString& fileName); // opens; throws on failure
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile(); // without commit() the target stays as it was

    QIODevice& device() { return *file_; }
    const QString& fileName() const { return fileName_; }
    void write(QByteArrayView bytes); // throws on a write error
    void commit();                    // throws when the file cannot be put in place

private:
    OutputInProgress inProgress_;
    QString fileName_;
    // A QSaveFile, or a plain QFile for a target written in place.
    std::unique_ptr<QFileDevice> file_;
};

// The files of one run (the pages of a picture export): each is written
// whole to a temporary file beside its target; commit() puts all of them in
// place, in the order of the targets, only once every one is whole, and when
// putting one in place fails, the targets replaced before it get their
// previous files back. Destroyed without commit(), it leaves every target as
// it was.
//
// The files are written by several threads at once, each file by one: a
// thread holds a descriptor only while it writes, so a run of thousands of
// files holds as many as it has writers.
class AtomicFileSet {
public:
    explicit AtomicFileSet(const QStringList& targets);
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;
    ~AtomicFileSet();

    // Writes the whole of the file for targets[index]; throws naming the
    // target with the system's reason. Safe while other threads write other
    // indexes. REQUIRES: index not written before.
    void write(std::size_t index, QByteArrayView bytes);
    // REQUIRES: every file written, no write in progress.
    void commit();

private:
    struct Member {
        QString target;
        QString staged;            // the temporary file until it replaced the target
        bool inPlace = false;      // a device or FIFO, written directly
        QString backup;            // the previous target while the set is committed
        bool replacesFile = false; // a previous file was there
    };
    void rollBack(std::size_t replaced);

    OutputInProgress inProgress_;
    std::vector<Member> members_; // one per target, never resized: writers share it
    bool committed_ = false;
};

} // namespace qir
