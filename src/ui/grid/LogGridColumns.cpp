#include "ui/grid/LogGridColumns.h"

#include "app/Windows1252.h"

#include <QFontMetrics>
#include <QTime>

#include <algorithm>

namespace qir::ui {

int displayLengthWidth(int displayLength, const QFontMetrics& gridFont, const QString& title,
                       const QFontMetrics& titleFont) {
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

namespace {

struct DisplayVisitor {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(double v) const { return QString::number(v, 'g', 15); }
    QString operator()(rs::DayNumber day) const {
        return rs::dateFromDayNumber(day).toString(QStringLiteral("dd/MM/yyyy"));
    }
    QString operator()(rs::TimeOfDay time) const {
        // Whole seconds: the long time form has no fraction.
        const int seconds = static_cast<int>(time.ms / 1000);
        return QTime(seconds / 3600, seconds / 60 % 60, seconds % 60).toString(QStringLiteral("hh:mm:ss"));
    }
    QString operator()(const QByteArray& text) const { return cp1252::toUnicode(text); }
};

} // namespace

QString displayText(const rs::FieldValue& value) { return std::visit(DisplayVisitor{}, value); }

} // namespace qir::ui
