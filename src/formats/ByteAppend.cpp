#include "formats/ByteAppend.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qir::exports {

void appendNumber(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

namespace {

// Appends `value` rounded away from zero when it lies exactly halfway between
// two numbers of `decimals` decimals, as Qt rounds it (std::to_chars rounds
// such a tie to even); returns false, appending nothing, otherwise.
// REQUIRES: 0 <= decimals <= 15.
bool appendTieAwayFromZero(std::string& out, double value, int decimals) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scaled = std::abs(value) * kPowersOfTen[decimals];
    if (!std::isfinite(scaled) || scaled < 0.5)
        return false;
    // Far from a half: settled without printing the value whole.
    if (scaled < 0x1p40 && std::abs(scaled - std::floor(scaled) - 0.5) > 1e-6)
        return false;
    // Near one: the value's exact decimal expansion decides. A tie is at
    // least half a unit of the last decimal, so its binary fraction ends
    // within 53 + 3.33 * decimals decimal places.
    char digits[400];
    const auto printed = std::to_chars(digits, digits + sizeof digits, value,
                                       std::chars_format::fixed, decimals + 80);
    if (printed.ec != std::errc())
        return false;
    const char* const end = printed.ptr;
    const char* const point = std::find(static_cast<const char*>(digits), end, '.');
    const char* const next = point + 1 + decimals;
    if (next >= end || *next != '5' || !std::all_of(next + 1, end, [](char c) { return c == '0'; }))
        return false;
    // The digits kept, plus one unit of the last of them.
    std::string rounded(static_cast<const char*>(digits), decimals > 0 ? next : point);
    const std::size_t first = rounded.front() == '-' ? 1 : 0;
    std::size_t i = rounded.size();
    while (i > first) {
        char& digit = rounded[--i];
        if (digit == '.')
            continue;
        if (digit != '9') {
            ++digit;
            out += rounded;
            return true;
        }
        digit = '0';
    }
    rounded.insert(first, 1, '1');
    out += rounded;
    return true;
}

} // namespace

void appendFixed(std::string& out, double value, int decimals) {
    if (value == 0)
        value = 0; // Qt writes a negative zero without its sign
    if (appendTieAwayFromZero(out, value, decimals))
        return;
    char digits[400];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    out.append(digits, std::size_t(result.ptr - digits));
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
