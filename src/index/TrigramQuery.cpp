/*
 * Turns a LIKE pattern into an FTS5 query. trigramTerms splits the pattern at every "%" and "_",
 * takes three-character pieces from each run, quotes each one as an FTS5 string and drops repeats.
 * trigramQuery joins those terms with AND.
 */
#include "index/TrigramQuery.h"

#include "core/Windows1252.h"

#include <QStringList>

namespace qir::index {
namespace {

// An FTS5 string: the text in double quotes, inner ones doubled.
QString quotedTerm(QStringView piece) {
    QString term = QStringLiteral("\"");
    for (const QChar c : piece) {
        term += c;
        if (c == QLatin1Char('"'))
            term += c;
    }
    term += QLatin1Char('"');
    return term;
}

void addRunTerms(QStringView run, QStringList& terms) {
    // A run of n characters has n-2 pieces, so runs of 0, 1 or 2 characters give no terms.
    const qsizetype pieces = run.size() - 2;
    if (pieces <= 0)
        return;
    const qsizetype wanted = std::min<qsizetype>(pieces, kMaxTermsPerRun);
    qsizetype previous = -1;
    for (qsizetype k = 0; k < wanted; ++k) {
        // Spread from the first piece to the last.
        const qsizetype start = wanted == 1 ? 0 : k * (pieces - 1) / (wanted - 1);
        if (start == previous)
            continue;
        previous = start;
        terms << quotedTerm(run.mid(start, 3));
    }
}

} // namespace

std::optional<QStringList> trigramTerms(const QString& likePattern) {
    const QString pattern = cp1252::toUnicode(cp1252::fromUnicode(likePattern));
    QStringList terms;
    qsizetype runStart = 0;
    // i runs one step past the end so that the last run is also handled. Example: "ab%cdef" gives
    // the run "ab", which yields nothing, and the run "cdef", which yields "cde" and "def".
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && pattern.at(i) != QLatin1Char('%') &&
            pattern.at(i) != QLatin1Char('_'))
            continue;
        addRunTerms(QStringView(pattern).mid(runStart, i - runStart), terms);
        runStart = i + 1;
    }
    // A pattern of only wildcards and short runs, or an empty pattern, gives no terms.
    if (terms.isEmpty())
        return std::nullopt;
    // Repeats come from repeated text or from equal pieces in different runs; "abcabc" gives "abc"
    // twice.
    terms.removeDuplicates();
    return terms;
}

std::optional<QString> trigramQuery(const QString& likePattern) {
    const std::optional<QStringList> terms = trigramTerms(likePattern);
    if (!terms)
        return std::nullopt;
    return terms->join(QStringLiteral(" AND "));
}

} // namespace qir::index
