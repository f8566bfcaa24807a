#pragma once

#include "formats/Progress.h"
#include "report/export/ExportDocument.h"
#include "report/export/ExportSettings.h"
#include "report/export/PageRange.h"

#include <functional>
#include <vector>

namespace qir::exports {

// One document format. Every filter has the common settings `UseFileCache`,
// `ShowProgress`, `OverwritePrompt` and `DataOnly` and the settings of its
// format, a description for the export menu, a default file name, a page
// range and a progress callback.
class ExportFilter {
public:
    virtual ~ExportFilter() = default;

    // Selects the filter on the command line: pdf, html, xlsx, ...
    virtual QString shortName() const = 0;
    // The export menu's text (the menu adds "...").
    virtual QString description() const = 0;
    // With the dot: ".pdf".
    virtual QString defaultExtension() const = 0;

    QString defaultFileName() const;
    void setDefaultFileName(const QString& name) { defaultFileName_ = name; }

    ExportSettings& settings() { return settings_; }
    const ExportSettings& settings() const { return settings_; }

    const PageRange& pageRange() const { return pageRange_; }
    void setPageRange(const PageRange& range) { pageRange_ = range; }

    // Called only while `ShowProgress` is on.
    void setProgressCallback(Progress callback) { progress_ = std::move(callback); }

    // Writes the selected pages of `document` to `fileName`. Returns false
    // when the progress callback cancelled. Throws qir::FileWriteError when
    // the file cannot be written and qir::Error when no page is selected;
    // in every such case the previous file is kept whole.
    bool exportDocument(const ExportDocument& document, const QString& fileName);

    // The file names a multi-file export writes for `pageIndices`; one-file
    // formats return `fileName` alone.
    virtual QStringList outputFileNames(const QString& fileName,
                                        const std::vector<int>& pageIndices) const;

protected:
    ExportFilter();

    // REQUIRES: `pages` is not empty. Throws on failure; may call
    // pageWritten(), which throws to cancel.
    virtual void write(const ExportDocument& document, const std::vector<int>& pages,
                       const QString& fileName) = 0;

    // Reports one more page done; unwinds the export when cancelled.
    void pageWritten();

    // The objects of `page` that this export writes: DataOnly keeps data
    // bands only; `suppressHeadersFooters` keeps the page header of the first
    // exported page and the page footer of the last one only.
    // Pictures only where the format carries them.
    std::vector<ExportObject> exportedObjects(ExportPage page, bool firstPage, bool lastPage,
                                              bool suppressHeadersFooters = false) const;
    // Whether the format can hold pictures (text formats cannot).
    virtual bool carriesPictures() const { return true; }

private:
    ExportSettings settings_;
    PageRange pageRange_;
    Progress progress_; // told after each page written
    QString defaultFileName_;
    int done_ = 0;
    int total_ = 0;
};

} // namespace qir::exports
