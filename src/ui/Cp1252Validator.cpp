#include "ui/Cp1252Validator.h"

#include "app/Windows1252.h"

namespace qir::ui {

bool fitsWindows1252(const QString& text) {
    const QByteArray bytes = cp1252::fromUnicode(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() == 0)
            return false;
        if (bytes.at(i) == '?' && text.at(i) != QLatin1Char('?'))
            return false;
    }
    return true;
}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    return fitsWindows1252(input) ? Acceptable : Invalid;
}

} // namespace qir::ui
