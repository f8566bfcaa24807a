#include "data/fb/DatabaseError.h"

#include "core/Windows1252.h"
#include "data/fb/Client.h"

#include <QStringList>

namespace qir::fb {

QString Status::text(const Api& api) const {
    // fb_interpret walks a copy of the pointer, one message per call.
    const ISC_STATUS* cursor = vector_;
    QStringList lines;
    char buffer[1024];
    while (api.interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << cp1252::toUnicode(buffer);
    return lines.join(QLatin1Char('\n'));
}

void Status::raise(const Api& api) const {
    throw DatabaseError(text(api), api.sqlcode(vector_), vector_[1]);
}

} // namespace qir::fb
