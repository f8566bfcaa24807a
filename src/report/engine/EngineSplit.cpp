// Split output: a band taller than the free space, printed in parts that each
// fill the free space of their page.
#include "report/engine/PendingObject.h"
#include "report/engine/TbndEngine.h"
#include "report/engine/TbndReport.h"
#include "report/prepared/TbndPreviewPages.h"

#include <algorithm>
#include <set>

namespace qir::report {
namespace {

bool overlapsHorizontally(const TbndView& a, const TbndView& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width;
}

// The pending objects under `above` that overlap it horizontally move down
// with it, each at most once per part.
void pushDownBelow(std::vector<PendingObject>& pending, const PendingObject& above, double by,
                   std::set<const PendingObject*>& moved) {
    for (PendingObject& other : pending) {
        if (&other == &above || other.finished || other.top <= above.topBeforePart ||
            moved.count(&other) || !overlapsHorizontally(*above.view, *other.view))
            continue;
        other.top += by;
        moved.insert(&other);
    }
}

} // namespace

// Each part fills the free space of its page; a long text is cut between
// lines; objects that fit entirely print with the first part.
void TbndEngine::splitOutput(const TbndBand& band) {
    const double dataRoom = pageHeight_ - footerHeight();
    std::vector<PendingObject> pending = pendingObjects(band);
    int partsWithoutProgress = 0;
    while (!pending.empty() && !report_.terminated()) {
        if (partsWithoutProgress >= 2) {
            // Even a fresh page takes nothing (an object a little shorter
            // than the data area under a tall page header): output the rest
            // whole rather than begin pages for ever.
            outputRestWhole(band, pending);
            break;
        }
        const double partBottom = freeSpace();
        const bool progress = outputPart(band, pending, partBottom, dataRoom);
        partsWithoutProgress = progress ? 0 : partsWithoutProgress + 1;
        std::erase_if(pending, [](const PendingObject& object) { return object.finished; });
        if (pending.empty())
            break;
        newPage();
        // What is left stands where it stood, less the part above.
        for (PendingObject& object : pending) {
            object.top -= partBottom;
            if (object.splitsText) {
                if (!progress)
                    object.top = object.topBeforePart;
                object.top = std::max(object.top, 0.0);
                object.height = object.restHeight;
            }
        }
    }
}

// Takes from each pending object what fits above `partBottom` and outputs
// that as one part; returns whether anything was taken.
bool TbndEngine::outputPart(const TbndBand& band, std::vector<PendingObject>& pending,
                            double partBottom, double dataRoom) {
    std::vector<std::pair<const PendingObject*, ObjectPart>> taken;
    std::set<const PendingObject*> moved;
    for (PendingObject& object : pending) {
        ObjectPart part = takeFittingPart(object, partBottom, dataRoom, report_.measurer());
        if (part.pushBelow)
            pushDownBelow(pending, object, *part.pushBelow, moved);
        if (part.inPart)
            taken.emplace_back(&object, std::move(part));
    }
    // Placed once every object had its turn: one taken early may still have
    // moved down under a later one.
    std::vector<PlacedObject> placed;
    double partHeight = 0;
    for (const auto& [object, part] : taken) {
        placed.push_back(object->placedWith(part));
        partHeight = std::max(partHeight, placed.back().bottom());
    }
    report_.previewPages().addBand(snapshot(band, partHeight, placed));
    curY_ += partHeight;
    return !taken.empty();
}

void TbndEngine::outputRestWhole(const TbndBand& band, const std::vector<PendingObject>& pending) {
    std::vector<PlacedObject> placed;
    double height = 0;
    for (const PendingObject& object : pending) {
        placed.push_back(object.placedWithRest());
        height = std::max(height, placed.back().bottom());
    }
    report_.previewPages().addBand(snapshot(band, height, placed));
    curY_ += height;
}

} // namespace qir::report
