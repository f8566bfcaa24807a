#pragma once

#include "report/engine/PlacedObject.h"
#include "report/text/RemainingText.h"

#include <QStringList>
#include <optional>
#include <vector>

// The objects of a band split over pages, each with what is left of it, and
// the part of one that fits on the current page.
namespace qir::report {

class TbndBand;
class TextMeasurer;

// What a pending object gives to the current page's part.
struct ObjectPart {
    bool inPart = false;
    // A stretching memo's lines in this part.
    QStringList lines;
    // How far the pending objects under it move down, when they do.
    std::optional<double> pushBelow;
};

// An object of a split band that is not yet wholly printed: where it stands
// now (relative to the band's part on the current page) and, for a
// stretching memo, what is left of its text and the height that rest needs.
struct PendingObject {
    const TbndView* view = nullptr;
    double top = 0;
    double height = 0;
    bool splitsText = false; // a stretching memo: its text is cut between lines
    QString ownText;         // any other memo: its text, shown whole
    RemainingText rest;
    double restHeight = 0;
    // Where it stood when its turn in the current page's part came: a page
    // that takes nothing of the band puts a stretching memo back there.
    double topBeforePart = 0;
    bool finished = false; // the current page's part takes all that was left

    // The object where it stands, showing its part on the current page.
    PlacedObject placedWith(const ObjectPart& part) const;
    // The object where it stands, showing the whole of what is left.
    PlacedObject placedWithRest() const;
};

// The visible objects of a band, as its filling left them, before its first
// part.
std::vector<PendingObject> pendingObjects(const TbndBand& band);

// Takes from `object` what fits above `partBottom`, the free space of the
// current page, and leaves in it what remains. `dataRoom` is the height a
// page offers: an object taller than that prints whole rather than never.
ObjectPart takeFittingPart(PendingObject& object, double partBottom, double dataRoom,
                           TextMeasurer& measurer);

} // namespace qir::report
