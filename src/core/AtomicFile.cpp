#include "core/AtomicFile.h"

#include "core/Error.h"
#include "core/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace qir {
namespace {

QString reasonOf(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

// What a new file gets: what the target had, or the ordinary permissions of
// a new file (a temporary file is private to its owner).
void givePermissionsOf(const QString& target, QFile& staged) {
    const QFileInfo info(target);
    staged.setPermissions(info.isFile() ? info.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace

void throwCannotCreate(const QString& fileName, const QString& reason) {
    throw FileWriteError(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(fileName), reason));
}

bool isSpecialFile(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile() && !info.isDir();
}

void writeWhole(QIODevice& device, QByteArrayView bytes, const QString& fileName) {
    throwIfInterrupted();
    // A full disk first takes part of a write without an error; only the
    // next write learns why.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throwCannotCreate(fileName, device.errorString());
        done += qsizetype(n);
    }
}

AtomicFile::AtomicFile(const QString& fileName) : fileName_(fileName) {
    if (QFileInfo(fileName).isDir())
        throwCannotCreate(fileName, QStringLiteral("Is a directory"));
    if (isSpecialFile(fileName)) {
        // A device or a FIFO: replacing it would put a regular file where
        // the device was and leave a reader on the FIFO with nothing.
        file_ = std::make_unique<QFile>(fileName);
    } else {
        auto save = std::make_unique<QSaveFile>(fileName);
        // Writing in place would lose the old file on failure; refuse instead.
        save->setDirectWriteFallback(false);
        file_ = std::move(save);
    }
    if (!file_->open(QIODevice::WriteOnly))
        throwCannotCreate(fileName, file_->errorString());
}

AtomicFile::~AtomicFile() {
    if (auto* save = dynamic_cast<QSaveFile*>(file_.get()); save && save->isOpen())
        save->cancelWriting();
}

void AtomicFile::write(QByteArrayView bytes) {
    writeWhole(*file_, bytes, fileName_);
}

void AtomicFile::commit() {
    // QSaveFile's commit does not look at the flush of its write buffer: a
    // small file whose bytes never reached a full disk would be put in place
    // empty.
    if (!file_->flush())
        throwCannotCreate(fileName_, file_->errorString());
    if (auto* save = dynamic_cast<QSaveFile*>(file_.get())) {
        if (!save->commit())
            throwCannotCreate(fileName_, save->errorString());
        return;
    }
    if (file_->error() != QFileDevice::NoError)
        throwCannotCreate(fileName_, file_->errorString());
    file_->close();
}

AtomicFileSet::AtomicFileSet(const QStringList& targets) {
    members_.reserve(std::size_t(targets.size()));
    for (const QString& target : targets)
        members_.push_back({target, {}, false, {}, false});
}

AtomicFileSet::~AtomicFileSet() {
    if (committed_)
        return;
    for (const Member& m : members_) {
        if (!m.staged.isEmpty())
            QFile::remove(m.staged);
    }
}

void AtomicFileSet::write(std::size_t index, QByteArrayView bytes) {
    throwIfInterrupted();
    Member& member = members_.at(index);
    const QString& fileName = member.target;
    if (QFileInfo(fileName).isDir())
        throwCannotCreate(fileName, QStringLiteral("Is a directory"));
    member.inPlace = isSpecialFile(fileName);
    std::unique_ptr<QFile> file;
    if (member.inPlace) {
        file = std::make_unique<QFile>(fileName);
        if (!file->open(QIODevice::WriteOnly))
            throwCannotCreate(fileName, file->errorString());
    } else {
        const QFileInfo info(fileName);
        auto staged = std::make_unique<QTemporaryFile>(
            info.dir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
        staged->setAutoRemove(false);
        if (!staged->open())
            throwCannotCreate(fileName, staged->errorString());
        member.staged = staged->fileName(); // removed by the destructor from here on
        givePermissionsOf(fileName, *staged);
        file = std::move(staged);
    }
    writeWhole(*file, bytes, fileName);
    if (!file->flush() || file->error() != QFileDevice::NoError)
        throwCannotCreate(fileName, file->errorString());
    file->close();
}

void AtomicFileSet::commit() {
    // Renames need no room on the disk: once every file is whole, putting
    // them in place fails only when the folder itself refuses.
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.inPlace)
            continue;
        std::error_code error;
        const auto target = nativePath(m.target);
        m.replacesFile = std::filesystem::is_regular_file(target, error);
        if (m.replacesFile) {
            const QString backup = m.staged + QStringLiteral(".old");
            std::filesystem::create_hard_link(target, nativePath(backup), error);
            if (!error)
                m.backup = backup;
        }
        std::filesystem::rename(nativePath(m.staged), target, error);
        if (error) {
            const QString reason = reasonOf(error);
            rollBack(i);
            throwCannotCreate(m.target, reason);
        }
        m.staged.clear();
    }
    committed_ = true;
    for (const Member& m : members_) {
        if (!m.backup.isEmpty())
            QFile::remove(m.backup);
    }
}

void AtomicFileSet::rollBack(std::size_t replaced) {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        std::error_code ignored;
        if (i < replaced && !m.backup.isEmpty())
            std::filesystem::rename(nativePath(m.backup), nativePath(m.target), ignored);
        else if (i < replaced && !m.inPlace && !m.replacesFile)
            QFile::remove(m.target); // it was not there before this run
        else if (!m.backup.isEmpty())
            QFile::remove(m.backup);
        m.backup.clear();
    }
}

} // namespace qir
