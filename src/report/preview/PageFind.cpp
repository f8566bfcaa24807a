/*
 * Searches the prepared pages for a text and extracts each page's text for screen readers. Both
 * functions read every memo with a style and non-empty text, in band and object order. Both
 * present the text as drawn: the total-pages macro is replaced by the page count and CR-LF pairs
 * become spaces. findText also places each hit's memo rectangle on the paper.
 */
#include "report/preview/PageFind.h"

#include "report/prepared/TbndPreviewPages.h"
#include "report/template/ReportUnits.h"

namespace qir::preview {
namespace {

QString withTotalPages(QString text, int totalPages) {
    // The replacement ignores case: with 12 pages, "Page 3 of [totalpages#]" reads "Page 3 of 12".
    return text.replace(QLatin1String("[TotalPages#]"), QString::number(totalPages),
                        Qt::CaseInsensitive);
}

} // namespace

std::vector<FindHit> findText(const report::TbndPreviewPages& pages, const QString& text,
                              Qt::CaseSensitivity caseSensitivity) {
    std::vector<FindHit> hits;
    if (text.isEmpty())
        return hits;
    const int total = pages.count();
    for (int i = 0; i < total; ++i) {
        const auto page = pages.page(i);
        // Margins are stored in millimetres. The page's data area starts at the left and top
        // margins, and band and object positions are offsets within it, so the hit rectangle is
        // relative to the paper corner.
        const QPointF dataArea(page->leftMargin * report::kScreenPixelsPerMm,
                               page->topMargin * report::kScreenPixelsPerMm);
        for (const auto& band : page->bands) {
            for (const auto& o : band.objects) {
                // Objects without a style carry no text and are skipped.
                if (o.style < 0 || o.text.isEmpty())
                    continue;
                QString drawn = withTotalPages(o.text, total);
                // Only CR-LF pairs are replaced, so a search for "a b" matches a memo drawn as "a"
                // and "b" on two lines.
                drawn.replace(QLatin1String("\r\n"), QLatin1String(" "));
                if (drawn.contains(text, caseSensitivity)) {
                    hits.push_back(
                        {i, QRectF(dataArea + QPointF(band.left + o.left, band.top + o.top),
                                   QSizeF(o.width, o.height))});
                }
            }
        }
    }
    return hits;
}

QString pageText(const report::TbndPreviewPages& pages, int index) {
    // An index outside the pages, including −1 for no page, yields an empty text.
    if (index < 0 || index >= pages.count())
        return {};
    QStringList lines;
    for (const auto& band : pages.page(index)->bands) {
        for (const auto& o : band.objects) {
            if (o.style >= 0 && !o.text.isEmpty())
                lines << withTotalPages(o.text, pages.count())
                             .replace(QLatin1String("\r\n"), QLatin1String(" "));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qir::preview
