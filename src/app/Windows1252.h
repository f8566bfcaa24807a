#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The suite's files and its database speak Windows-1252. Bytes stay bytes in
// the core; these two functions are the only way across to Unicode.
namespace qir::cp1252 {

QString toUnicode(QByteArrayView bytes);

// Characters without a Windows-1252 code become '?'.
QByteArray fromUnicode(const QString& text);

} // namespace qir::cp1252
