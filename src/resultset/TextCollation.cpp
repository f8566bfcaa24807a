#include "resultset/TextCollation.h"

#include "app/Error.h"
#include "app/Windows1252.h"

#include <unicode/ucol.h>

namespace qir::rs {
namespace {

const UChar* utf16(const QString& s) { return reinterpret_cast<const UChar*>(s.utf16()); }

} // namespace

void TextCollation::Closer::operator()(UCollator* c) const { ucol_close(c); }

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
    const std::size_t start = out.size();
    // Keys run to a few bytes per character; grow once when that is not enough.
    std::size_t room = 16 + 4 * static_cast<std::size_t>(u.size());
    for (;;) {
        out.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(collator_.get(), utf16(u), static_cast<int32_t>(u.size()),
                            out.data() + start, static_cast<int32_t>(room));
        if (needed <= static_cast<int32_t>(room)) {
            // The length returned counts the key's terminating zero.
            out.resize(start + static_cast<std::size_t>(needed > 0 ? needed - 1 : 0));
            return;
        }
        room = static_cast<std::size_t>(needed);
    }
}

} // namespace qir::rs
