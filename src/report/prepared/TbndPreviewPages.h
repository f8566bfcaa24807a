#pragma once

#include "report/text/TextLayout.h"

#include <QString>
#include <memory>
#include <vector>

class QTemporaryFile;

// The prepared report: finished pages as snapshots of their bands and
// objects at their final positions with their final texts. Positions are
// pixels at 96 dpi: bands relative to the data area, objects to their band.
namespace qir::report {

struct PreparedObject {
    QString name;
    QString className;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    // Memos: the final text, lines joined by CR LF; "[TotalPages#]" is still
    // in it. Lines: empty.
    QString text;
    // Memos: index into the store's styles; lines: −1.
    int style = -1;
    // Lines: the frame's width and colour.
    double lineWidth = 1;
    QString lineColor;
    // Pictures: the PNG or JPEG file (shared with the template, not copied)
    // and how it fills the object.
    QByteArray picture;
    PictureScale pictureScale = PictureScale::KeepAspect;

    bool isPicture() const { return !picture.isEmpty(); }
};

struct PreparedBand {
    QString name;
    QString className;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    std::vector<PreparedObject> objects;
};

struct PreparedPage {
    int sourcePage = 0; // index of the template page it came from
    // Paper and margins (millimetres) of that template page.
    double paperWidth = 210;
    double paperHeight = 297;
    double leftMargin = 10;
    double topMargin = 10;
    std::vector<PreparedBand> bands;
};

class TbndPreviewPages {
public:
    TbndPreviewPages();
    ~TbndPreviewPages();
    TbndPreviewPages(const TbndPreviewPages&) = delete;
    TbndPreviewPages& operator=(const TbndPreviewPages&) = delete;

    // Drops every page and deletes the cache file.
    void clear();

    // With the file cache on, finished pages beyond `maxMemSizeMiB` of page
    // data go to a temporary file in `tempDir` (empty: the system's).
    void setFileCache(bool enabled, int maxMemSizeMiB, const QString& tempDir);

    // Appends an empty page; it becomes CurPage.
    void addPage(const PreparedPage& pageSettings);
    // Appends a band to the current page. REQUIRES: curPage() >= 0.
    void addBand(PreparedBand band);
    bool currentPageHasBand(const QString& bandName) const;
    // Drops the pages from `count` on (the first pass of a double pass).
    void truncate(int count);

    int count() const { return static_cast<int>(pages_.size()); }
    int curPage() const { return curPage_; }
    // A page, read back from the cache file when it was written out.
    std::shared_ptr<const PreparedPage> page(int index) const;

    int internStyle(const MemoTextStyle& style);
    const MemoTextStyle& style(int index) const {
        return styles_.at(static_cast<std::size_t>(index));
    }

    // The running estimate of the page data held in memory (bytes).
    qint64 memoryEstimate() const { return memory_; }
    int pagesWrittenOut() const;
    // The cache file's path while there is one (tests check it goes away).
    QString cacheFileName() const;

private:
    void writeOutFinishedPages();

    struct Slot {
        std::shared_ptr<PreparedPage> page; // null when written out
        qint64 offset = -1;                 // in the cache file, −1 if never written
    };
    std::vector<Slot> pages_;
    std::vector<MemoTextStyle> styles_;
    int curPage_ = -1;
    qint64 memory_ = 0;
    bool cacheEnabled_ = false;
    qint64 maxMemory_ = 10 * 1048576LL;
    QString tempDir_;
    std::unique_ptr<QTemporaryFile> cacheFile_;
    // The page last read back from the cache file: exports ask for a page's
    // size and then draw it, and a page read twice is decoded once.
    mutable int lastReadIndex_ = -1;
    mutable std::shared_ptr<const PreparedPage> lastRead_;
};

} // namespace qir::report
