#pragma once

class QWidget;

namespace qir::exports {
class ExportFilterRegistry;
}
namespace qir::report {
class TbndReport;
}

// Showing a report in its preview window.
namespace qir::preview {

// What the preview needs besides the report: the export filters it offers
// and the window it belongs to (both may be null).
struct PreviewHost {
    const exports::ExportFilterRegistry* filters = nullptr;
    QWidget* parent = nullptr;
};

// With `clearLastReport` the previous prepared pages go first. Then the
// preview opens at once and the report is prepared 50 ms later from the
// window's event loop, pages appearing as they are finished. A modal preview
// returns when the user has closed it; a non-modal one returns at once and
// deletes itself on close. With `OldStyleProgress` the report is prepared
// first and the preview opens only when that succeeded.
void ShowReport(report::TbndReport& report, const PreviewHost& host, bool clearLastReport = true);

// Opens the preview on the pages already prepared.
void ShowPreparedReport(report::TbndReport& report, const PreviewHost& host);

// The delay between opening the preview and starting the run, milliseconds.
inline constexpr int kPrepareDelayMs = 50;

} // namespace qir::preview
