#pragma once

#include <QImage>
#include <QPixmap>

// The pictures beside the captions of the picture buttons, SVG files in
// images/buttons/: each is a small document card with a sign that says what
// the button does. Every picture has a greyed twin for the disabled button.
namespace qir::ui {

enum class ButtonPicture {
    Search,    // card with a magnifying glass
    NewSearch, // card with a star
    Print,     // card with a printer
    ExportXml, // card with gears
    Exit,      // card with a large arrow pointing right
    First,     // card with a curved arrow at its lower left
    Prior,     // card with an arrow pointing left at its lower left
    Next,      // card with an arrow pointing right at its lower right
    Last,      // card with a curved arrow at its lower right
};

// Side of every picture, in pixels.
inline constexpr int kPictureSize = 26;

// The picture in colour, transparent around the drawing.
QImage drawButtonPicture(ButtonPicture picture);

// `image` washed out to light greys, transparency kept.
QImage greyedTwin(const QImage& image);

// Both forms, drawn once and kept.
QPixmap buttonPicture(ButtonPicture picture, bool greyed);

} // namespace qir::ui
