/*
 * Converts between Windows-1252 bytes and UTF-16 at one code unit per byte. Codes outside
 * 0x80-0x9F pass through unchanged, and codes inside that range go through a 32-entry table in
 * both directions. Encoding searches that table for any character outside the pass-through ranges
 * and falls back to '?'.
 */
#include "core/Windows1252.h"

#include <array>

namespace qir::cp1252 {
namespace {

// 0x80-0x9F is where Windows-1252 differs from Latin-1. The five unassigned
// codes map to the C1 control of the same value, as the platform does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t decode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

char encode(char16_t ch) {
    // Below 0x80, and from 0xA0 to 0xFF, both encodings agree, so the code unit's low byte is the
    // byte.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    // A table entry at index i encodes as byte 0x80 + i, so entry 3 gives 0x83.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString toUnicode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(decode(static_cast<unsigned char>(byte)));
    return text;
}

QByteArray fromUnicode(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar ch : text)
        *out++ = encode(ch.unicode());
    return bytes;
}

bool canEncode(const QString& text) {
    for (const QChar ch : text) {
        // A literal '?' also encodes to '?', so it must be told apart from a failed character; a
        // zero character encodes without failing and needs its own test.
        if (ch.unicode() == 0 || (encode(ch.unicode()) == '?' && ch != QLatin1Char('?')))
            return false;
    }
    return true;
}

} // namespace qir::cp1252
