/*
 * Shows the report page for design: paper, margins, rulers and a stack of bands, each under a
 * caption strip. relayout turns the document's bands and objects into a one-page prepared report,
 * which a PageRenderer draws; outlines, handles and drag previews are painted over it. Mouse and
 * arrow-key input select objects and move, resize or change band heights through document edits. A
 * drag is only previewed until release, when the edit is made. When the document changes, vanished
 * objects and bands leave the selection and the layout is rebuilt. Template pixels times zoom_
 * give widget pixels.
 */
#include "designer/DesignCanvas.h"

#include "designer/model/BandEdits.h"
#include "designer/model/EditRefused.h"
#include "designer/model/ObjectEdits.h"
#include "designer/model/Properties.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/render/PageRenderer.h"
#include "report/template/ReportError.h"
#include "report/template/ReportUnits.h"
#include "report/text/TextLayout.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace qir::designer {
namespace {

// These sizes are in widget pixels and do not change with zoom, so band captions keep their height
// at any zoom.
constexpr double kRuler = 24;      // widget pixels
constexpr double kPaperInset = 16; // between the rulers and the paper
constexpr double kCaption = 15;    // a band's caption strip
constexpr double kHandle = 6;      // the resize handle's side
constexpr double kEdgeGrip = 3;    // how near a band's lower edge a drag takes it

// What a memo shows in the designer: its text, a data-field memo its field.
QString designText(const report::TbndMemoView& memo) {
    // A data-field memo shows its source: data set Orders and field Total give [Orders."Total"].
    if (memo.isDataFieldMemo())
        return QStringLiteral("[%1.\"%2\"]").arg(memo.dataSet, memo.dataField);
    return memo.text();
}

} // namespace

DesignCanvas::DesignCanvas(DesignDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), pages_(std::make_unique<report::TbndPreviewPages>()),
      renderer_(std::make_unique<report::PageRenderer>(document.report().measurer())) {
    setObjectName(QStringLiteral("designCanvas"));
    setAccessibleName(QStringLiteral("Página"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The edit has already happened, so selected references are checked against the document
    // before the layout is rebuilt around them.
    connect(&document_, &DesignDocument::changed, this, [this] {
        // An undo may take away what was selected.
        std::erase_if(selection_, [this](const ObjectRef& r) { return !document_.object(r); });
        if (!currentBand_.isEmpty() && !document_.band(currentBand_))
            currentBand_.clear();
        relayout();
        emit selectionChanged();
    });
    relayout();
}

DesignCanvas::~DesignCanvas() = default;

void DesignCanvas::setZoom(double zoom) {
    // For example, 5 becomes 4 and 0.1 becomes 0.25.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    relayout();
}

double DesignCanvas::gridStep() const {
    // The grid step is one millimetre in template pixels, used both for snapping and as the
    // arrow-key step.
    return report::kScreenPixelsPerMm;
}

void DesignCanvas::setSnapToGrid(bool on) {
    snap_ = on;
    update();
}

void DesignCanvas::setSelection(std::vector<ObjectRef> refs) {
    selection_ = std::move(refs);
    // The current band follows the first selected object.
    if (!selection_.empty())
        currentBand_ = selection_.front().band;
    update();
    emit selectionChanged();
}

QString DesignCanvas::currentBand() const {
    // With a selection, the band of the first selected object is current, whatever currentBand_
    // holds.
    if (!selection_.empty())
        return selection_.front().band;
    return currentBand_;
}

void DesignCanvas::setCurrentBand(const QString& band) {
    currentBand_ = band;
    selection_.clear();
    update();
    emit selectionChanged();
}

void DesignCanvas::selectNext(bool backwards) {
    const std::vector<ObjectRef> all = document_.objectsInOrder();
    if (all.empty())
        return;
    auto it =
        selection_.empty() ? all.end() : std::find(all.begin(), all.end(), selection_.front());
    // Starting with nothing selected, forward begins at -1, so the first object comes next, and
    // backwards begins at 0, so the last object comes next.
    std::ptrdiff_t index = it == all.end() ? (backwards ? 0 : -1) : it - all.begin();
    const auto n = static_cast<std::ptrdiff_t>(all.size());
    // Adding n before the second modulo keeps the index positive, because C++ % keeps the sign:
    // with n = 3, 0 - 1 gives ((-1 % 3) + 3) % 3 = 2, and from 2 forward (3 % 3) gives 0.
    index = ((index + (backwards ? -1 : 1)) % n + n) % n;
    setSelection({all[static_cast<std::size_t>(index)]});
}

bool DesignCanvas::focusNextPrevChild(bool next) {
    // Tab walks the objects while the page has the focus.
    if (hasFocus()) {
        // Tab passes next = true, which walks forward; Shift+Tab walks back.
        selectNext(!next);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

QSize DesignCanvas::sizeHint() const {
    // The hint leaves an inset to the right of and below the paper, to match the one on the left
    // and top.
    return QSizeF(pageOrigin_.x() + paperSize_.width() + kPaperInset,
                  pageOrigin_.y() + paperSize_.height() + kPaperInset)
        .toSize();
}

// Places the paper, the data area and the bands, and makes the page the
// renderer draws: each band's objects with their design texts, at the
// band's place in the stack.
void DesignCanvas::relayout() {
    const report::TbndReportPage& page = document_.page();
    const bool portrait = page.orientation == report::Orientation::Portrait;
    // In landscape the paper's width and height are swapped.
    const double paperW = (portrait ? page.paperWidth : page.paperHeight);
    const double paperH = (portrait ? page.paperHeight : page.paperWidth);
    const double mm = report::kScreenPixelsPerMm * zoom_;
    pageOrigin_ = QPointF(kRuler + kPaperInset, kRuler + kPaperInset);
    // Margins are in millimetres, while band sizes and the data area width are in template pixels
    // and are scaled by zoom_ alone.
    dataAreaOrigin_ = pageOrigin_ + QPointF(page.leftMargin * mm, page.topMargin * mm);
    const double areaWidth = page.dataAreaWidth() * zoom_;

    pages_->clear();
    report::PreparedPage prepared;
    prepared.paperWidth = paperW;
    prepared.paperHeight = paperH;
    prepared.leftMargin = page.leftMargin;
    prepared.topMargin = page.topMargin;
    pages_->addPage(prepared);

    bands_.clear();
    double y = dataAreaOrigin_.y();
    for (const report::TbndBand* band : document_.bandsInOrder()) {
        BandPlace place;
        place.name = band->name;
        place.caption = QRectF(dataAreaOrigin_.x(), y, areaWidth, kCaption);
        // Captions take fixed widget pixels, so each band's area starts below its caption.
        y += kCaption;
        place.area = QRectF(dataAreaOrigin_.x(), y, areaWidth, band->height * zoom_);
        y += band->height * zoom_;
        bands_.push_back(place);

        report::PreparedBand pb;
        pb.name = band->name;
        pb.className = band->className();
        // The top is the band's place in the stack in template pixels, captions included, so the
        // renderer draws each band under its strip. At zoom 2, a first band 100 high has top 15 /
        // 2 = 7.5, and the second has (15 + 200 + 15) / 2 = 115.
        pb.top = (place.area.top() - dataAreaOrigin_.y()) / zoom_;
        pb.width = band->width;
        pb.height = band->height;
        for (const auto& view : band->objects) {
            report::PreparedObject o;
            o.name = view->name;
            o.className = view->className();
            o.left = view->left;
            o.top = view->top;
            o.width = view->width;
            o.height = view->height;
            if (const auto* memo = dynamic_cast<const report::TbndMemoView*>(view.get())) {
                o.text = designText(*memo);
                o.style = pages_->internStyle(report::MemoTextStyle::of(*memo));
            } else if (const auto* pic = dynamic_cast<const report::TbndPictureView*>(view.get())) {
                o.picture = pic->picture;
                o.pictureScale = pic->scale;
            } else {
                // Any object that is neither a memo nor a picture is drawn from its frame's width
                // and colour.
                o.lineWidth = view->frame.width;
                o.lineColor = view->frame.color;
            }
            pb.objects.push_back(std::move(o));
        }
        pages_->addBand(std::move(pb));
    }
    // The paper grows with the stack when the captions push it past its foot.
    paperSize_ =
        QSizeF(paperW * mm, std::max(paperH * mm, y - pageOrigin_.y() + page.bottomMargin * mm));
    updateGeometry();
    // The canvas resizes itself so a new zoom or band stack shows in full.
    resize(sizeHint());
    update();
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const QRectF paper(pageOrigin_, paperSize_);
    p.fillRect(paper, Qt::white);
    // The margins.
    const report::TbndReportPage& page = document_.page();
    // The data area reaches down to the paper's foot less the bottom margin, so it grows with the
    // paper.
    const QRectF area(dataAreaOrigin_,
                      QSizeF(page.dataAreaWidth() * zoom_,
                             paper.bottom() -
                                 page.bottomMargin * report::kScreenPixelsPerMm * zoom_ -
                                 dataAreaOrigin_.y()));
    p.setPen(QPen(QColor(0xb0, 0xb0, 0xff), 1, Qt::DashLine));
    p.drawRect(area);
    for (const BandPlace& band : bands_) {
        // currentBand() is used instead of currentBand_, so the band of the selected object is
        // highlighted.
        const bool current = currentBand() == band.name;
        p.fillRect(band.caption, current ? QColor(0xc8, 0xdc, 0xf0) : QColor(0xe8, 0xe8, 0xe8));
        const report::TbndBand* b = document_.band(band.name);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        p.drawText(band.caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   band.name + QStringLiteral(": ") + bandKindName(b->kind()));
        drawGrid(p, band.area);
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.drawLine(band.area.bottomLeft(), band.area.bottomRight());
    }
    // Objects are drawn after the grid, and rulers are drawn last so they stay on top at the
    // edges.
    drawObjects(p);
    drawRulers(p);
    if (drag_ == Drag::Rubber) {
        p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(pressAt_, dragAt_).normalized());
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void DesignCanvas::drawGrid(QPainter& p, const QRectF& area) const {
    // At zoom 1 the dots are 5 × kScreenPixelsPerMm widget pixels apart.
    const double step = gridStep() * zoom_ * 5; // a dot every 5 mm
    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1));
    for (double x = area.left(); x <= area.right(); x += step)
        for (double y = area.top(); y <= area.bottom(); y += step)
            p.drawPoint(QPointF(x, y));
}

void DesignCanvas::drawObjects(QPainter& p) {
    try {
        renderer_->drawPage(p, *pages_, 0, pageOrigin_, zoom_, false);
    } catch (const report::ReportError& e) {
        p.setPen(Qt::red);
        // A render error takes the place of the objects, and the outlines below are still drawn so
        // they can be selected.
        p.drawText(QRectF(pageOrigin_, paperSize_), Qt::AlignCenter, e.message());
    }
    // Outlines show where objects are (memos without text have none else);
    // the selection has a handle for resizing.
    for (const ObjectRef& ref : document_.objectsInOrder()) {
        const QRectF r = objectRect(ref);
        const bool selected =
            std::find(selection_.begin(), selection_.end(), ref) != selection_.end();
        p.setPen(QPen(selected ? QColor(Qt::blue) : QColor(0xd0, 0xd0, 0xd0), 1,
                      selected ? Qt::SolidLine : Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (selected) {
            p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle / 2, kHandle / 2),
                              QSizeF(kHandle, kHandle)),
                       Qt::blue);
            if (drag_ == Drag::Move || drag_ == Drag::Resize) {
                // The preview converts the drag to template pixels, snaps it and converts it back,
                // so the ghost lands where the release will put the object.
                const QPointF d(snappedDelta((dragAt_ - pressAt_).x() / zoom_) * zoom_,
                                snappedDelta((dragAt_ - pressAt_).y() / zoom_) * zoom_);
                QRectF ghost = r;
                // A move shifts the whole rectangle, while a resize shifts only its bottom-right
                // corner.
                if (drag_ == Drag::Move)
                    ghost.translate(d);
                else
                    ghost.setBottomRight(ghost.bottomRight() + d);
                p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
                p.drawRect(ghost);
            }
        }
    }
}

void DesignCanvas::drawRulers(QPainter& p) const {
    const double mm = report::kScreenPixelsPerMm * zoom_;
    p.fillRect(QRectF(0, 0, width(), kRuler), QColor(0xf0, 0xf0, 0xe0));
    p.fillRect(QRectF(0, 0, kRuler, height()), QColor(0xf0, 0xf0, 0xe0));
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 7));
    // There is one tick per millimetre: a long one every 10 with the centimetre number, except at
    // 0, and a middle one every 5. For example, i = 20 is labelled 2.
    for (int i = 0; pageOrigin_.x() + i * mm <= pageOrigin_.x() + paperSize_.width(); ++i) {
        const double x = pageOrigin_.x() + i * mm;
        const double tick = i % 10 == 0 ? 10 : (i % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(x, kRuler - tick), QPointF(x, kRuler));
        if (i % 10 == 0 && i > 0)
            p.drawText(QPointF(x + 2, 10), QString::number(i / 10)); // centimetres
    }
    for (int i = 0; pageOrigin_.y() + i * mm <= pageOrigin_.y() + paperSize_.height(); ++i) {
        const double y = pageOrigin_.y() + i * mm;
        const double tick = i % 10 == 0 ? 10 : (i % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(kRuler - tick, y), QPointF(kRuler, y));
        if (i % 10 == 0 && i > 0)
            p.drawText(QPointF(2, y - 2), QString::number(i / 10));
    }
}

QRectF DesignCanvas::objectRect(const ObjectRef& ref) const {
    const report::TbndView* v = document_.object(ref);
    for (const BandPlace& band : bands_) {
        if (v && band.name == ref.band) {
            return QRectF(
                band.area.topLeft() + QPointF(v->left, v->top) * zoom_,
                QSizeF(std::max(v->width * zoom_, 2.0), std::max(v->height * zoom_, 2.0)));
        }
    }
    // An object or band that does not exist gives an empty rectangle, which contains no point.
    return {};
}

std::optional<ObjectRef> DesignCanvas::objectAt(QPointF pos) const {
    const std::vector<ObjectRef> all = document_.objectsInOrder();
    // The last drawn is on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // The 2-pixel margin lets a click just outside a thin object still hit it.
        if (objectRect(*it).adjusted(-2, -2, 2, 2).contains(pos))
            return *it;
    }
    return std::nullopt;
}

const DesignCanvas::BandPlace* DesignCanvas::bandAt(QPointF pos) const {
    for (const BandPlace& band : bands_) {
        if (band.caption.united(band.area).contains(pos))
            return &band;
    }
    return nullptr;
}

const DesignCanvas::BandPlace* DesignCanvas::bandEdgeAt(QPointF pos) const {
    for (const BandPlace& band : bands_) {
        // The grip reaches kEdgeGrip pixels above and below the band's lower edge, within the
        // band's width.
        if (std::abs(pos.y() - band.area.bottom()) <= kEdgeGrip && pos.x() >= band.area.left() &&
            pos.x() <= band.area.right())
            return &band;
    }
    return nullptr;
}

double DesignCanvas::snappedDelta(double templatePixels) const {
    // Without snapping, the distance passes through unchanged.
    return snap_ ? snapped(templatePixels, gridStep()) : templatePixels;
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    pressAt_ = dragAt_ = event->position();
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    for (const ObjectRef& ref : selection_) {
        const QRectF r = objectRect(ref);
        // The handle's hit area is twice the drawn size, centred on the corner. It is tested
        // before objects, so the handle wins over an object beneath it.
        if (QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle))
                .contains(pressAt_)) {
            drag_ = Drag::Resize;
            return;
        }
    }
    if (const auto hit = objectAt(pressAt_)) {
        auto it = std::find(selection_.begin(), selection_.end(), *hit);
        // Shift or Ctrl toggles the clicked object. A plain click on an already selected object
        // keeps the whole selection, so all of it moves.
        if (adding) {
            if (it == selection_.end())
                selection_.push_back(*hit);
            else
                selection_.erase(it);
        } else if (it == selection_.end()) {
            selection_ = {*hit};
        }
        if (!selection_.empty())
            currentBand_ = selection_.front().band;
        // Deselecting the last object with a modifier starts no drag.
        drag_ = selection_.empty() ? Drag::None : Drag::Move;
        update();
        emit selectionChanged();
        return;
    }
    // A band edge is only grabbed where there is no object.
    if (const BandPlace* edge = bandEdgeAt(pressAt_)) {
        drag_ = Drag::BandHeight;
        dragBand_ = edge->name;
        return;
    }
    // An empty spot starts a rubber band, which adds to the selection when Shift or Ctrl is held.
    if (!adding)
        selection_.clear();
    if (const BandPlace* band = bandAt(pressAt_))
        currentBand_ = band->name;
    drag_ = Drag::Rubber;
    update();
    emit selectionChanged();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) {
        // The cursor shape hints at a band edge while no button drag is running.
        setCursor(bandEdgeAt(event->position()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    dragAt_ = event->position();
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    dragAt_ = event->position();
    // drag_ is reset before any edit is made, so an edit that is refused still ends the drag.
    const Drag drag = std::exchange(drag_, Drag::None);
    const QPointF delta(snappedDelta(toTemplate(dragAt_ - pressAt_).x()),
                        snappedDelta(toTemplate(dragAt_ - pressAt_).y()));
    try {
        switch (drag) {
        case Drag::Move:
            // A click without movement makes no move edit.
            if (!delta.isNull())
                moveBy(document_, selection_, delta);
            break;
        case Drag::Resize:
            resizeBy(document_, selection_, QSizeF(delta.x(), delta.y()));
            break;
        case Drag::BandHeight:
            if (const report::TbndBand* band = document_.band(dragBand_)) {
                const double height =
                    std::clamp(snapped(band->height + toTemplate(dragAt_ - pressAt_).y(),
                                       snap_ ? gridStep() : 0),
                               minimumBandHeight(*band), maximumBandHeight(document_));
                setBandProperty(document_, dragBand_, BandProperty::Height, height);
            }
            break;
        case Drag::Rubber: {
            const QRectF rubber = QRectF(pressAt_, dragAt_).normalized();
            // A rubber band no more than 2 pixels in both directions is taken as a click and
            // selects nothing.
            if (rubber.width() > 2 || rubber.height() > 2) {
                for (const ObjectRef& ref : document_.objectsInOrder()) {
                    if (rubber.intersects(objectRect(ref)) &&
                        std::find(selection_.begin(), selection_.end(), ref) == selection_.end())
                        selection_.push_back(ref);
                }
                emit selectionChanged();
            }
            break;
        }
        case Drag::None:
            break;
        }
    } catch (const EditRefused& e) {
        // A refused edit is explained in a tooltip at the release point; the document stays as it
        // was.
        QToolTip::showText(mapToGlobal(dragAt_.toPoint()), e.message(), this);
    }
    update();
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    const bool size = event->modifiers() & Qt::ControlModifier;
    // Shift moves by one template pixel and otherwise by the grid step. Arrow steps are not
    // snapped.
    const double step = fine ? 1.0 : gridStep();
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        d = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        d = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        d = QPointF(0, step);
        break;
    default:
        // Other keys go on to QWidget, so that shortcuts and other input still work.
        QWidget::keyPressEvent(event);
        return;
    }
    if (selection_.empty())
        return;
    try {
        if (size)
            resizeBy(document_, selection_, QSizeF(d.x(), d.y()));
        else
            moveBy(document_, selection_, d);
    } catch (const EditRefused&) {
    }
}

} // namespace qir::designer
