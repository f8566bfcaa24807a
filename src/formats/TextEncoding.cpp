/*
 * Turns text into the bytes of one of two single-byte code pages: Windows-1252 through the
 * project's own table, or code page 850 through an ICU converter. The converter is opened afresh
 * on each call and closed on every return, thrown errors included, by its unique_ptr deleter.
 */
#include "formats/TextEncoding.h"

#include "core/Error.h"
#include "core/Windows1252.h"

#include <memory>
#include <unicode/ucnv.h>

namespace qir::exports {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

QByteArray toCodePage850(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("ibm-850", &status));
    if (U_FAILURE(status))
        throw Error(QStringLiteral("Code page 850 is not available: %1")
                        .arg(QLatin1String(u_errorName(status))));
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    QByteArray out(text.size() * 2 + 16, Qt::Uninitialized);
    // The status is reset before converting, because ICU calls do nothing when they are handed a
    // failure code.
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()),
                                           reinterpret_cast<const UChar*>(text.utf16()),
                                           int32_t(text.size()), &status);
    if (U_FAILURE(status))
        throw Error(QStringLiteral("Text cannot be converted to code page 850: %1")
                        .arg(QLatin1String(u_errorName(status))));
    out.truncate(length);
    return out;
}

} // namespace

QByteArray encodeText(const QString& text, bool oemCodePage) {
    return oemCodePage ? toCodePage850(text) : cp1252::fromUnicode(text);
}

} // namespace qir::exports
