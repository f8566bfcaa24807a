#pragma once

#include "search/FilterTexts.h"

#include <QDialog>
#include <optional>

class QLineEdit;

// F9: the template being designed over the installation's log, searched with
// the viewer's filters, in the real preview; over made-up entries when no
// log database is reachable.
namespace qir::designer {

class DesignDocument;

// The viewer's filters, small: dates, user, action, table, content.
class LogFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogFilterDialog(QWidget* parent = nullptr);
    search::FilterTexts filters() const;

private:
    QLineEdit* startDate_;
    QLineEdit* endDate_;
    QLineEdit* user_;
    QLineEdit* action_;
    QLineEdit* table_;
    QLineEdit* content_;
};

// Runs the preview; returns a line for the status bar saying what it showed
// over ("the installation's log", "sample entries: <why>").
QString previewReport(const DesignDocument& document, const search::FilterTexts& filters,
                      QWidget* parent);

} // namespace qir::designer
