#pragma once

#include "report/engine/RunObserver.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/template/ReportDataSource.h"
#include "report/template/ReportOptions.h"
#include "report/template/TbndDBDataset.h"
#include "report/template/TemplateBands.h"
#include "report/text/ValueFormat.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The report component: the template (pages, bands, objects, datasets and
// options), the prepared report of the last run and the run itself.
namespace qir::report {

class TextMeasurer;

class TbndReport {
public:
    TbndReport();
    ~TbndReport();
    TbndReport(const TbndReport&) = delete;
    TbndReport& operator=(const TbndReport&) = delete;

    // --- template ---
    QString name;
    std::vector<std::unique_ptr<TbndPage>> pages;
    // The component datasets, and the user names of those the report uses.
    std::vector<std::unique_ptr<TbndDBDataset>> datasets;
    QStringList reportDataSets;
    EngineOptions engineOptions;
    PreviewOptions previewOptions;
    PrintOptions printOptions;
    ReportOptions reportOptions;
    bool oldStyleProgress = false;
    bool dotMatrixReport = false;
    // The report script (its functions and variables, run once when a run
    // starts) and the handlers of the report's start and end.
    QString script;
    QString startScript;
    QString endScript;

    TbndDBDataset* findDataSet(const QString& userName) const;
    std::vector<TbndReportPage*> reportPages() const;
    // Moves `other`'s template (pages, datasets, options) into this report;
    // the application's side below stays. Pointers into the old template
    // are invalid afterwards.
    void takeTemplateFrom(TbndReport& other);

    // --- the application's side, kept across runs and template reloads ---
    // Called before every band and every object is filled.
    std::function<void(TbndComponent& sender)> onBeforePrint;
    // Application data sets by the data-link name a dataset names.
    void bindDataSource(const QString& dataSourceName, ReportDataSource* source);
    ReportDataSource* dataSource(const QString& dataSourceName) const;
    // Shows the error box of `simMessageBoxes`: title "Error" and the text.
    // Without one the text goes to the Qt warning log.
    std::function<void(const QString& title, const QString& text)> showErrorBox;
    RegionalSettings regionalSettings;

    // --- a run ---
    // Runs the engine once, telling the observer registered by a
    // RunObserverScope, if any; true on success. Errors are collected into
    // errors() and reported once according to `SilentMode`.
    bool prepareReport(bool clearLastReport = true);
    // Cancel: the run ends at the next row or part of a split band.
    void terminate() { terminated_ = true; }
    bool terminated() const { return terminated_; }
    bool running() const { return running_; }
    const QStringList& errors() const { return errors_; }
    void addError(const QString& text) { errors_.append(text); }

    TbndPreviewPages& previewPages() { return previewPages_; }
    const TbndPreviewPages& previewPages() const { return previewPages_; }

    // The text-measuring object of this report (shared by all its memos).
    TextMeasurer& measurer();

private:
    friend class TbndEngine;
    friend class RunObserverScope;
    void reportErrors();
    RunObserver& observer() const;

    QHash<QString, ReportDataSource*> dataSources_;
    QStringList errors_;
    bool terminated_ = false;
    bool running_ = false;
    TbndPreviewPages previewPages_;
    std::unique_ptr<TextMeasurer> measurer_;
    RunObserver* observer_ = nullptr;
};

} // namespace qir::report
