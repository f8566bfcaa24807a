// Showing a band: filling, stretching, the fit test and output.
#include "report/engine/TbndEngine.h"
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/text/TextLayout.h"

#include <algorithm>

namespace qir::report {
namespace {

TbndMemoView* asMemo(TbndView* v) {
    return dynamic_cast<TbndMemoView*>(v);
}

bool overlapsHorizontally(const TbndView& a, const TbndView& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width;
}

bool isZero(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 0 && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray;
}

// HideZeros blanks a zero value; SuppressRepeated blanks a text equal to the
// one the memo printed last in this data band's run.
void applyValueSuppression(TbndMemoView& memo) {
    if (memo.hideZeros && memo.value.isValid() && isZero(memo.value))
        memo.memo.clear();
    if (memo.suppressRepeated) {
        const QString text = memo.text();
        if (!text.isEmpty() && text == memo.lastPrintedText)
            memo.memo.clear();
        else
            memo.lastPrintedText = text;
    }
}

} // namespace

void TbndEngine::showBand(TbndBand* band, bool fromPageStart, int lineN) {
    if (!band)
        return;
    const bool firstRowOfData =
        (band->kind() == BandKind::MasterData || band->kind() == BandKind::GroupHeader) &&
        lineN == 1;
    if (band->startNewPage && band->visible && !fromPageStart && !firstRowOfData)
        newPage();

    const double designHeight = band->height;
    const SavedState saved = fillBand(*band);
    TbndBand* previousOutput = outputBand_;
    outputBand_ = band;
    try {
        if (band->visible) {
            const double dataRoom = pageHeight_ - footerHeight();
            if (freeSpace() < band->height && !fromPageStart) {
                if ((band->allowSplit && !band->keepTogether) || band->height > dataRoom) {
                    if (!band->allowSplit && curLineThrough_ > 1)
                        newPage();
                    splitOutput(*band);
                } else {
                    newPage();
                    outputBand(*band, fromPageStart);
                }
            } else {
                outputBand(*band, fromPageStart);
            }
        }
    } catch (...) {
        outputBand_ = previousOutput;
        restoreBand(*band, saved, designHeight);
        throw;
    }
    outputBand_ = previousOutput;
    restoreBand(*band, saved, designHeight);
}

TbndEngine::SavedState TbndEngine::fillBand(TbndBand& band) {
    SavedState saved;
    saved.reserve(band.objects.size());
    if (report_.onBeforePrint)
        report_.onBeforePrint(band);
    for (const auto& object : band.objects) {
        saved.push_back({object->left, object->top, object->width, object->height, std::nullopt});
        TbndMemoView* memo = asMemo(object.get());
        if (memo && !memo->isDataFieldMemo())
            saved.back().memoText = memo->memo;
        if (!band.visible)
            continue;
        if (report_.onBeforePrint)
            report_.onBeforePrint(*object);
        if (memo && object->visible) {
            fetchMemoData(*memo, *this);
            applyValueSuppression(*memo);
        }
    }

    // Stretching: objects only grow.
    std::vector<double> shift(band.objects.size(), 0.0);
    bool grew = false;
    for (std::size_t i = 0; i < band.objects.size(); ++i) {
        TbndView& object = *band.objects[i];
        TbndMemoView* memo = asMemo(&object);
        if (!object.visible || !object.canStretch() || !memo)
            continue;
        const MemoTextStyle style = MemoTextStyle::of(*memo);
        TextLayout layout(report_.measurer(), style);
        const double needed = layout.neededHeight(memo->memo, memo->width);
        if (needed > object.height) {
            shift[i] = needed - object.height;
            object.height = needed;
            grew = true;
        }
    }
    if (grew) {
        // Objects below a grown one move down by its growth; an object below
        // several moves by the largest.
        std::vector<double> moveBy(band.objects.size(), 0.0);
        for (std::size_t g = 0; g < band.objects.size(); ++g) {
            if (shift[g] == 0)
                continue;
            const TbndView& grown = *band.objects[g];
            const double originalBottom = saved[g].top + saved[g].height;
            for (std::size_t o = 0; o < band.objects.size(); ++o) {
                const TbndView& other = *band.objects[o];
                if (o == g || other.shiftMode == ShiftMode::Never || saved[o].top < originalBottom)
                    continue;
                if (other.shiftMode == ShiftMode::WhenOverlapped &&
                    !overlapsHorizontally(grown, other))
                    continue;
                moveBy[o] = std::max(moveBy[o], shift[g]);
            }
        }
        for (std::size_t o = 0; o < band.objects.size(); ++o)
            band.objects[o]->top += moveBy[o];
    }
    if (band.stretched && !band.objects.empty()) {
        double bottom = 0;
        for (const auto& object : band.objects)
            bottom = std::max(bottom, object->bottom());
        band.height = bottom;
    }
    for (const auto& object : band.objects) {
        if (object->stretchMode == StretchMode::MaxHeight)
            object->height = band.height - object->top;
    }
    return saved;
}

void TbndEngine::restoreBand(TbndBand& band, const SavedState& saved, double designHeight) {
    for (std::size_t i = 0; i < band.objects.size() && i < saved.size(); ++i) {
        TbndView& object = *band.objects[i];
        object.left = saved[i].left;
        object.top = saved[i].top;
        object.width = saved[i].width;
        object.height = saved[i].height;
        if (TbndMemoView* memo = asMemo(&object); memo && saved[i].memoText)
            memo->memo = *saved[i].memoText;
    }
    band.height = designHeight;
}

PreparedBand TbndEngine::snapshot(const TbndBand& band, double height,
                                  const std::vector<PlacedObject>& objects) {
    PreparedBand prepared;
    prepared.name = band.name;
    prepared.className = band.className();
    prepared.left = 0;
    prepared.top = curY_;
    prepared.width = band.width;
    prepared.height = height;
    prepared.objects.reserve(objects.size());
    TbndPreviewPages& pages = report_.previewPages();
    for (const PlacedObject& placed : objects) {
        const TbndView& object = *placed.view;
        if (!object.visible)
            continue;
        PreparedObject o;
        o.name = object.name;
        o.className = object.className();
        o.left = object.left;
        o.top = placed.top;
        o.width = object.width;
        o.height = placed.height;
        if (const auto* memo = dynamic_cast<const TbndMemoView*>(&object)) {
            o.text = placed.text;
            o.style = pages.internStyle(MemoTextStyle::of(*memo));
        } else if (const auto* picture = dynamic_cast<const TbndPictureView*>(&object)) {
            o.picture = picture->picture;
            o.pictureScale = picture->scale;
        } else {
            o.lineWidth = object.frame.width;
            o.lineColor = object.frame.color;
        }
        prepared.objects.push_back(std::move(o));
    }
    return prepared;
}

void TbndEngine::appendBand(PreparedBand prepared, bool fromPageStart) {
    TbndPreviewPages& pages = report_.previewPages();
    if (fromPageStart && pages.currentPageHasBand(prepared.name))
        return;
    pages.addBand(std::move(prepared));
}

std::vector<PlacedObject> TbndEngine::asTheyStand(const TbndBand& band) {
    std::vector<PlacedObject> objects;
    objects.reserve(band.objects.size());
    for (const auto& o : band.objects)
        objects.push_back(PlacedObject::asItStands(*o));
    return objects;
}

void TbndEngine::outputBand(const TbndBand& band, bool fromPageStart) {
    appendBand(snapshot(band, band.height, asTheyStand(band)), fromPageStart);
    curY_ += band.height;
}

} // namespace qir::report
