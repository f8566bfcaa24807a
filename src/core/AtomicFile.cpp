#include "core/AtomicFile.h"

#include "core/Error.h"
#include "core/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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

void refuseOthersRedirection(const QString& fileName) {
#ifdef Q_OS_UNIX
    // Each link on the way is looked at before it is followed, as the
    // kernel does in a shared temporary folder: only links and special
    // files of this user or of root are followed or written into.
    QString name = QFileInfo(fileName).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
            return;
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
            return;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            throwCannotCreate(fileName,
                              S_ISLNK(st.st_mode)
                                  ? QStringLiteral("It is a link that another user made")
                                  : QStringLiteral("It is a special file of another user"));
        if (!S_ISLNK(st.st_mode))
            return;
        const QFileInfo link(name);
        name = QDir(link.absolutePath()).absoluteFilePath(link.symLinkTarget());
    }
#else
    Q_UNUSED(fileName);
#endif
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
    refuseOthersRedirection(fileName);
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
    refuseOthersRedirection(fileName);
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
