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

// True when every character of `text` can travel as Windows-1252 as is: no
// character that fromUnicode() would turn into '?', and no zero character,
// which would cut a statement short.
bool canEncode(const QString& text);

} // namespace qir::cp1252
