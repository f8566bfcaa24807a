#pragma once

#include <QStringView>
#include <string>

// Appending to an output buffer in place. The table and text exports write
// thousands of small pieces per page (numbers, escaped texts, tags); building
// each as a string of its own and concatenating cost more than the writing.
// The buffer is a std::string: appending to it is inlined, and clear() keeps
// its storage for the next page.
namespace qir::exports {

// As QByteArray::number(value).
void appendNumber(std::string& out, long long value);

// As QString::number(value, 'f', decimals): an exact half rounds away from
// zero. REQUIRES: 0 <= decimals <= 15.
void appendFixed(std::string& out, double value, int decimals);

// `text` in UTF-8, as QString::toUtf8() writes it.
void appendUtf8(std::string& out, QStringView text);

} // namespace qir::exports
