#pragma once

#include <QString>

namespace qir::search {

// The eight filters of a search, in the order their conditions appear in the
// statement.
enum class FilterField { StartDate, EndDate, StartTime, EndTime, Action, User, Table, Content };

// What an untouched masked field holds: every digit position a blank, the
// separators kept.
inline const QString kBlankDateText = QStringLiteral("  /  /    ");
inline const QString kBlankTimeText = QStringLiteral("  :  ");

// The texts of the filter fields as the user left them. Dates read
// day/month/year ("dd/mm/yyyy"), times "hh:mm"; the masked fields' texts keep
// their separators and show every unfilled digit as a blank.
struct FilterTexts {
    QString startDate = kBlankDateText;
    QString endDate = kBlankDateText;
    QString startTime = kBlankTimeText;
    QString endTime = kBlankTimeText;
    QString action;
    QString user;
    QString table;
    QString content;
};

} // namespace qir::search
