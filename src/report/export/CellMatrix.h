#pragma once

#include "report/export/ExportDocument.h"

#include <vector>

// Table formats (spreadsheets, HTML, RTF, CSV) place objects in a grid whose
// column and row boundaries are the objects' edges: every memo becomes one
// cell, merged over the grid cells its rectangle covers (a picture too), and
// lines become cell borders. Edges closer than a tolerance are one boundary, so objects
// that are meant to align do.
namespace qir::exports {

inline constexpr double kEdgeTolerance = 2.0; // 96-dpi pixels

// Sorted boundaries of a set of coordinates, close values joined.
class EdgeSet {
public:
    void add(double value) { values_.push_back(value); }
    void finish(double tolerance = kEdgeTolerance);

    int count() const { return static_cast<int>(edges_.size()); }
    double at(int index) const { return edges_.at(static_cast<std::size_t>(index)); }
    const std::vector<double>& edges() const { return edges_; }
    // The boundary `value` belongs to. REQUIRES: finish() was called.
    int indexOf(double value) const;

private:
    std::vector<double> values_;
    std::vector<double> edges_;
    double tolerance_ = kEdgeTolerance;
};

struct GridLine {
    bool present = false;
    double width = 1.0; // 96-dpi pixels
    QColor color = Qt::black;
};

struct MatrixCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    ExportObject object;
};

// One page laid out on the document's columns.
class PageMatrix {
public:
    PageMatrix(std::vector<ExportObject> objects, const EdgeSet& columns);

    int rowCount() const { return rows_.count() - 1 > 0 ? rows_.count() - 1 : 0; }
    int columnCount() const { return columnCount_; }
    double rowTop(int row) const { return rows_.at(row); }
    double rowHeight(int row) const { return rows_.at(row + 1) - rows_.at(row); }

    // Cells ordered by row, then column.
    const std::vector<MatrixCell>& cells() const { return cells_; }
    // Border along the top of grid row `row` (0..rowCount()) in `column`.
    const GridLine& topLine(int row, int column) const;
    // Border along the left of grid column `column` (0..columnCount()) in `row`.
    const GridLine& leftLine(int row, int column) const;

    // No cell starts in or covers the row and no border runs along it.
    bool rowIsEmpty(int row) const;

    // The row's positions from left to right: a cell that starts here, a
    // cell of an earlier row that reaches down into it (`continued`), or one
    // empty grid cell.
    struct Slot {
        int column = 0;
        int columnSpan = 1;
        const MatrixCell* cell = nullptr;
        bool continued = false;
    };
    std::vector<Slot> rowSlots(int row) const;

private:
    GridLine& topLineRef(int row, int column);
    GridLine& leftLineRef(int row, int column);
    void placeMemo(ExportObject&& memo, const EdgeSet& columns);
    void placeLine(const ExportObject& line, const EdgeSet& columns);

    EdgeSet rows_;
    int columnCount_ = 0;
    std::vector<MatrixCell> cells_;
    std::vector<int> owner_;          // rowCount x columnCount: cell index or -1
    std::vector<GridLine> topLines_;  // (rowCount + 1) x columnCount
    std::vector<GridLine> leftLines_; // rowCount x (columnCount + 1)
};

// The column boundaries of every object of `pages`.
void addColumnEdges(EdgeSet& columns, const std::vector<ExportObject>& objects);

} // namespace qir::exports
