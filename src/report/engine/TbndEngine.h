#pragma once

#include "report/engine/BandAnalysis.h"
#include "report/engine/PlacedObject.h"
#include "report/script/ReportScripts.h"
#include "report/template/TemplateBands.h"
#include "report/text/MemoData.h"

#include <QDate>
#include <QTime>
#include <memory>
#include <optional>
#include <vector>

// One run of a report template into its prepared pages. Created by
// TbndReport::prepareReport for each run; holds the run's state only.
namespace qir::report {

class TbndReport;
class TbndDBDataset;
struct PreparedBand;
struct PendingObject;

class TbndEngine : public MemoContext, private ScriptHost {
public:
    explicit TbndEngine(TbndReport& report);
    ~TbndEngine() override;

    // Analyses the bands, initialises the datasets, runs every report page
    // (twice with DoublePass) and finalises the datasets, also on failure.
    // Returns false when the band analysis found errors; throws on others.
    bool run();

    // MemoContext
    TbndDBDataset* dataSet(const QString& userName) override;
    std::optional<QVariant> systemValue(const QString& name) override;
    const EngineOptions& engineOptions() const override;
    const RegionalSettings& regional() const override;
    void addError(const QString& text) override;

private:
    // ScriptHost
    std::optional<QVariant> fieldValue(const QString& dataSet, const QString& field) override;
    QString fieldNotFoundText(const QString& dataSet, const QString& field) override;
    QVariant systemVariable(const QString& name) override;

    // The template's scripts, when it has any (compiled before the first
    // page), and the report's start and end events around a pass.
    void compileScripts();
    void runPass(const BandAnalysis& analysis);

    // One master data band's run over its dataset: the values of its group
    // conditions on the current row and its row counters.
    struct MasterRun {
        const MasterBands& bands;
        std::vector<QVariant> groupValues;
        int lineN = 1;
        int lineThrough = 1;
    };

    // Band structure
    void runReportPages(const BandAnalysis& analysis);
    void runPage(const PageBands& bands);
    void runDataBands(const MasterBands& master);
    void initGroups(MasterRun& master, std::size_t from);
    void checkGroups(MasterRun& master);
    void endGroups(MasterRun& master, std::size_t from);
    QVariant groupValue(TbndGroupHeader& group);

    double freeSpace() const;
    double footerHeight() const;

    // Pages
    void beginPreparedPage();
    void newPage();
    void endPage();
    void pageFinished();

    // Bands (EngineBands.cpp)
    void showBand(TbndBand* band, bool fromPageStart = false, int lineN = 0);
    // What a handler may change besides the bounds and the text.
    struct ScriptedLook {
        bool visible;
        TbndFrame frame;
        std::optional<TbndFont> font;
        QString fillColor;
    };
    // What filling changes in an object of the template, to be put back.
    struct SavedObject {
        double left, top, width, height;
        std::optional<QStringList> memoText; // a memo's own text (not a field's)
    };
    struct SavedState {
        std::vector<SavedObject> objects;
        // With scripts only (a run without them pays nothing for this): one
        // per object, set for those with a handler.
        std::vector<std::optional<ScriptedLook>> looks;
        std::optional<bool> bandVisible; // bands with a handler only
        bool objectsFilled = false;      // their before-print ran: their after-print runs
    };
    // Steps of showing a band: fill (before-print, data, stretching), output
    // (a snapshot at CurY), restore (bounds and template texts).
    SavedState fillBand(TbndBand& band);
    void outputBand(const TbndBand& band, bool fromPageStart);
    // `printed`: the band's output went through, so the after-print
    // handlers run (not when an error unwinds).
    void restoreBand(TbndBand& band, const SavedState& saved, double designHeight,
                     bool printed = true);
    static ScriptedLook lookOf(const TbndView& object);
    static void restoreLook(TbndView& object, const ScriptedLook& look);
    static std::vector<PlacedObject> asTheyStand(const TbndBand& band);
    PreparedBand snapshot(const TbndBand& band, double height,
                          const std::vector<PlacedObject>& objects);
    void appendBand(PreparedBand prepared, bool fromPageStart);

    // Split output (EngineSplit.cpp)
    void splitOutput(const TbndBand& band);
    bool outputPart(const TbndBand& band, std::vector<PendingObject>& pending, double partBottom,
                    double dataRoom);
    void outputRestWhole(const TbndBand& band, const std::vector<PendingObject>& pending);

    TbndReport& report_;
    const PageBands* page_ = nullptr; // the template page being run
    std::vector<TbndBand*> headerList_;
    double pageHeight_ = 0;
    double pageWidth_ = 0;
    double curY_ = 0;
    bool firstPage_ = false;
    bool lastPage_ = false;
    bool finalPass_ = true;
    int totalPages_ = 0;
    int curLine_ = 0;
    int curLineThrough_ = 0;
    TbndBand* outputBand_ = nullptr;
    TbndBand* lastBandOnPage_ = nullptr;
    QDate startDate_;
    QTime startTime_;
    int pageIndex_ = 0; // template page being run
    std::unique_ptr<ReportScripts> scripts_;
};

} // namespace qir::report
