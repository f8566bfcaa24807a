// Fuzzes the search's readers and statement builder. The input is split at
// zero bytes into the eight filter texts (Windows-1252). Whatever comes in,
// the builder either refuses with one of its messages or yields a statement
// whose literals are all closed: an even number of apostrophes, and the
// fixed frame "SELECT * FROM LOG " ... " ORDER BY ID".
#include "core/Windows1252.h"
#include "search/DateTimeReading.h"
#include "search/SearchStatement.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    const auto part = [&](int i) {
        return i < parts.size() ? qir::cp1252::toUnicode(parts.at(i)) : QString();
    };

    qir::search::FilterTexts f;
    f.startDate = part(0);
    f.endDate = part(1);
    f.startTime = part(2);
    f.endTime = part(3);
    f.action = part(4);
    f.user = part(5);
    f.table = part(6);
    f.content = part(7);

    (void)qir::search::readDate(f.startDate, 2026);
    (void)qir::search::readTime(f.startTime);

    const auto outcome = qir::search::buildSearch(f, QDate(2026, 12, 12));
    if (const auto* search = std::get_if<qir::search::Search>(&outcome)) {
        const QString& sql = search->statement;
        if (!sql.startsWith(QLatin1String("SELECT * FROM LOG ")) ||
            !sql.endsWith(QLatin1String(" ORDER BY ID")))
            std::abort();
        if (sql.count(QLatin1Char('\'')) % 2 != 0)
            std::abort();
    }
    return 0;
}
