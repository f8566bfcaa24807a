/*
 * Computes the starting pixel widths of the result grid's columns and formats a cell by handing
 * its value to the export's cell text, so the grid, the export and a copied row show the same
 * text.
 */
#include "ui/grid/LogGridColumns.h"

#include "resultexport/ExportColumns.h"

#include <QFontMetrics>
#include <algorithm>

namespace qir::ui {

int displayLengthWidth(int displayLength, const QFontMetrics& gridFont, const QString& title,
                       const QFontMetrics& titleFont) {
    // For example, a display length of 30 with a '0' 7 pixels wide gives 30 * 7 + 4 = 214 pixels,
    // unless the title is wider.
    const int byLength = displayLength * gridFont.horizontalAdvance(QLatin1Char('0')) + 4;
    const int byTitle = titleFont.horizontalAdvance(title) + 4;
    return std::max(byLength, byTitle);
}

int initialColumnWidth(const LogGridColumn& column, const QFontMetrics& gridFont,
                       const QFontMetrics& titleFont) {
    if (column.width > 0)
        return column.width;
    return displayLengthWidth(column.displayLength, gridFont, QString::fromLatin1(column.title),
                              titleFont);
}

// The grid shows a value as the whole-result export and a copied row write it.
QString displayText(const rs::FieldValue& value) {
    return resultexport::cellText(value);
}

} // namespace qir::ui
