#include "ui/MaskedEdit.h"

namespace qir::ui {
namespace {

// Positions not yet typed show this character; only digits can be typed, so
// it never stands for real input.
constexpr char16_t kBlankMark = u'_';

} // namespace

MaskedEdit::MaskedEdit(Kind kind, QWidget* parent) : QLineEdit(parent), kind_(kind) {
    setInputMask(kind == Kind::Date ? QStringLiteral("99/99/9999;_") : QStringLiteral("99:99;_"));
}

QString MaskedEdit::maskedText() const {
    QString shown = displayText();
    shown.replace(QChar(kBlankMark), QLatin1Char(' '));
    return shown;
}

} // namespace qir::ui
