#pragma once

#include <QRectF>
#include <QString>
#include <vector>

// Finding a text in the prepared pages, for the preview's Find command.
namespace qir::report {
class TbndPreviewPages;
}

namespace qir::preview {

struct FindHit {
    int page = 0;
    // The memo holding the text, in pixels at 96 dpi from the paper's
    // top-left corner.
    QRectF rect;
    bool operator==(const FindHit&) const = default;
};

// Every memo whose text as drawn (page-count macro replaced, line breaks
// read as blanks) contains `text`, page by page in drawing order. An empty
// text finds nothing.
std::vector<FindHit> findText(const report::TbndPreviewPages& pages, const QString& text,
                              Qt::CaseSensitivity caseSensitivity);

// The texts of page `index` as drawn, memo by memo in drawing order, one a
// line: what a screen reader reads of the page.
QString pageText(const report::TbndPreviewPages& pages, int index);

} // namespace qir::preview
