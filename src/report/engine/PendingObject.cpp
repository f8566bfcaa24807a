/*
 * Turns a split band's visible objects into pending entries and, for each page, takes from each
 * one what fits above the page's free bottom. A memo that can stretch is cut between lines by
 * TextLayout and keeps its remaining text and the height that text needs. Every other object
 * either prints whole or moves down whole, and the objects under it move by the same amount. After
 * taking a part, placedWith shows that part and placedWithRest shows everything that is left.
 */
#include "report/engine/PendingObject.h"

#include "report/template/TemplateBands.h"
#include "report/text/TextLayout.h"

namespace qir::report {
namespace {

// Memo lines are joined and split with CR LF here.
const QString kLineBreak = QStringLiteral("\r\n");

// Lines read back as a memo's text: a closing empty line drops.
QString memoTextOf(const QStringList& lines) {
    return splitParagraphs(lines.join(kLineBreak)).join(kLineBreak);
}

ObjectPart takeWholeOrNothing(PendingObject& object, double partBottom, double dataRoom) {
    ObjectPart part;
    // Prints whole when it ends above partBottom, or when it is taller than a page's data room and
    // so would never fit: a height of 300 with dataRoom 250 is taken here even though it overruns.
    if (object.top + object.height <= partBottom || object.height > dataRoom) {
        part.inPart = true;
        object.finished = true;
        return part;
    }
    // It moves to the next page, and what stands under it with it.
    if (object.top < partBottom) {
        // For example, top 40 and partBottom 100 push the objects below it down by 60.
        part.pushBelow = partBottom - object.top;
        object.top = partBottom;
    }
    return part;
}

ObjectPart takeTextPart(PendingObject& object, double partBottom, TextMeasurer& measurer) {
    ObjectPart part;
    // Starting at or below the free bottom, the memo gives nothing to this page and moves nothing.
    if (object.top >= partBottom)
        return part;
    const auto& memo = static_cast<const TbndMemoView&>(*object.view);
    const MemoTextStyle style = MemoTextStyle::of(memo);
    TextLayout layout(measurer, style);
    const double room = partBottom - object.top;
    TextPart text = layout.takePart(object.rest, memo.width, room);
    // The memo is done only when no text is left over and its rest height also fits. Its height
    // then becomes that rest height.
    if (!text.hasRest && object.top + object.restHeight <= partBottom) {
        part.inPart = true;
        part.lines = std::move(text.lines);
        object.height = object.restHeight;
        object.finished = true;
        return part;
    }
    // The part of the room that the lines taken did not use; the objects under the memo move down
    // by it.
    part.pushBelow = text.leftover;
    if (text.leftover == room) {
        // Not a line fits: the memo begins on the next page.
        object.top = partBottom;
        object.height = object.restHeight;
        return part;
    }
    part.inPart = true;
    part.lines = std::move(text.lines);
    // The part fills the room, and the rest keeps the height that the lines did not use. For
    // example, restHeight 120, room 50 and leftover 10 use 40, so 80 remains, which is 120 − 50 +
    // 10.
    object.height = room;
    object.restHeight = object.restHeight - room + text.leftover;
    object.rest = std::move(text.rest);
    return part;
}

PlacedObject placedAt(const PendingObject& object, double height, QString text) {
    return {object.view, object.top, height, std::move(text)};
}

} // namespace

// Only memos that can stretch split their text, non-stretching memos keep their text whole, and
// other objects carry no text.
std::vector<PendingObject> pendingObjects(const TbndBand& band) {
    std::vector<PendingObject> pending;
    for (const auto& view : band.objects) {
        if (!view->visible)
            continue;
        PendingObject object;
        object.view = view.get();
        object.top = view->top;
        object.height = view->height;
        if (const auto* memo = dynamic_cast<const TbndMemoView*>(view.get())) {
            object.splitsText = memo->canStretch();
            if (object.splitsText) {
                object.rest = RemainingText::of(memo->text());
                object.restHeight = memo->height;
            } else {
                object.ownText = memo->text();
            }
        }
        pending.push_back(std::move(object));
    }
    return pending;
}

ObjectPart takeFittingPart(PendingObject& object, double partBottom, double dataRoom,
                           TextMeasurer& measurer) {
    // Recorded before either branch moves the object down.
    object.topBeforePart = object.top;
    return object.splitsText ? takeTextPart(object, partBottom, measurer)
                             : takeWholeOrNothing(object, partBottom, dataRoom);
}

PlacedObject PendingObject::placedWithRest() const {
    if (splitsText)
        return placedAt(*this, restHeight, rest.toParagraphs().join(kLineBreak));
    return placedAt(*this, height, ownText);
}

PlacedObject PendingObject::placedWith(const ObjectPart& part) const {
    return placedAt(*this, height, splitsText ? memoTextOf(part.lines) : ownText);
}

} // namespace qir::report
