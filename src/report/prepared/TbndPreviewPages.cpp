/*
 * Stores prepared pages in a vector of slots, where each slot holds either a page in memory or the
 * offset of its serialized copy in a temporary cache file. `addPage` starts a page and `addBand`
 * fills the current one, while `memory_` grows by a rough size estimate. When the cache is on and
 * that estimate passes the limit, the next `addPage` first moves finished pages to the file and
 * resets the estimate. `page()` returns a page in memory directly and decodes a written-out page
 * from the file, keeping the last page decoded. Serialization uses QDataStream at a fixed version
 * with a count before each list, so reading must mirror writing field by field.
 */
#include "report/prepared/TbndPreviewPages.h"

#include "report/template/ReportError.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

namespace qir::report {
namespace {

// Fixed cost per snapshot in the memory estimate, besides its texts.
constexpr qint64 kSnapshotOverhead = 96;

// Counts two bytes per UTF-16 unit plus a fixed overhead. For example, a 4-character name, a
// 7-character class and a 10-character text with no picture give 96 + 2 × 21 = 138.
qint64 estimate(const PreparedObject& o) {
    return kSnapshotOverhead + 2 * (o.name.size() + o.className.size() + o.text.size()) +
           o.picture.size();
}

qint64 estimate(const PreparedBand& b) {
    qint64 total = kSnapshotOverhead + 2 * (b.name.size() + b.className.size());
    for (const auto& o : b.objects)
        total += estimate(o);
    return total;
}

// This field order is the file format, and `operator>>` reads the same order. The style and the
// scale go as qint32 so their size is fixed.
QDataStream& operator<<(QDataStream& s, const PreparedObject& o) {
    return s << o.name << o.className << o.left << o.top << o.width << o.height << o.text
             << qint32(o.style) << o.lineWidth << o.lineColor << o.picture
             << qint32(o.pictureScale);
}

QDataStream& operator>>(QDataStream& s, PreparedObject& o) {
    qint32 style = -1;
    qint32 scale = 0;
    s >> o.name >> o.className >> o.left >> o.top >> o.width >> o.height >> o.text >> style >>
        o.lineWidth >> o.lineColor >> o.picture >> scale;
    o.style = style;
    o.pictureScale = static_cast<PictureScale>(scale);
    return s;
}

// Each list is preceded by its count as a quint32, so `readPage` can size its vectors before it
// fills them.
void writePage(QDataStream& s, const PreparedPage& p) {
    s << qint32(p.sourcePage) << p.paperWidth << p.paperHeight << p.leftMargin << p.topMargin
      << quint32(p.bands.size());
    for (const auto& b : p.bands) {
        s << b.name << b.className << b.left << b.top << b.width << b.height
          << quint32(b.objects.size());
        for (const auto& o : b.objects)
            s << o;
    }
}

PreparedPage readPage(QDataStream& s) {
    PreparedPage p;
    qint32 source = 0;
    quint32 bandCount = 0;
    s >> source >> p.paperWidth >> p.paperHeight >> p.leftMargin >> p.topMargin >> bandCount;
    p.sourcePage = source;
    p.bands.resize(bandCount);
    for (auto& b : p.bands) {
        quint32 objectCount = 0;
        s >> b.name >> b.className >> b.left >> b.top >> b.width >> b.height >> objectCount;
        // Stops on a failed read so that a meaningless object count is not used to resize. The
        // caller checks the stream status and reports the page as damaged.
        if (s.status() != QDataStream::Ok)
            break;
        b.objects.resize(objectCount);
        for (auto& o : b.objects)
            s >> o;
    }
    return p;
}

} // namespace

TbndPreviewPages::TbndPreviewPages() = default;
TbndPreviewPages::~TbndPreviewPages() = default;

void TbndPreviewPages::clear() {
    pages_.clear();
    styles_.clear();
    curPage_ = -1;
    memory_ = 0;
    cacheFile_.reset(); // QTemporaryFile removes the file
    lastReadIndex_ = -1;
    lastRead_.reset();
}

void TbndPreviewPages::setFileCache(bool enabled, int maxMemSizeMiB, const QString& tempDir) {
    cacheEnabled_ = enabled;
    // Converts MiB to bytes: 10 gives 10,485,760.
    maxMemory_ = static_cast<qint64>(maxMemSizeMiB) * 1048576LL;
    tempDir_ = tempDir;
}

void TbndPreviewPages::addPage(const PreparedPage& pageSettings) {
    // The check runs only when a new page starts, so the page just filled counts as finished and
    // is kept in memory as the most recent one.
    if (cacheEnabled_ && memory_ > maxMemory_) {
        writeOutFinishedPages();
        // The estimate is reset even though pages 0, 1 and the last page stay in memory, so from
        // here on it counts only the data added since.
        memory_ = 0;
    }
    auto page = std::make_shared<PreparedPage>();
    page->sourcePage = pageSettings.sourcePage;
    page->paperWidth = pageSettings.paperWidth;
    page->paperHeight = pageSettings.paperHeight;
    page->leftMargin = pageSettings.leftMargin;
    page->topMargin = pageSettings.topMargin;
    pages_.push_back({std::move(page), -1});
    curPage_ = count() - 1;
}

// Every finished page but the most recent goes to the end of the cache file,
// from the second-to-last backwards until one that is already there. The
// first two pages stay in memory: the preview shows them first. A page leaves
// memory only once its bytes are on disk: on a full disk the file is cut back
// and the pages stay where they were.
void TbndPreviewPages::writeOutFinishedPages() {
    // The file is created on the first write-out and reused after that. If creation fails, the
    // pointer is reset so that a later call tries again.
    if (!cacheFile_) {
        const QString dir = tempDir_.isEmpty() ? QDir::tempPath() : tempDir_;
        cacheFile_ =
            std::make_unique<QTemporaryFile>(dir + QStringLiteral("/qirlog-pages-XXXXXX.tmp"));
        if (!cacheFile_->open()) {
            const QString message =
                QStringLiteral("Cannot create the page cache in %1: %2")
                    .arg(QDir::toNativeSeparators(dir), cacheFile_->errorString());
            cacheFile_.reset();
            throw ReportError(message);
        }
    }
    // New pages are appended after the file's current end, and each offset is that end plus the
    // page's position in the buffer.
    const qint64 end = cacheFile_->size();
    QByteArray bytes;
    std::vector<std::pair<Slot*, qint64>> written;
    {
        // All pages are serialized into memory first, so a single write either lands completely or
        // is cut back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        // Walks backwards and stops at the first slot already written out. For example, with 10
        // pages it writes pages 8 down to 2; later, with 15 pages, it writes 13 down to 9 and
        // stops at 8.
        for (int i = count() - 2; i >= 2; --i) {
            Slot& slot = pages_[static_cast<std::size_t>(i)];
            if (!slot.page)
                break; // already written out, and so is everything before it
            written.emplace_back(&slot, end + bytes.size());
            writePage(out, *slot.page);
        }
    }
    if (written.empty())
        return;
    if (!cacheFile_->seek(end) || cacheFile_->write(bytes) != bytes.size() ||
        !cacheFile_->flush()) {
        const QString reason = cacheFile_->errorString();
        // Cutting the file back drops any partial bytes. The slots are untouched, so their pages
        // stay in memory.
        cacheFile_->resize(end);
        throw ReportError(QStringLiteral("Cannot write the page cache: %1").arg(reason));
    }
    // Pages are released only after the whole buffer has been written and flushed.
    for (auto& [slot, offset] : written) {
        slot->offset = offset;
        slot->page.reset();
    }
}

void TbndPreviewPages::addBand(PreparedBand band) {
    Q_ASSERT(curPage_ >= 0);
    memory_ += estimate(band);
    pages_[static_cast<std::size_t>(curPage_)].page->bands.push_back(std::move(band));
}

bool TbndPreviewPages::currentPageHasBand(const QString& bandName) const {
    if (curPage_ < 0)
        return false;
    const auto& page = pages_[static_cast<std::size_t>(curPage_)].page;
    // After `truncate` the current page can be one that was written out, and such a page reports
    // no band.
    if (!page)
        return false;
    for (const auto& b : page->bands) {
        if (b.name == bandName)
            return true;
    }
    return false;
}

void TbndPreviewPages::truncate(int newCount) {
    if (newCount < count())
        pages_.resize(static_cast<std::size_t>(std::max(newCount, 0)));
    curPage_ = count() - 1;
    // The last-read copy is dropped because a later page at the same index, once it is written
    // out, must not be served from the old decode.
    lastReadIndex_ = -1;
    lastRead_.reset();
}

std::shared_ptr<const PreparedPage> TbndPreviewPages::page(int index) const {
    // `at` throws for an index out of range.
    const Slot& slot = pages_.at(static_cast<std::size_t>(index));
    if (slot.page)
        return slot.page;
    if (index == lastReadIndex_)
        return lastRead_;
    Q_ASSERT(cacheFile_ && slot.offset >= 0);
    if (!cacheFile_->seek(slot.offset))
        throw ReportError(
            QStringLiteral("Cannot read the page cache: %1").arg(cacheFile_->errorString()));
    // The stream reads from the file's current position, so the seek above selects the page.
    QDataStream in(cacheFile_.get());
    in.setVersion(QDataStream::Qt_6_4);
    auto page = std::make_shared<PreparedPage>(readPage(in));
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("The page cache is damaged (page %1)").arg(index + 1));
    lastReadIndex_ = index;
    lastRead_ = page;
    return page;
}

int TbndPreviewPages::internStyle(const MemoTextStyle& style) {
    // Equal styles share one index. A new style goes at the end, so the indexes already handed out
    // stay valid until `clear`.
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        if (styles_[i] == style)
            return static_cast<int>(i);
    }
    styles_.push_back(style);
    return static_cast<int>(styles_.size() - 1);
}

int TbndPreviewPages::pagesWrittenOut() const {
    int n = 0;
    // A slot whose page pointer is null has been written out.
    for (const auto& slot : pages_)
        n += slot.page ? 0 : 1;
    return n;
}

QString TbndPreviewPages::cacheFileName() const {
    return cacheFile_ ? cacheFile_->fileName() : QString();
}

} // namespace qir::report
