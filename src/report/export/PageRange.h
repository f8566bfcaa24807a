#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace qir::exports {

// Which pages an export writes: all, or a list such as "1,3-5" (page numbers
// from 1, ranges inclusive, blanks ignored).
class PageRange {
public:
    PageRange() = default; // all pages

    // Throws qir::Error for text that is not such a list. Empty text: all.
    static PageRange parse(const QString& text);

    bool isAll() const { return spans_.empty(); }
    QString text() const { return text_; }

    // Page indices (from 0) of a document of `pageCount` pages, ascending and
    // without repeats; numbers past the last page are left out.
    std::vector<int> select(int pageCount) const;

private:
    std::vector<std::pair<int, int>> spans_; // 1-based, inclusive
    QString text_;
};

} // namespace qir::exports
