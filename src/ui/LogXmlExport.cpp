/*
 * Names the Log.xml export file, writes a result set's data packet there and words the message
 * reporting it.
 */
#include "ui/LogXmlExport.h"

#include "core/InstallationDir.h"
#include "resultset/DataPacketXml.h"
#include "resultset/ResultSet.h"

#include <QDir>

namespace qir::ui {

QString logXmlFileName() {
    return QDir::toNativeSeparators(userFilesDir() + QStringLiteral("Log.xml"));
}

std::optional<QString> exportLogXml(const rs::ResultSet& set) {
    if (!set.isActive() || set.isEmpty())
        return std::nullopt;
    const QString fileName = logXmlFileName();
    // The name is kept in native form for display, but written with forward slashes.
    rs::saveDataPacketXml(set, QDir::fromNativeSeparators(fileName));
    return fileName;
}

QString logXmlGeneratedMessage(const QString& fileName) {
    return QStringLiteral("Arquivo Gerado em : ") + fileName;
}

} // namespace qir::ui
