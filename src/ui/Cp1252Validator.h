#pragma once

#include <QValidator>

// The log database speaks Windows-1252. A character it cannot carry would
// reach the server as "?" and silently search for something else, and a zero
// character would cut the statement short; the text fields refuse both.
namespace qir::ui {

class Cp1252Validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// True when every character of `text` can travel to the database as is.
bool fitsWindows1252(const QString& text);

} // namespace qir::ui
