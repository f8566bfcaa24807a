/*
 * Implements object edits on a DesignDocument. Each public function checks its input, then calls
 * edit() once, so the change lands as one undo command or, when it alters nothing, as none.
 * Geometry changes end in setGeometry, which holds every rectangle inside its band through
 * keptInside; moveBy, resizeBy, align and equalSize build new rectangles from the current ones
 * through reshapeEach. Objects are looked up by ObjectRef on each call, so refs whose band or
 * object has gone are skipped. Copy and paste carry objects as a serialized one-page template, so
 * pasted bytes pass through the template reader.
 */
#include "designer/model/ObjectEdits.h"

#include "designer/model/EditRefused.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qir::designer {
namespace {

using report::TbndBand;
using report::TbndView;

// Pixels at 96 dpi, as all rectangles here.
constexpr double kMinimumSide = 1; // pixels: smaller objects cannot be grasped

// `rect` inside the band: not left of it, not past its right edge, not
// above its top; at least one pixel each way but lines, which are one edge.
QRectF keptInside(QRectF rect, const TbndBand& band, bool line) {
    // Band width 500, rect x 480 width 50 height 0.5, not a line: width stays 50, height becomes
    // 1, left becomes 450. A line may keep width 0 (vertical) and height 0.
    const double minimum = line ? 0 : kMinimumSide;
    // max(band.width, minimum) keeps clamp's upper bound at or above its lower bound even when the
    // band is narrower than one pixel, as std::clamp requires.
    rect.setWidth(std::clamp(rect.width(), line ? 0.0 : minimum, std::max(band.width, minimum)));
    rect.setHeight(std::max(rect.height(), minimum));
    rect.moveLeft(std::clamp(rect.left(), 0.0, std::max(0.0, band.width - rect.width())));
    // Only the top is held; nothing here limits the bottom against the band's height.
    rect.moveTop(std::max(rect.top(), 0.0));
    return rect;
}

QRectF rectOf(const TbndView& v) {
    return {v.left, v.top, v.width, v.height};
}

void place(TbndView& v, const QRectF& r) {
    v.left = r.left();
    v.top = r.top();
    v.width = r.width();
    v.height = r.height();
}

bool isLine(const TbndView& v) {
    return dynamic_cast<const report::TbndLineView*>(&v) != nullptr;
}

// The sys-memo test comes first so that such a view is copied as its own type rather than as a
// plain memo. Any view that is none of the three is copied as a line.
std::unique_ptr<TbndView> clone(const TbndView& v) {
    if (const auto* s = dynamic_cast<const report::TbndSysMemoView*>(&v))
        return std::make_unique<report::TbndSysMemoView>(*s);
    if (const auto* m = dynamic_cast<const report::TbndMemoView*>(&v))
        return std::make_unique<report::TbndMemoView>(*m);
    if (const auto* p = dynamic_cast<const report::TbndPictureView*>(&v))
        return std::make_unique<report::TbndPictureView>(*p);
    return std::make_unique<report::TbndLineView>(static_cast<const report::TbndLineView&>(v));
}

} // namespace

double snapped(double value, double step) {
    // Value 17 with step 5 gives round(3.4) × 5 = 15. A step of 0 or below leaves the value as it
    // is.
    return step > 0 ? std::round(value / step) * step : value;
}

QRectF snapped(const QRectF& rect, double step) {
    const double left = snapped(rect.left(), step);
    const double top = snapped(rect.top(), step);
    // Edges are snapped, not the size. Left 3 and right 17 with step 5 become 5 and 15, so the
    // width goes from 14 to 10.
    return {left, top, snapped(rect.right(), step) - left, snapped(rect.bottom(), step) - top};
}

ObjectRef addObject(DesignDocument& document, const QString& bandName, NewObject kind,
                    const QRectF& rect, const QByteArray& picture) {
    TbndBand* band = document.band(bandName);
    // Refused before a name is taken or anything changes.
    if (!band)
        throw EditRefused(QString(), QStringLiteral("Escolha a banda do novo objeto"));
    std::unique_ptr<TbndView> view;
    QString prefix;
    switch (kind) {
    case NewObject::Memo:
        view = std::make_unique<report::TbndMemoView>();
        prefix = QStringLiteral("Memo");
        break;
    case NewObject::Line:
        view = std::make_unique<report::TbndLineView>();
        prefix = QStringLiteral("Line");
        break;
    case NewObject::Picture: {
        const QString format = report::pictureFormat(picture);
        // The file must have a recognised format and also decode, so a PNG that is cut short is
        // refused too.
        if (format.isEmpty() || QImage::fromData(picture, format.toLatin1().constData()).isNull())
            throw EditRefused(QStringLiteral("Figura"),
                              QStringLiteral("A figura precisa ser um arquivo PNG ou JPEG"));
        auto p = std::make_unique<report::TbndPictureView>();
        p->picture = picture;
        view = std::move(p);
        prefix = QStringLiteral("Picture");
        break;
    }
    }
    view->name = document.uniqueName(prefix);
    QRectF r = rect;
    // A new line lies along the top edge of the rectangle drawn.
    if (kind == NewObject::Line)
        r.setHeight(0);
    place(*view, keptInside(r, *band, kind == NewObject::Line));
    // The ref is built here because view is moved into the band inside the lambda.
    const ObjectRef ref{bandName, view->name};
    document.edit(QStringLiteral("Inserir %1").arg(view->name),
                  [&](report::TbndReport&) { band->objects.push_back(std::move(view)); });
    return ref;
}

void deleteObjects(DesignDocument& document, const std::vector<ObjectRef>& refs) {
    // Refs whose band or object is gone are skipped. If none matched, edit() sees no change and
    // pushes nothing.
    document.edit(QStringLiteral("Excluir"), [&](report::TbndReport&) {
        for (const ObjectRef& ref : refs) {
            if (TbndBand* band = document.band(ref.band)) {
                std::erase_if(band->objects, [&](const auto& o) { return o->name == ref.object; });
            }
        }
    });
}

void setGeometry(DesignDocument& document, const std::vector<std::pair<ObjectRef, QRectF>>& moves,
                 const QString& text) {
    document.edit(text, [&](report::TbndReport&) {
        for (const auto& [ref, rect] : moves) {
            TbndBand* band = document.band(ref.band);
            TbndView* view = band ? band->findObject(ref.object) : nullptr;
            if (view) {
                QRectF r = rect;
                // A line at least as wide as it is high is horizontal and keeps its height, so a
                // resize cannot thicken it. A taller one keeps the height it is given.
                if (isLine(*view) && view->width >= view->height)
                    r.setHeight(view->height);
                place(*view, keptInside(r, *band, isLine(*view)));
            }
        }
    });
}

// Each object of `refs` still in the template gets the rectangle `reshaped`
// makes of its own, as one edit.
template <typename Reshape>
static void reshapeEach(DesignDocument& document, const std::vector<ObjectRef>& refs,
                        const QString& label, Reshape reshaped) {
    // The new rectangles are computed from the current geometry before edit() runs. Refs that no
    // longer resolve are left out.
    std::vector<std::pair<ObjectRef, QRectF>> moves;
    for (const ObjectRef& ref : refs) {
        if (const TbndView* v = document.object(ref))
            moves.push_back({ref, reshaped(rectOf(*v))});
    }
    setGeometry(document, moves, label);
}

void moveBy(DesignDocument& document, const std::vector<ObjectRef>& refs, QPointF delta) {
    // A move past the edge stops there. With band width 500, an object 40 wide at left 450 moved
    // by 100 ends at left 460.
    reshapeEach(document, refs, QStringLiteral("Mover"),
                [&](const QRectF& r) { return r.translated(delta); });
}

void resizeBy(DesignDocument& document, const std::vector<ObjectRef>& refs, QSizeF delta) {
    reshapeEach(document, refs, QStringLiteral("Redimensionar"), [&](QRectF r) {
        // A negative delta that would take a side below one pixel is raised back to one by
        // keptInside; a line may go to zero.
        r.setSize(r.size() + delta);
        return r;
    });
}

void align(DesignDocument& document, const std::vector<ObjectRef>& refs, Alignment how) {
    // With fewer than two objects there is nothing to align to.
    if (refs.size() < 2)
        return;
    // The anchor is also in refs; aligning it to itself leaves it where it is.
    const TbndView* anchor = document.object(refs.front());
    if (!anchor)
        return;
    const QRectF a = rectOf(*anchor);
    reshapeEach(document, refs, QStringLiteral("Alinhar"), [&](QRectF r) {
        switch (how) {
        case Alignment::Left:
            r.moveLeft(a.left());
            break;
        case Alignment::Right:
            r.moveRight(a.right());
            break;
        case Alignment::Top:
            r.moveTop(a.top());
            break;
        case Alignment::Bottom:
            r.moveBottom(a.bottom());
            break;
        case Alignment::HorizontalCentre:
            // Anchor left 100, width 60 has centre 130. An object 20 wide moves to left 120.
            r.moveLeft(a.center().x() - r.width() / 2);
            break;
        case Alignment::VerticalCentre:
            r.moveTop(a.center().y() - r.height() / 2);
            break;
        }
        return r;
    });
}

void equalSize(DesignDocument& document, const std::vector<ObjectRef>& refs, SameSize how) {
    if (refs.size() < 2)
        return;
    const TbndView* anchor = document.object(refs.front());
    if (!anchor)
        return;
    // Copied before the edit so that every object gets the anchor's size as it was before.
    const double width = anchor->width;
    const double height = anchor->height;
    reshapeEach(document, refs, QStringLiteral("Mesmo tamanho"), [&](QRectF r) {
        // Both sets width and height; Width leaves the height and Height leaves the width.
        if (how != SameSize::Height)
            r.setWidth(width);
        if (how != SameSize::Width)
            r.setHeight(height);
        return r;
    });
}

// Refs are moved one at a time, so their order matters. From A B C, bringing [A, B] to the front
// gives C A B, and sending [B, C] to the back gives C B A.
static void reorder(DesignDocument& document, const std::vector<ObjectRef>& refs, bool front) {
    document.edit(
        front ? QStringLiteral("Trazer para a frente") : QStringLiteral("Enviar para trás"),
        [&](report::TbndReport&) {
            for (const ObjectRef& ref : refs) {
                TbndBand* band = document.band(ref.band);
                if (!band)
                    continue;
                auto& objects = band->objects;
                const auto it = std::find_if(objects.begin(), objects.end(),
                                             [&](const auto& o) { return o->name == ref.object; });
                if (it == objects.end())
                    continue;
                auto taken = std::move(*it);
                // The iterator is erased while taken still owns the object, then it is reinserted
                // at one end.
                objects.erase(it);
                if (front)
                    objects.push_back(std::move(taken));
                else
                    objects.insert(objects.begin(), std::move(taken));
            }
        });
}

void bringToFront(DesignDocument& document, const std::vector<ObjectRef>& refs) {
    reorder(document, refs, true);
}

void sendToBack(DesignDocument& document, const std::vector<ObjectRef>& refs) {
    reorder(document, refs, false);
}

// A report of one page and one band holding copies of the objects: the
// template reader checks a pasted fragment as it checks any template.
QByteArray copyObjects(const DesignDocument& document, const std::vector<ObjectRef>& refs) {
    // Refs that no longer resolve are skipped; with none left, the fragment holds one empty band.
    report::TbndReport fragment;
    auto page = std::make_unique<report::TbndReportPage>();
    auto band = std::make_unique<report::TbndHeader>();
    band->name = QStringLiteral("Clipboard");
    for (const ObjectRef& ref : refs) {
        if (const TbndView* v = document.object(ref))
            band->objects.push_back(clone(*v));
    }
    page->bands.push_back(std::move(band));
    fragment.pages.push_back(std::move(page));
    return report::saveTemplate(fragment);
}

std::vector<ObjectRef> pasteObjects(DesignDocument& document, const QString& bandName,
                                    const QByteArray& fragmentXml, QPointF offset) {
    // The band is checked before the fragment is read, so a paste with no target band is refused
    // even for good bytes.
    TbndBand* band = document.band(bandName);
    if (!band)
        throw EditRefused(QString(), QStringLiteral("Escolha a banda onde colar"));
    report::TbndReport fragment;
    // A reader error becomes an EditRefused with no field and the reader's message.
    try {
        report::loadTemplate(fragment, fragmentXml);
    } catch (const report::ReportError& e) {
        throw EditRefused(QString(), e.message());
    }
    std::vector<std::unique_ptr<TbndView>> pasted;
    // Objects are taken from every report page and band of the fragment, in order.
    for (auto* page : fragment.reportPages()) {
        for (auto& b : page->bands) {
            for (auto& o : b->objects)
                pasted.push_back(std::move(o));
        }
    }
    std::vector<ObjectRef> refs;
    document.edit(QStringLiteral("Colar"), [&](report::TbndReport&) {
        for (auto& view : pasted) {
            // Trailing digits are dropped: "Memo12" gives prefix "Memo" and then the first free
            // Memo<N>. A name of only digits falls back to "Memo".
            QString prefix = view->name;
            prefix.remove(QRegularExpression(QStringLiteral("\\d+$")));
            // uniqueName runs after each earlier pasted object has been appended, so two pasted
            // objects both named Memo1 get different names.
            view->name = document.uniqueName(prefix.isEmpty() ? QStringLiteral("Memo") : prefix);
            // The offset is applied first, then the rectangle is held inside the target band.
            place(*view, keptInside(rectOf(*view).translated(offset), *band, isLine(*view)));
            refs.push_back({bandName, view->name});
            band->objects.push_back(std::move(view));
        }
    });
    return refs;
}

} // namespace qir::designer
