/*
 * Picks a grid cell's colours: rows are striped by record-number parity, and the current-cell
 * colour is used for only three exact states.
 */
#include "ui/grid/CellColours.h"

namespace qir::ui {

CellColours DBGrid1DrawColumnCell(int recNo, CellDrawState state) {
    CellColours colours{(recNo & 1) ? kOddRowColour : kEvenRowColour, Qt::black};
    const CellDrawState selected = CellDrawFlag::Selected;
    const CellDrawState focused = CellDrawFlag::Focused;
    // Exact equality, not bit tests: any state that includes Fixed is never treated as current.
    if (state == selected || state == focused || state == (selected | focused))
        colours.background = kCurrentCellColour;
    return colours;
}

} // namespace qir::ui
