/*
 * Reporting helpers shared by the commands: one folds a multi-line message into a single line, one
 * throws it as a qir::Error under a heading, and one prints a line and flushes it at once.
 */
#include "cli/CliCommand.h"
#include "core/Error.h"

#include <QRegularExpression>

namespace qir::cli {

QString oneLine(const QString& message) {
    const QStringList lines =
        message.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    QString joined;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!joined.isEmpty()) {
            const QChar last = joined.back();
            // Example: "Error.\nno table" becomes "Error. no table", while "Error\nno table"
            // becomes "Error; no table".
            joined +=
                QStringView(u".!?:;,").contains(last) ? QStringLiteral(" ") : QStringLiteral("; ");
        }
        joined += line;
    }
    return joined;
}

void failWith(const QString& whatFailed, const QString& message) {
    throw Error(whatFailed + QStringLiteral(": ") + oneLine(message));
}

void printLine(std::FILE* out, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

} // namespace qir::cli
