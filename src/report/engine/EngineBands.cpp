// Showing a band: filling, stretching, the fit test and output.
#include "report/engine/TbndEngine.h"
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/text/TextLayout.h"

#include <algorithm>
#include <exception>

namespace qir::report {
namespace {

// Returns null for any object that is not a memo.
TbndMemoView* asMemo(TbndView* v) {
    return dynamic_cast<TbndMemoView*>(v);
}

// Edges that only touch do not count: a at left 0, width 10, and b at left 10 give 10 < 10, which
// is false, so they do not overlap.
bool overlapsHorizontally(const TbndView& a, const TbndView& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width;
}

// Only numeric zeros count; a string or byte array that converts to 0 is kept, so a text memo
// still prints "0".
bool isZero(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 0 && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray;
}

// HideZeros blanks a zero value; SuppressRepeated blanks a text equal to the
// one the memo printed last in this data band's run.
void applyValueSuppression(TbndMemoView& memo) {
    // The zero test runs first; a blanked zero then reaches the repeat test below as empty text.
    if (memo.hideZeros && memo.value.isValid() && isZero(memo.value))
        memo.memo.clear();
    if (memo.suppressRepeated) {
        const QString text = memo.text();
        // An empty text is never blanked and is still recorded, so the next non-empty text prints
        // even if it equals the one before the gap.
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
    // The first line of a master data band or group header never forces its own page break.
    const bool firstRowOfData =
        (band->kind() == BandKind::MasterData || band->kind() == BandKind::GroupHeader) &&
        lineN == 1;
    // A page break is made only for a visible band and never when the band is already at the page
    // start.
    if (band->startNewPage && band->visible && !fromPageStart && !firstRowOfData)
        newPage();

    // fillBand may stretch band.height; restoreBand puts this design value back after output.
    const double designHeight = band->height;
    const SavedState saved = fillBand(*band);
    // The previous output band is put back afterwards, also on an exception, so a showBand reached
    // from inside this one leaves the outer band current.
    TbndBand* previousOutput = outputBand_;
    outputBand_ = band;
    try {
        if (band->visible) {
            const double dataRoom = pageHeight_ - footerHeight();
            // With page height 1000 and footer 100, dataRoom is 900; a band 950 high is split even
            // without allowSplit, because no page could hold it whole.
            if (freeSpace() < band->height && !fromPageStart) {
                if ((band->allowSplit && !band->keepTogether) || band->height > dataRoom) {
                    // A band that may not split still starts on a fresh page first, unless
                    // curLineThrough_ is at most 1.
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
        // printed is false here, so no after-print scripts run for a band whose output failed.
        restoreBand(*band, saved, designHeight, false);
        throw;
    }
    outputBand_ = previousOutput;
    restoreBand(*band, saved, designHeight);
}

// Captures visibility, frame and, for memos, font and fill colour, so changes a script makes can
// be undone after the band prints.
TbndEngine::ScriptedLook TbndEngine::lookOf(const TbndView& object) {
    const TbndMemoView* memo = dynamic_cast<const TbndMemoView*>(&object);
    return {object.visible, object.frame, memo ? std::optional<TbndFont>(memo->font) : std::nullopt,
            memo ? memo->fillColor : QString()};
}

void TbndEngine::restoreLook(TbndView& object, const ScriptedLook& look) {
    object.visible = look.visible;
    object.frame = look.frame;
    // Font and fill colour are restored only when a font was captured, which happens only for
    // memos.
    if (TbndMemoView* memo = asMemo(&object); memo && look.font) {
        memo->font = *look.font;
        memo->fillColor = look.fillColor;
    }
}

// Runs onBeforePrint and scripts for the band and then for each object, fetches memo data,
// stretches memos and moves objects below them. It returns what restoreBand needs to undo all of
// it.
TbndEngine::SavedState TbndEngine::fillBand(TbndBand& band) {
    SavedState saved;
    saved.objects.reserve(band.objects.size());
    if (report_.onBeforePrint)
        report_.onBeforePrint(band);
    if (scripts_ && !band.scripts.empty()) {
        // Visibility is recorded after onBeforePrint but before the band's scripts, so restoreBand
        // undoes only what the scripts changed.
        saved.bandVisible = band.visible;
        scripts_->beforePrint(band);
    }
    // When the band is hidden, its objects' handlers are skipped, and restoreBand then skips their
    // afterPrint too.
    saved.objectsFilled = band.visible;
    if (scripts_)
        saved.looks.resize(band.objects.size());
    for (const auto& object : band.objects) {
        saved.objects.push_back(
            {object->left, object->top, object->width, object->height, std::nullopt});
        TbndMemoView* memo = asMemo(object.get());
        // Texts of data-field memos are not saved; those of other memos are put back after
        // fetching and scripts have changed them.
        if (memo && !memo->isDataFieldMemo())
            saved.objects.back().memoText = memo->memo;
        // Geometry is saved for every object even in a hidden band, so the saved entries keep the
        // same index as band.objects.
        if (!band.visible)
            continue;
        if (report_.onBeforePrint)
            report_.onBeforePrint(*object);
        bool textSet = false;
        if (scripts_ && !object->scripts.empty()) {
            // looks uses the same index as band.objects; entries stay empty for objects without
            // scripts.
            saved.looks[saved.objects.size() - 1] = lookOf(*object);
            textSet = scripts_->beforePrint(*object);
        }
        // A handler's text stands in for a data-field memo's value.
        if (memo && object->visible && !(textSet && memo->isDataFieldMemo())) {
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
        // With a height of 20 and a needed height of 35, shift becomes 15 and the memo grows to
        // 35.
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
            // Positions are compared with the saved design geometry, so a move made for one grown
            // object does not change which objects count as below another.
            const double originalBottom = saved.objects[g].top + saved.objects[g].height;
            for (std::size_t o = 0; o < band.objects.size(); ++o) {
                const TbndView& other = *band.objects[o];
                // Objects with ShiftMode::Never, or starting above the grown object's original
                // bottom, stay put; WhenOverlapped objects move only if they overlap it
                // horizontally. An object below two memos that grew by 15 and 30 moves 30.
                if (o == g || other.shiftMode == ShiftMode::Never ||
                    saved.objects[o].top < originalBottom)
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
    // The band's height becomes the lowest object bottom, which can also be less than the design
    // height.
    if (band.stretched && !band.objects.empty()) {
        double bottom = 0;
        for (const auto& object : band.objects)
            bottom = std::max(bottom, object->bottom());
        band.height = bottom;
    }
    // Runs after the band's height is settled, so MaxHeight objects reach down to the stretched
    // band bottom.
    for (const auto& object : band.objects) {
        if (object->stretchMode == StretchMode::MaxHeight)
            object->height = band.height - object->top;
    }
    return saved;
}

// Runs after-print handlers only when printed is true, and object handlers only if they were
// filled. It then puts back geometry, memo texts, looks, band visibility and height, and rethrows
// a handler failure last.
void TbndEngine::restoreBand(TbndBand& band, const SavedState& saved, double designHeight,
                             bool printed) {
    // A failing after-print handler ends the run, but the band is put back
    // first.
    std::exception_ptr failure;
    if (scripts_ && printed) {
        try {
            if (saved.objectsFilled) {
                for (const auto& object : band.objects) {
                    if (!object->scripts.empty())
                        scripts_->afterPrint(*object);
                }
            }
            if (!band.scripts.empty())
                scripts_->afterPrint(band);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Bounded by both sizes, so a list of band objects that changed size does not index past
    // either one.
    for (std::size_t i = 0; i < band.objects.size() && i < saved.objects.size(); ++i) {
        TbndView& object = *band.objects[i];
        const SavedObject& s = saved.objects[i];
        object.left = s.left;
        object.top = s.top;
        object.width = s.width;
        object.height = s.height;
        if (TbndMemoView* memo = asMemo(&object); memo && s.memoText)
            memo->memo = *s.memoText;
        if (i < saved.looks.size() && saved.looks[i])
            restoreLook(object, *saved.looks[i]);
    }
    if (saved.bandVisible)
        band.visible = *saved.bandVisible;
    band.height = designHeight;
    if (failure)
        std::rethrow_exception(failure);
}

// Places the band at curY_ and skips invisible objects. Memos keep their placed text and an
// interned style, pictures keep picture and scale, and any other object keeps its frame's line
// width and colour.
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
    // At the start of a page, a band whose name the current page already has is not added a second
    // time.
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
