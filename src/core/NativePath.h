#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace qir {

// A file name as the system's own calls take it: UTF-16 on Windows, the
// locale's 8-bit encoding elsewhere (as Qt's file classes encode it).
inline std::filesystem::path nativePath(const QString& fileName) {
#ifdef Q_OS_WIN
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

} // namespace qir
