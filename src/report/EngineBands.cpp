// Showing a band: filling, stretching, the fit test, output and split output.
#include "report/ReportError.h"
#include "report/TbndEngine.h"
#include "report/TbndReport.h"
#include "report/TextLayout.h"

#include <algorithm>
#include <set>

namespace qir::report {
namespace {

// Null when the view is not a memo, so the result serves both as a type test and as a cast.
TbndMemoView* asMemo(TbndView* v) {
    return dynamic_cast<TbndMemoView*>(v);
}

bool overlapsHorizontally(const TbndView& a, const TbndView& b) {
    // Spans are half-open: two views that only touch at an edge do not overlap.
    return a.left < b.left + b.width && b.left < a.left + a.width;
}

bool isZero(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Only a numeric zero counts. A string or byte array that converts to 0, such as "0", is never
    // blanked.
    return ok && d == 0 && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray;
}

// HideZeros blanks a zero value; SuppressRepeated blanks a text equal to the
// one the memo printed last in this data band's run.
void applyValueSuppression(TbndMemoView& memo) {
    if (memo.hideZeros && memo.value.isValid() && isZero(memo.value))
        memo.memo.clear();
    if (memo.suppressRepeated) {
        const QString text = memo.text();
        // An empty text is never a repeat and does not replace the last printed text.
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
    // The first row (lineN 1) of a master data band or group header never forces a new page, and
    // neither does a band shown from the page start.
    const bool firstRowOfData =
        (band->kind() == BandKind::MasterData || band->kind() == BandKind::GroupHeader) && lineN == 1;
    if (band->startNewPage && band->visible && !fromPageStart && !firstRowOfData)
        newPage();

    // Filling may stretch the band, so the design height is kept for restoreBand to put back on
    // every exit, normal or thrown.
    const double designHeight = band->height;
    const SavedState saved = fillBand(*band);
    TbndBand* previousOutput = outputBand_;
    outputBand_ = band;
    try {
        if (band->visible) {
            const double dataRoom = pageHeight_ - footerHeight();
            // A band that fits, or one shown from the page start, is output whole. Otherwise a
            // band that may split and is not kept together, or one taller than a page's whole data
            // area, is split. Any other band moves to a new page and is output whole there.
            if (freeSpace() < band->height && !fromPageStart) {
                if ((band->allowSplit && !band->keepTogether) || band->height > dataRoom) {
                    // A band too tall for any page but not allowed to split starts a new page
                    // first when curLineThrough_ is above 1, and is then split anyway.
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
    // The band's callback runs before band.visible is read, so it can hide the band. Each object's
    // callback runs before that object's visibility is checked.
    if (report_.onBeforePrint)
        report_.onBeforePrint(band);
    for (const auto& object : band.objects) {
        // The geometry of every object is saved, visible or not, by index, so that restoreBand can
        // undo stretching and shifting.
        saved.push_back({object->left, object->top, object->width, object->height});
        TbndMemoView* memo = asMemo(object.get());
        // The text of a memo that is not a data-field memo is saved here and put back by
        // restoreBand; a data-field memo's text is not.
        if (memo && !memo->isDataFieldMemo()) {
            memo->savedMemo = memo->memo;
            memo->hasSavedMemo = true;
        }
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
            // The growth is kept per object for the shift below. Example: a memo 20 high that
            // needs 50 records 30.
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
                // Only objects whose saved top is at or below the grown object's original bottom
                // move. Never objects stay put, and WhenOverlapped objects move only when they
                // overlap the grown object horizontally.
                if (o == g || other.shiftMode == ShiftMode::Never || saved[o].top < originalBottom)
                    continue;
                if (other.shiftMode == ShiftMode::WhenOverlapped && !overlapsHorizontally(grown, other))
                    continue;
                // Example: growths of 30 and 10 above the same object move it by 30, not 40.
                moveBy[o] = std::max(moveBy[o], shift[g]);
            }
        }
        for (std::size_t o = 0; o < band.objects.size(); ++o)
            band.objects[o]->top += moveBy[o];
    }
    if (band.stretched && !band.objects.empty()) {
        // The band height becomes the lowest object bottom, so a stretched band can also end up
        // below its design height.
        double bottom = 0;
        for (const auto& object : band.objects)
            bottom = std::max(bottom, object->bottom());
        band.height = bottom;
    }
    for (const auto& object : band.objects) {
        // This runs after the band height is final, so a MaxHeight object reaches the band's new
        // bottom.
        if (object->stretchMode == StretchMode::MaxHeight)
            object->height = band.height - object->top;
    }
    return saved;
}

void TbndEngine::restoreBand(TbndBand& band, const SavedState& saved, double designHeight) {
    // Restored by index, so the band's object list must stay the same between fillBand and this
    // call.
    for (std::size_t i = 0; i < band.objects.size() && i < saved.size(); ++i) {
        TbndView& object = *band.objects[i];
        object.left = saved[i].left;
        object.top = saved[i].top;
        object.width = saved[i].width;
        object.height = saved[i].height;
        if (TbndMemoView* memo = asMemo(&object); memo && memo->hasSavedMemo) {
            memo->memo = memo->savedMemo;
            memo->hasSavedMemo = false;
        }
    }
    band.height = designHeight;
}

PreparedBand TbndEngine::snapshot(const TbndBand& band, double height, const std::vector<TbndView*>& objects) {
    // The band is placed at curY_ with left 0 and the given height. The visible objects among
    // `objects` are copied in the given order: a memo keeps its current text and an interned
    // style, any other object keeps its frame's width and colour.
    PreparedBand prepared;
    prepared.name = band.name;
    prepared.className = band.className();
    prepared.left = 0;
    prepared.top = curY_;
    prepared.width = band.width;
    prepared.height = height;
    prepared.objects.reserve(objects.size());
    TbndPreviewPages& pages = report_.previewPages();
    for (TbndView* object : objects) {
        if (!object->visible)
            continue;
        PreparedObject o;
        o.name = object->name;
        o.className = object->className();
        o.left = object->left;
        o.top = object->top;
        o.width = object->width;
        o.height = object->height;
        if (const TbndMemoView* memo = asMemo(object)) {
            o.text = memo->text();
            o.style = pages.internStyle(MemoTextStyle::of(*memo));
        } else {
            o.lineWidth = object->frame.width;
            o.lineColor = object->frame.color;
        }
        prepared.objects.push_back(std::move(o));
    }
    return prepared;
}

void TbndEngine::appendBand(PreparedBand prepared, bool fromPageStart) {
    TbndPreviewPages& pages = report_.previewPages();
    // From the page start, a band the current page already holds under the same name is not added
    // again.
    if (fromPageStart && pages.currentPageHasBand(prepared.name))
        return;
    pages.addBand(std::move(prepared));
}

void TbndEngine::outputBand(TbndBand& band, bool fromPageStart) {
    std::vector<TbndView*> objects;
    objects.reserve(band.objects.size());
    for (const auto& o : band.objects)
        objects.push_back(o.get());
    appendBand(snapshot(band, band.height, objects), fromPageStart);
    curY_ += band.height;
}

// Split output: each part fills the free space of its page; a long text is
// cut between lines; objects that fit entirely print with the first part.
void TbndEngine::splitOutput(TbndBand& band) {
    // An object taller than the whole data area can never fit on a page, so it goes into the first
    // part as it is.
    const double dataRoom = pageHeight_ - footerHeight();
    std::vector<TbndView*> pending;
    for (const auto& o : band.objects) {
        if (!o->visible)
            continue;
        pending.push_back(o.get());
        if (TbndMemoView* memo = asMemo(o.get()); memo && o->canStretch()) {
            // Each stretchable memo starts with its whole text still to hand out and its filled
            // height as the height still to show.
            memo->remainingText = RemainingText::of(memo->text());
            memo->remainingHeight = memo->height;
        }
    }

    int partsWithoutProgress = 0;
    while (!pending.empty() && !report_.terminated()) {
        // The count goes up with each part in which nothing was output; two such parts in a row
        // end the loop with this whole-output step.
        if (partsWithoutProgress >= 2) {
            // Even a fresh page takes nothing (an object a little shorter
            // than the data area under a tall page header): output the rest
            // whole rather than begin pages for ever.
            double bottom = 0;
            for (TbndView* object : pending) {
                if (TbndMemoView* memo = asMemo(object); memo && object->canStretch()) {
                    memo->memo = memo->remainingText.toParagraphs();
                    object->height = memo->remainingHeight;
                }
                bottom = std::max(bottom, object->bottom());
            }
            std::vector<TbndView*> ordered;
            // Objects go out in the band's own order, not in the order of pending.
            for (const auto& o : band.objects) {
                if (std::find(pending.begin(), pending.end(), o.get()) != pending.end())
                    ordered.push_back(o.get());
            }
            report_.previewPages().addBand(snapshot(band, bottom, ordered));
            curY_ += bottom;
            break;
        }
        // The free space is also the cut line: an object whose top is above q is at least partly
        // on this page.
        const double q = freeSpace();
        std::vector<TbndView*> part;
        std::vector<std::pair<TbndView*, QString>> partTexts; // memo text for this part
        std::set<TbndView*> movedThisPart;
        std::vector<double> topBefore(pending.size());
        bool progress = false;

        // Pending objects below `above` that overlap it horizontally move
        // down, each at most once per part.
        const auto moveBelow = [&](TbndView* above, double by) {
            for (TbndView* other : pending) {
                // Objects at or above the top of `above` stay put, and movedThisPart stops an
                // object from moving twice when two objects above it overlap it.
                if (other == above || other->top <= above->top || movedThisPart.count(other) ||
                    !overlapsHorizontally(*above, *other))
                    continue;
                other->top += by;
                movedThisPart.insert(other);
            }
        };

        for (std::size_t idx = 0; idx < pending.size();) {
            TbndView* object = pending[idx];
            TbndMemoView* memo = asMemo(object);
            const bool stretchy = memo && object->canStretch();
            topBefore[idx] = object->top;
            TextPart textPart;
            bool tookPart = false;
            if (stretchy) {
                // The memo gets the room from its top down to the cut. When it starts at or below
                // the cut, nothing is taken from it on this page.
                object->height = q - object->top;
                if (object->top < q) {
                    const MemoTextStyle style = MemoTextStyle::of(*memo);
                    TextLayout layout(report_.measurer(), style);
                    textPart = layout.takePart(memo->remainingText, memo->width, object->height);
                    tookPart = true;
                } else {
                    textPart.leftover = object->height;
                }
            }
            // An object goes whole into this part when its full remaining height fits above the
            // cut and, for a memo, no text is left over. It then leaves pending, so idx is not
            // advanced.
            const bool nothingMore = !stretchy || (tookPart && !textPart.hasRest);
            const double fullHeight = stretchy ? memo->remainingHeight : object->height;
            // Example: with q = 100, a top of 40 and a remaining height of 50, the bottom is at
            // 90, which fits.
            if (object->top + fullHeight <= q && nothingMore) {
                if (stretchy) {
                    object->height = memo->remainingHeight;
                    partTexts.emplace_back(object, textPart.lines.join(QStringLiteral("\r\n")));
                }
                part.push_back(object);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(idx));
                // topBefore is erased together with pending so that their indexes stay aligned.
                topBefore.erase(topBefore.begin() + static_cast<std::ptrdiff_t>(idx));
                progress = true;
                continue;
            }
            if (stretchy) {
                if (object->top < q) {
                    moveBelow(object, textPart.leftover);
                    // When the leftover equals the whole room, no line fitted: the memo moves to
                    // the cut with its full remaining height. Otherwise its first lines go into
                    // this part. Example: remaining 150, room 60, leftover 10 leaves a remaining
                    // height of 100.
                    if (textPart.leftover == object->height) {
                        object->top = q;
                        object->height = memo->remainingHeight;
                    } else {
                        const double here = object->height;
                        partTexts.emplace_back(object, textPart.lines.join(QStringLiteral("\r\n")));
                        part.push_back(object);
                        memo->remainingHeight = memo->remainingHeight - here + textPart.leftover;
                        memo->remainingText = std::move(textPart.rest);
                        progress = true;
                    }
                }
                ++idx;
                continue;
            }
            // A fixed object that fits on some page is pushed down to the cut, and the objects
            // below it that overlap it move by the same amount. An object taller than a page is
            // output now.
            if (object->height <= dataRoom) {
                if (object->top < q) {
                    moveBelow(object, q - object->top);
                    object->top = q;
                }
                ++idx;
            } else {
                part.push_back(object);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(idx));
                topBefore.erase(topBefore.begin() + static_cast<std::ptrdiff_t>(idx));
                progress = true;
            }
        }

        // Output the part; a memo shows the lines it has in this part.
        double partHeight = 0;
        for (TbndView* object : part)
            partHeight = std::max(partHeight, object->bottom());
        std::vector<std::pair<TbndMemoView*, QStringList>> texts;
        // Each memo shows only this part's lines while the snapshot is taken, and its full text is
        // put back afterwards.
        for (auto& [object, text] : partTexts) {
            TbndMemoView* memo = asMemo(object);
            texts.emplace_back(memo, memo->memo);
            memo->memo = splitParagraphs(text);
        }
        std::vector<TbndView*> ordered;
        for (const auto& o : band.objects) {
            if (std::find(part.begin(), part.end(), o.get()) != part.end())
                ordered.push_back(o.get());
        }
        PreparedBand prepared = snapshot(band, partHeight, ordered);
        for (auto& [memo, lines] : texts)
            memo->memo = lines;
        report_.previewPages().addBand(std::move(prepared));
        curY_ += partHeight;
        // A part that output anything resets the count to zero.
        partsWithoutProgress = progress ? 0 : partsWithoutProgress + 1;
        // A partly output memo is a part again on the next page: its height
        // is restored below.
        if (!pending.empty())
            newPage();

        for (std::size_t idx = 0; idx < pending.size(); ++idx) {
            TbndView* object = pending[idx];
            // The next page starts at the cut, so remaining objects move up by q. A memo that made
            // no progress in this part goes back to its earlier top. No memo starts above 0, and
            // each memo's height becomes the height it still has to show.
            object->top -= q;
            if (TbndMemoView* memo = asMemo(object); memo && object->canStretch()) {
                if (!progress)
                    object->top = topBefore[idx];
                object->top = std::max(object->top, 0.0);
                object->height = memo->remainingHeight;
            }
        }
    }
}

} // namespace qir::report
