#pragma once

class QString;

namespace qir::report {

class TbndReport;

// What a run tells whoever hosts it (the preview window, the command line).
// It is registered for one run with RunObserverScope, so nothing outlives
// the host that installed it. Every call comes from inside prepareReport.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // After each page is finished (the preview repaints, Cancel is read).
    virtual void pageFinished() {}
    // The run ended unsuccessfully without raising an exception: an open
    // preview window closes.
    virtual void failedWithoutException() {}
    // The error box of `simMessageBoxes` when the report's application set
    // no `showErrorBox`; false when the observer shows none either.
    virtual bool showErrorBox(const QString& title, const QString& text);
};

// Registers `observer` with `report` until the scope ends, however it ends,
// then puts back the observer it replaced.
class RunObserverScope {
public:
    RunObserverScope(TbndReport& report, RunObserver& observer);
    ~RunObserverScope();
    RunObserverScope(const RunObserverScope&) = delete;
    RunObserverScope& operator=(const RunObserverScope&) = delete;

private:
    TbndReport& report_;
    RunObserver* previous_;
};

} // namespace qir::report
