/*
 * Finds the executable's folder, or the override set through setInstallationDir, and chooses where
 * per-user files go. That folder is used when stat shows it is owned by the effective user with no
 * group or other write bit; otherwise a folder under the generic data location is used, created
 * owner-only. Every folder returned ends in a slash. On non-Unix builds the installation folder is
 * always chosen.
 */
#include "core/InstallationDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qir {
namespace {

QString& overrideDir() {
    static QString dir;
    return dir;
}

QString withTrailingSeparator(QString dir) {
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Whether only this user may change what lies in `dir`.
bool isOwnPrivateFolder(const QString& dir) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Example: mode 0755 owned by this user passes; 0775 fails on the group write bit, and a
    // folder owned by another user fails.
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    Q_UNUSED(dir);
    return true;
#endif
}

} // namespace

QString userFilesDir() {
    const QString installation = installationDir();
    if (isOwnPrivateFolder(installation))
        return installation;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString own = withTrailingSeparator(QDir(dataHome).filePath(QStringLiteral("qirlog")));
    // Permissions are set only when this call created the folder; an existing folder keeps its
    // mode.
    if (!QFileInfo::exists(own) && QDir().mkpath(own))
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    return own;
}

QString installationDir() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

void setInstallationDir(const QString& dir) {
    overrideDir() = dir.isEmpty() ? QString() : withTrailingSeparator(QDir(dir).absolutePath());
}

} // namespace qir
