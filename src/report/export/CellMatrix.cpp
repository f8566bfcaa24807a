/*
 * Builds the grid that table exports lay pages on. EdgeSet gathers raw coordinates, and finish()
 * sorts them and joins close ones into boundaries that indexOf() maps coordinates back to. Column
 * boundaries come from addColumnEdges over the whole document. Each PageMatrix gathers its own row
 * boundaries, allocates its owner and border arrays, and places objects in input order: memos
 * become merged cells and lines become borders. It then sorts the cells by row and column and
 * remaps the owner indices, and rowSlots() and rowIsEmpty() read the finished grid for the
 * writers.
 */
#include "report/export/CellMatrix.h"

#include <algorithm>

namespace qir::exports {

void EdgeSet::finish(double tolerance) {
    tolerance_ = tolerance;
    std::sort(values_.begin(), values_.end());
    edges_.clear();
    for (const double v : values_) {
        // A value is compared with the last kept edge, not with the previous value, so a chain
        // cannot drift. With tolerance 2, the values 0, 1.5 and 3 give the edges 0 and 3.
        if (edges_.empty() || v - edges_.back() > tolerance)
            edges_.push_back(v);
    }
    values_.clear();
    values_.shrink_to_fit();
}

int EdgeSet::indexOf(double value) const {
    // The last boundary not right of value (within the tolerance).
    const auto it = std::upper_bound(edges_.begin(), edges_.end(), value + tolerance_);
    // upper_bound finds the first edge beyond value + tolerance; the one before it is the answer.
    // With edges {0, 3, 10} and tolerance 2, the value 9 gives 2 and 7.5 gives 1. A value below
    // every edge gives -1, which is clamped to 0.
    const int index = static_cast<int>(it - edges_.begin()) - 1;
    return std::max(index, 0);
}

void addColumnEdges(EdgeSet& columns, const std::vector<ExportObject>& objects) {
    for (const ExportObject& o : objects) {
        columns.add(o.rect.left());
        // A vertical line adds only its left x, so it yields one boundary rather than two.
        // Horizontal lines and all other objects add both edges.
        if (o.kind != ObjectKind::Line || o.isHorizontalLine())
            columns.add(o.rect.right());
    }
}

PageMatrix::PageMatrix(std::vector<ExportObject> objects, const EdgeSet& columns)
    : columnCount_(std::max(columns.count() - 1, 0)) {
    for (const ExportObject& o : objects) {
        rows_.add(o.rect.top());
        // A horizontal line adds only its top y, mirroring the column rule above.
        if (o.kind != ObjectKind::Line || !o.isHorizontalLine())
            rows_.add(o.rect.bottom());
    }
    rows_.finish();
    // A line on the last boundary needs a row under it to carry its border.
    const int rows = rowCount();
    owner_.assign(static_cast<std::size_t>(rows * columnCount_), -1);
    // topLines_ has one more row than the grid so that the bottom border of the last row has a
    // slot.
    topLines_.assign(static_cast<std::size_t>((rows + 1) * columnCount_), GridLine{});
    leftLines_.assign(static_cast<std::size_t>(rows * (columnCount_ + 1)), GridLine{});
    // With an empty grid nothing is placed, so cells() stays empty.
    if (rows == 0 || columnCount_ == 0)
        return;
    for (ExportObject& o : objects) {
        if (o.kind == ObjectKind::Line)
            placeLine(o, columns);
        else
            placeMemo(std::move(o), columns);
    }
    std::vector<int> order(cells_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Cells were appended in placement order. The stable sort puts them in row, then column order,
    // and newIndex records where each old index moved so that owner_ keeps pointing at the same
    // cells.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const MatrixCell& x = cells_[std::size_t(a)];
        const MatrixCell& y = cells_[std::size_t(b)];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    std::vector<int> newIndex(cells_.size());
    std::vector<MatrixCell> sorted;
    sorted.reserve(cells_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[std::size_t(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(cells_[std::size_t(order[i])]));
    }
    cells_ = std::move(sorted);
    for (int& owner : owner_) {
        if (owner >= 0)
            owner = newIndex[std::size_t(owner)];
    }
}

std::vector<PageMatrix::Slot> PageMatrix::rowSlots(int row) const {
    std::vector<Slot> result;
    // A cell's columns are contiguous and cover the same columns in every one of its rows, so the
    // walk always reaches a cell at its first column. With 4 columns and a cell at column 1 of
    // span 2, the slots start at columns 0, 1 and 3.
    for (int c = 0; c < columnCount_;) {
        const int owner = owner_.at(static_cast<std::size_t>(row * columnCount_ + c));
        if (owner < 0) {
            result.push_back({c, 1, nullptr, false});
            ++c;
            continue;
        }
        const MatrixCell& cell = cells_.at(static_cast<std::size_t>(owner));
        result.push_back({c, cell.columnSpan, &cell, cell.row != row});
        c += cell.columnSpan;
    }
    return result;
}

GridLine& PageMatrix::topLineRef(int row, int column) {
    // The Ref accessors index without checks and are used only on clamped indices; the const
    // accessors use at() and throw when out of range.
    return topLines_[static_cast<std::size_t>(row * columnCount_ + column)];
}
GridLine& PageMatrix::leftLineRef(int row, int column) {
    return leftLines_[static_cast<std::size_t>(row * (columnCount_ + 1) + column)];
}
const GridLine& PageMatrix::topLine(int row, int column) const {
    return topLines_.at(static_cast<std::size_t>(row * columnCount_ + column));
}
const GridLine& PageMatrix::leftLine(int row, int column) const {
    return leftLines_.at(static_cast<std::size_t>(row * (columnCount_ + 1) + column));
}

namespace {

// [first, last) grid cells between two coordinates; at least one cell, kept
// inside the grid.
std::pair<int, int> span(const EdgeSet& edges, double from, double to, int cells) {
    // With edges {0, 3, 10} and 2 cells, the range 9.5 to 10 gives first = min(2, 1) = 1 and last
    // = 2, so the object covers [1, 2). A zero-width range is widened to one cell.
    int first = std::min(edges.indexOf(from), cells - 1);
    int last = std::min(edges.indexOf(to), cells);
    if (last <= first)
        last = first + 1;
    return {first, last};
}

} // namespace

void PageMatrix::placeMemo(ExportObject&& memo, const EdgeSet& columns) {
    const auto [r0, r1] = span(rows_, memo.rect.top(), memo.rect.bottom(), rowCount());
    const auto [c0, c1] = span(columns, memo.rect.left(), memo.rect.right(), columnCount_);
    auto ownerAt = [this](int r, int c) -> int& {
        return owner_[static_cast<std::size_t>(r * columnCount_ + c)];
    };
    // Only the top-left grid cell decides whether an object overlaps an earlier one. The later
    // object's frame and fill are dropped; only its text survives.
    const int occupant = ownerAt(r0, c0);
    if (occupant >= 0) {
        // Overlapping objects: keep the text, in the cell that was there first.
        QString& text = cells_[static_cast<std::size_t>(occupant)].object.text;
        if (!memo.text.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + memo.text;
        return;
    }
    // Shrink the range to the free part that starts at its top-left cell.
    int lastColumn = c0 + 1;
    // The range first grows rightward along its top row while the cells are free, then downward
    // while the whole width is free, so the cell is always a rectangle that overlaps no earlier
    // cell.
    while (lastColumn < c1 && ownerAt(r0, lastColumn) < 0)
        ++lastColumn;
    int lastRow = r0 + 1;
    for (; lastRow < r1; ++lastRow) {
        bool free = true;
        for (int c = c0; c < lastColumn; ++c)
            free = free && ownerAt(lastRow, c) < 0;
        if (!free)
            break;
    }
    const int index = static_cast<int>(cells_.size());
    cells_.push_back({r0, c0, lastRow - r0, lastColumn - c0, std::move(memo)});
    for (int r = r0; r < lastRow; ++r) {
        for (int c = c0; c < lastColumn; ++c)
            ownerAt(r, c) = index;
    }
    const FrameLines& fr = cells_.back().object.frame;
    const GridLine frameLine{true, fr.width, fr.color};
    // The bottom border is written on the top line of the row below the cell and the right border
    // on the left line of the next column. A later object's border overwrites an earlier one on a
    // shared edge.
    for (int c = c0; c < lastColumn; ++c) {
        if (fr.top)
            topLineRef(r0, c) = frameLine;
        if (fr.bottom)
            topLineRef(lastRow, c) = frameLine;
    }
    for (int r = r0; r < lastRow; ++r) {
        if (fr.left)
            leftLineRef(r, c0) = frameLine;
        if (fr.right)
            leftLineRef(r, lastColumn) = frameLine;
    }
}

void PageMatrix::placeLine(const ExportObject& line, const EdgeSet& columns) {
    const GridLine gridLine{true, line.frame.width, line.frame.color};
    if (line.isHorizontalLine()) {
        // The row index is clamped to rowCount(), the last top-line row, so a line on or below the
        // last boundary becomes the grid's bottom border.
        const int row = std::min(rows_.indexOf(line.rect.top()), rowCount());
        const auto [c0, c1] = span(columns, line.rect.left(), line.rect.right(), columnCount_);
        for (int c = c0; c < c1; ++c)
            topLineRef(row, c) = gridLine;
    } else {
        // The column index is clamped to columnCount(), the rightmost left-line slot, so a line on
        // the right boundary becomes the grid's right border.
        const int column = std::min(columns.indexOf(line.rect.left()), columnCount_);
        const auto [r0, r1] = span(rows_, line.rect.top(), line.rect.bottom(), rowCount());
        for (int r = r0; r < r1; ++r)
            leftLineRef(r, column) = gridLine;
    }
}

bool PageMatrix::rowIsEmpty(int row) const {
    for (int c = 0; c < columnCount_; ++c) {
        if (owner_.at(static_cast<std::size_t>(row * columnCount_ + c)) >= 0)
            return false;
        // The line under the row (the top line of row + 1) also counts, and so does the rightmost
        // vertical border at column columnCount().
        if (topLine(row, c).present || topLine(row + 1, c).present)
            return false;
    }
    for (int c = 0; c <= columnCount_; ++c) {
        if (leftLine(row, c).present)
            return false;
    }
    return true;
}

} // namespace qir::exports
