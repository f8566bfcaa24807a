#pragma once

#include <QFont>
#include <QString>

// The designed look names two Windows faces, a small bitmap sans serif for
// text and a compact sans serif for button captions. Neither exists on a
// typical Linux system; one installed family stands in for both, chosen
// here and nowhere else.
namespace qir::ui {

// The installed family used for every text of the viewer's windows.
QString interfaceFamily();

// The interface family at `pixelHeight` (the em height in pixels; 11 px is
// 8 pt at 96 dpi, 13 px is 10 pt, 16 px is 12 pt).
QFont interfaceFont(int pixelHeight, bool bold = false);

// Captions of the picture buttons and the wait window's labels: 11 px, bold.
QFont buttonFont();

} // namespace qir::ui
