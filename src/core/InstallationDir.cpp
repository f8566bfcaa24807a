#include "core/InstallationDir.h"

#include <QCoreApplication>
#include <QDir>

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

} // namespace

QString installationDir() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

void setInstallationDir(const QString& dir) {
    overrideDir() = dir.isEmpty() ? QString() : withTrailingSeparator(QDir(dir).absolutePath());
}

} // namespace qir
