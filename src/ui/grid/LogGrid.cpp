#include "ui/grid/LogGrid.h"

#include "core/ErrorReport.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "ui/Fonts.h"
#include "ui/grid/CellColours.h"
#include "ui/grid/LogGridColumns.h"
#include "ui/grid/LogGridModel.h"
#include "ui/grid/RowIndicatorHeader.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace qir::ui {
namespace {

// Lines between the columns; the grid draws none between rows.
const QColor kColumnLineColour(192, 192, 192);

// Paints the data cells with the colours of DBGrid1DrawColumnCell and the
// field text the grid's standard way: left-aligned, 2 pixels in, clipped.
class LogCellDelegate final : public QStyledItemDelegate {
public:
    explicit LogCellDelegate(QTableView& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Without row selection the grid's selection is its current cell.
        CellDrawState state;
        if (index == grid_.currentIndex()) {
            state |= CellDrawFlag::Selected;
            if (grid_.hasFocus())
                state |= CellDrawFlag::Focused;
        }
        const CellColours colours = DBGrid1DrawColumnCell(index.row() + 1, state);

        const QRect cell = option.rect;
        painter->save();
        painter->setClipRect(cell);
        painter->fillRect(cell, colours.background);
        painter->setPen(colours.text);
        // The marked entry of a window of surrounding entries is bold.
        QFont font = option.font;
        if (index.data(Qt::FontRole).toBool())
            font.setBold(true);
        painter->setFont(font);
        painter->drawText(cell.adjusted(2, 0, -2, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->setPen(kColumnLineColour);
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {64, option.fontMetrics.height() + 3};
    }

private:
    const QTableView& grid_;
};

} // namespace

LogGrid::LogGrid(rs::DataLink& dsLog, QWidget* parent)
    : QTableView(parent), model_(new LogGridModel(this)), indicator_(new RowIndicatorHeader(this)) {
    setObjectName(QStringLiteral("DBGrid1"));
    const QFont gridFont = interfaceFont(11);
    setFont(gridFont);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false); // column lines come from the delegate, row lines are not drawn
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control, as everywhere else in the
    // window; the arrow keys move between the cells.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new LogCellDelegate(*this));
    setCornerButtonEnabled(false);

    setVerticalHeader(indicator_);
    const int rowHeight = QFontMetrics(gridFont).height() + 3;
    indicator_->setMinimumSectionSize(1);
    indicator_->setDefaultSectionSize(rowHeight);

    QHeaderView* titles = horizontalHeader();
    titles->setFont(gridFont);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setMinimumSectionSize(1);

    setModel(model_);
    // Widths are set once: a width the user drags stays for later searches.
    const QFontMetrics metrics(gridFont);
    for (int c = 0; c < static_cast<int>(kLogGridColumns.size()); ++c)
        titles->resizeSection(
            c, initialColumnWidth(kLogGridColumns[static_cast<std::size_t>(c)], metrics, metrics));

    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { runReported([&] { DBGrid1TitleClick(column); }, window()); });
    // The table view selects a whole row on an indicator click, which single
    // cell selection refuses; moving the current cell to the row is what a
    // click there means.
    connect(indicator_, &QHeaderView::sectionPressed, this, [this](int row) {
        setCurrentIndex(model_->index(row, std::max(currentIndex().column(), 0)));
    });
    connect(model_, &LogGridModel::currentRecordChanged, this, &LogGrid::followCurrentRecord);
    model_->follow(dsLog);
}

// The model leaves the link by itself; the link may already be gone when a
// window destroys its members before its child widgets.
LogGrid::~LogGrid() = default;

int LogGrid::rowHeight() const {
    return indicator_->defaultSectionSize();
}

void LogGrid::DBGrid1TitleClick(int column) {
    // Let the click's own painting finish before a long sort blocks the thread.
    QCoreApplication::processEvents();
    rs::ResultSet* cdsPesq = model_->resultSet();
    if (!cdsPesq)
        return;
    cdsPesq->setIndexFieldNames(LogGridModel::fieldName(column));
    if (cdsPesq->isActive())
        cdsPesq->first();
}

void LogGrid::followCurrentRecord(int recNo) {
    indicator_->setCurrentRow(recNo - 1);
    if (recNo <= 0)
        return;
    const int column = std::max(currentIndex().column(), 0);
    const QModelIndex target = model_->index(recNo - 1, column);
    followingSet_ = true;
    if (currentIndex() != target)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    followingSet_ = false;
    scrollTo(target, QAbstractItemView::EnsureVisible);
    viewport()->update();
}

void LogGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Repaint both cells: the current one changes colour.
    viewport()->update();
    if (followingSet_ || !current.isValid())
        return;
    rs::ResultSet* cdsPesq = model_->resultSet();
    if (!cdsPesq || !cdsPesq->isActive() || cdsPesq->recNo() == current.row() + 1)
        return;
    runReported([&] { cdsPesq->setRecNo(current.row() + 1); }, window());
}

void LogGrid::keyPressEvent(QKeyEvent* event) {
    // Typing would start an edit the read-only set refuses; the item view's
    // type-to-find would walk every row. Neither happens: only moves do.
    const bool plainText = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainText || event->key() == Qt::Key_Delete) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void LogGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void LogGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace qir::ui
