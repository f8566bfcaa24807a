#pragma once

#include <QColor>
#include <QFlags>

// How `DBGrid1DrawColumnCell` colours a data cell of the result grid.
namespace qir::ui {

// The drawing state the grid hands to a cell, as the grid component of the
// suite's platform describes it: only the exact combinations {Selected},
// {Focused} and {Selected, Focused} mark the current cell.
enum class CellDrawFlag {
    Selected = 0x1, // the cell is in the grid's selection (the current cell)
    Focused = 0x2,  // the cell is the current cell of a focused grid
    Fixed = 0x4,    // a title or indicator cell
};
Q_DECLARE_FLAGS(CellDrawState, CellDrawFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(CellDrawState)

struct CellColours {
    QColor background;
    QColor text;
    friend bool operator==(const CellColours&, const CellColours&) = default;
};

inline const QColor kOddRowColour(215, 232, 227);
inline const QColor kEvenRowColour(245, 250, 248);
inline const QColor kCurrentCellColour(255, 255, 206);

// `recNo` is the painted row's record number in the result set's current
// order, so the stripes run from the top whatever the sort.
CellColours DBGrid1DrawColumnCell(int recNo, CellDrawState state);

} // namespace qir::ui
