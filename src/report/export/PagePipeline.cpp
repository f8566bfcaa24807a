#include "report/export/PagePipeline.h"

#include <algorithm>
#include <deque>
#include <future>
#include <thread>
#include <vector>

namespace qir::exports {
namespace {

// The pictures in flight stay within this, the pages' own size permitting.
constexpr std::size_t kPicturesBudget = 128u * 1024u * 1024u;
// Pages are drawn on one thread, a few times faster than the slowest
// encoder encodes them: more encoders than this would wait for pages.
constexpr std::size_t kMostEncoders = 4;

struct Encoding {
    std::size_t page;
    std::future<void> done;
};

} // namespace

void exportPagesPipelined(
    std::size_t pageCount, std::size_t encoders,
    const std::function<void(QImage& canvas, std::size_t page)>& draw,
    const std::function<void(const QImage& canvas, std::size_t page, std::size_t slot)>& encode,
    const std::function<void(std::size_t page, std::size_t slot)>& finish) {
    encoders = std::max<std::size_t>(encoders, 1);
    const std::size_t slotCount = encoders + 1;
    std::vector<QImage> canvases(slotCount);
    // Declared after the pictures: an exception leaves the scope only once
    // every worker has let go of them (a std::async future waits when
    // destroyed).
    std::deque<Encoding> inFlight;
    const auto finishOldest = [&] {
        Encoding oldest = std::move(inFlight.front());
        inFlight.pop_front();
        oldest.done.get(); // rethrows what the worker threw
        finish(oldest.page, oldest.page % slotCount);
    };
    for (std::size_t page = 0; page < pageCount; ++page) {
        const std::size_t slot = page % slotCount;
        QImage& canvas = canvases[slot];
        draw(canvas, page);
        // The slot drawn into next belongs to the oldest page in flight.
        if (inFlight.size() == encoders)
            finishOldest();
        inFlight.push_back({page, std::async(std::launch::async, [&encode, &canvas, page, slot] {
                                encode(canvas, page, slot);
                            })});
    }
    while (!inFlight.empty())
        finishOldest();
}

std::size_t pageEncodersFor(QSize size) {
    const std::size_t mostEncoders =
        std::min<std::size_t>(kMostEncoders, std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t pictureBytes =
        std::max<std::size_t>(1, std::size_t(std::max(size.width(), 1)) *
                                     std::size_t(std::max(size.height(), 1)) * 4);
    const std::size_t affordable = std::max<std::size_t>(1, kPicturesBudget / pictureBytes);
    // One picture more than the encoders': the one being drawn.
    return std::clamp<std::size_t>(affordable - 1, 1, mostEncoders);
}

} // namespace qir::exports
