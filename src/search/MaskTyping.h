#pragma once

#include <QString>

// What a masked date or time field holds after keys were typed into it,
// worked out without a widget, so that a script's "12" means what those keys
// mean in the window: "12/  /    ".
//
// The rules are those of the line edit the filter panel uses, typing from
// the first position of an empty field: a digit fills the position under
// the cursor and the cursor moves on to the next digit position; a
// separator jumps past the next separator of the mask, unless the cursor has
// just been carried past that very separator; every other key, the space
// included, is ignored, and so is everything typed once the field is full.
namespace qir::search {

// The masks of the filter fields: '9' a digit position, anything else a
// literal separator.
inline const QString kDateMask = QStringLiteral("99/99/9999");
inline const QString kTimeMask = QStringLiteral("99:99");

// The field's text after typing `keys` into `mask`: separators kept, a space
// for every digit position left unfilled.
QString typeIntoMask(const QString& mask, const QString& keys);

inline QString typeIntoDateField(const QString& keys) {
    return typeIntoMask(kDateMask, keys);
}
inline QString typeIntoTimeField(const QString& keys) {
    return typeIntoMask(kTimeMask, keys);
}

} // namespace qir::search
