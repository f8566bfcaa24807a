/*
 * Parses a comma-separated list of page numbers and inclusive ranges into 1-based spans, and turns
 * them into sorted 0-based page indices for a given page count.
 */
#include "report/export/PageRange.h"

#include "core/Error.h"

#include <QStringList>
#include <algorithm>

namespace qir::exports {
namespace {

[[noreturn]] void invalidRange(const QString& text) {
    throw Error(QStringLiteral("Invalid page range \"%1\"").arg(text));
}

int pageNumber(const QString& text, const QString& whole) {
    bool ok = false;
    // Trimming lets blanks sit around numbers. Zero, negatives and empty text, such as the missing
    // end of "3-", are rejected with the whole original text in the message.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        invalidRange(whole);
    return n;
}

} // namespace

PageRange PageRange::parse(const QString& text) {
    PageRange range;
    range.text_ = text.trimmed();
    if (range.text_.isEmpty())
        return range;
    for (const QString& part : range.text_.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        // "7" becomes the span 7-7 and "3-5" the span 3-5; more than one dash, as in "1-2-3", is
        // invalid.
        if (ends.size() == 1) {
            const int n = pageNumber(ends[0], text);
            range.spans_.emplace_back(n, n);
        } else if (ends.size() == 2) {
            const int from = pageNumber(ends[0], text);
            const int to = pageNumber(ends[1], text);
            if (to < from)
                invalidRange(text);
            range.spans_.emplace_back(from, to);
        } else {
            invalidRange(text);
        }
    }
    return range;
}

std::vector<int> PageRange::select(int pageCount) const {
    std::vector<int> pages;
    if (spans_.empty()) {
        for (int i = 0; i < pageCount; ++i)
            pages.push_back(i);
        return pages;
    }
    // One flag per page merges overlapping and repeated spans: "1-3,2" on 5 pages yields 0, 1 and
    // 2 once each. Parsing makes every span start at 1 or more, so n - 1 is never negative. The
    // min with pageCount cuts "3-9" on 4 pages to indices 2 and 3.
    std::vector<bool> chosen(static_cast<std::size_t>(std::max(pageCount, 0)), false);
    for (const auto& [from, to] : spans_) {
        for (int n = from; n <= std::min(to, pageCount); ++n)
            chosen[static_cast<std::size_t>(n - 1)] = true;
    }
    for (int i = 0; i < pageCount; ++i) {
        if (chosen[static_cast<std::size_t>(i)])
            pages.push_back(i);
    }
    return pages;
}

} // namespace qir::exports
