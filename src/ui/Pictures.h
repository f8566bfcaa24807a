#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The pictures of the windows: SVG files in this library's resource
// (images/), each drawn 1:1 at the size its width and height give.
namespace qir::ui {

// images/<name>.svg (e.g. "buttons/search") drawn at `side` x `side` pixels.
QImage picture(const QString& name, int side);

// The program's icon, the search button's picture (a log card under a
// magnifying glass), as SVG text for the desktop's icon theme.
QByteArray applicationIconSvg();

// The program's icon drawn at `side` x `side` pixels.
QImage applicationIcon(int side);

} // namespace qir::ui
