/*
 * Quotes a field only when needed or asked to. With separator "," the text a"b comes back as
 * "a""b", and plain abc comes back unchanged.
 */
#include "formats/CsvField.h"

namespace qir::exports {

QString csvField(QString text, QStringView separator, bool always) {
    const bool quote = always || text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace qir::exports
