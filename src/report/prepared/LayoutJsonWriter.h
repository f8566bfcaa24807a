#pragma once

#include <QByteArray>
#include <QStringView>

// The pieces of the layout dump's indented JSON text, written directly in
// the bytes the toolkit's own indented writer gives (QJsonDocument::Indented):
// four blanks per level, keys in sorted order, numbers in their shortest
// form (whole numbers as integers), strings in UTF-8 with the same escapes.
namespace qir::report::json {

void appendIndent(QByteArray& out, int level);
void appendString(QByteArray& out, QStringView text);
void appendNumber(QByteArray& out, double value);

} // namespace qir::report::json
