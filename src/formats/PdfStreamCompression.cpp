/*
 * Deflates a whole block in one zlib call into a buffer sized by compressBound, the most the
 * output can need, then trims the buffer to the length zlib reports.
 */
#include "formats/PdfStreamCompression.h"

#include "core/Error.h"

#include <zlib.h>

namespace qir::exports {

QByteArray deflated(QByteArrayView data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_SPEED) != Z_OK)
        throw Error(QStringLiteral("PDF stream cannot be compressed"));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

} // namespace qir::exports
