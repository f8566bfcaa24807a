/*
 * Validates text fields by whether cp1252::canEncode accepts the text.
 */
#include "ui/Cp1252Validator.h"

#include "core/Windows1252.h"

namespace qir::ui {

bool fitsWindows1252(const QString& text) {
    return cp1252::canEncode(text);
}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    // There is no Intermediate state: a single character that cannot be encoded rejects the edit
    // outright.
    return fitsWindows1252(input) ? Acceptable : Invalid;
}

} // namespace qir::ui
