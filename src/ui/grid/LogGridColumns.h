#pragma once

#include "resultset/FieldValue.h"

#include <QString>
#include <array>

class QFontMetrics;

// The columns of the result grid `DBGrid1` and how a value looks in a cell.
namespace qir::ui {

struct LogGridColumn {
    const char* title; // shown in the title row
    const char* field; // the result set's column
    // Width in pixels, or 0 when the column is as wide as its field's
    // display length (see displayLengthWidth).
    int width;
    // Display length in characters of a field whose width is not set.
    int displayLength;
};

// DATA, HORA, ACAO, TABELA, USUARIO, left to right. ID, MODULO and LOG are
// not shown.
inline constexpr std::array<LogGridColumn, 5> kLogGridColumns{{
    {"DATA", "DATA", 65, 0},
    {"HORA", "HORA", 50, 0},
    {"ACAO", "ACAO", 60, 0},
    {"TABELA", "TABELA", 0, 255},
    {"USUARIO", "USUARIO", 0, 30},
}};

// A column without a set width: the display length times the width of the
// digit "0" in the grid font, plus 4 pixels, and never narrower than its
// title (plus the same 4 pixels) in the title font.
int displayLengthWidth(int displayLength, const QFontMetrics& gridFont, const QString& title,
                       const QFontMetrics& titleFont);

// The width a column starts with.
int initialColumnWidth(const LogGridColumn& column, const QFontMetrics& gridFont,
                       const QFontMetrics& titleFont);

// A value as the grid and the detail fields show it: dates dd/mm/yyyy,
// times hh:mm:ss (milliseconds dropped), texts decoded from Windows-1252,
// null as empty text.
QString displayText(const rs::FieldValue& value);

} // namespace qir::ui
