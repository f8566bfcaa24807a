#pragma once

class QWidget;

namespace qir::exports {
class ExportFilter;
}
namespace qir::report {
class TbndReport;
}

// The Export menu and the one-click PDF button.
namespace qir::preview {

// The filter's options dialog (page range, open after export, format
// options), a file-save dialog proposing the filter's default file name, then
// the export of the selected pages with a progress bar the user can cancel
// (while `ShowProgress` is on). Failures reach the default error report; the
// previous file is then kept. Returns true when a file was written.
bool exportReport(QWidget* parent, report::TbndReport& report, exports::ExportFilter& filter,
                  int currentPage);

} // namespace qir::preview
