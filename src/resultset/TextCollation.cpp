#include "resultset/TextCollation.h"

#include "core/Error.h"
#include "core/Windows1252.h"

#include <unicode/ucol.h>

namespace qir::rs {
namespace {

const UChar* utf16(const QString& s) {
    return reinterpret_cast<const UChar*>(s.utf16());
}

} // namespace

void TextCollation::Closer::operator()(UCollator* c) const {
    ucol_close(c);
}

TextCollation::TextCollation() {
    UErrorCode status = U_ZERO_ERROR;
    // Portuguese has no tailoring of its own: the collator falls back to the
    // root order, which is the standard order for the language
    // (U_USING_FALLBACK_WARNING is expected and harmless).
    collator_.reset(ucol_open("pt_BR", &status));
    if (U_FAILURE(status) || !collator_)
        throw Error(QStringLiteral("Cannot open the text collation: %1")
                        .arg(QString::fromLatin1(u_errorName(status))));
    ucol_setStrength(collator_.get(), UCOL_TERTIARY);
}

TextCollation::~TextCollation() = default;

int TextCollation::compare(QByteArrayView a, QByteArrayView b) const {
    const QString ua = cp1252::toUnicode(a);
    const QString ub = cp1252::toUnicode(b);
    return ucol_strcoll(collator_.get(), utf16(ua), static_cast<int32_t>(ua.size()), utf16(ub),
                        static_cast<int32_t>(ub.size()));
}

void TextCollation::appendSortKey(QByteArrayView text, std::vector<std::uint8_t>& out) const {
    const QString u = cp1252::toUnicode(text);
    // Keys of the short texts of a log fit here; longer ones get a heap buffer.
    std::uint8_t local[512];
    int32_t needed = ucol_getSortKey(collator_.get(), utf16(u), static_cast<int32_t>(u.size()),
                                     local, static_cast<int32_t>(sizeof local));
    // The length returned counts the key's terminating zero, which is left out.
    if (needed <= static_cast<int32_t>(sizeof local)) {
        out.insert(out.end(), local, local + (needed > 0 ? needed - 1 : 0));
        return;
    }
    std::vector<std::uint8_t> large(static_cast<std::size_t>(needed));
    needed = ucol_getSortKey(collator_.get(), utf16(u), static_cast<int32_t>(u.size()),
                             large.data(), needed);
    out.insert(out.end(), large.begin(), large.begin() + (needed > 0 ? needed - 1 : 0));
}

} // namespace qir::rs
