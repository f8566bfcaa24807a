#pragma once

#include <QLineEdit>

// The masked date and time fields of the filter panel. The search reads
// them as a fixed-width text: separators kept and every unfilled digit
// position a blank, so an untouched date field reads "  /  /    ". A line
// edit's own text() drops unfilled positions ("12//"), so that form is built
// from what the field shows instead.
namespace qir::ui {

class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Date, Time };

    MaskedEdit(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // The field's text as the search reads it ("12/  /    ", "08:30").
    QString maskedText() const;

private:
    Kind kind_;
};

} // namespace qir::ui
