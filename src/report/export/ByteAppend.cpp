#include "report/export/ByteAppend.h"

#include <charconv>

namespace qir::exports {

void appendNumber(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

void appendFixed(std::string& out, double value, int decimals) {
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(digits, result.ptr - digits);
        return;
    }
    // Too long for the buffer: a value far beyond any page's size.
    out += QByteArray::number(value, 'f', decimals).toStdString();
}

void appendUtf8(std::string& out, QStringView text) {
    const QChar* const end = text.end();
    const QChar* p = text.begin();
    while (p != end) {
        const QChar* run = p;
        while (p != end && p->unicode() < 0x80)
            ++p;
        if (p != run) {
            for (const QChar* c = run; c != p; ++c)
                out += static_cast<char>(c->unicode());
        }
        // Whatever is not ASCII goes through Qt's encoder whole, so that
        // surrogate pairs and stray surrogates come out as toUtf8() has them.
        run = p;
        while (p != end && p->unicode() >= 0x80)
            ++p;
        if (p != run)
            out += QStringView(run, p).toUtf8().toStdString();
    }
}

} // namespace qir::exports
