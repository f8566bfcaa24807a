#pragma once

#include "report/preview/PreviewDialogs.h"

#include <QDialog>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

// An export filter's options: which pages, whether to open the file
// afterwards, and one control per format setting (a switch, a number, a
// text). Pressing OK writes the controls back into the filter.
namespace qir::preview {

class ExportOptionsDialog : public QDialog {
public:
    ExportOptionsDialog(QWidget* parent, exports::ExportFilter& filter,
                        const ExportChoices& choices, int currentPage);

    ExportChoices choices() const;
    // Writes the controls into the filter; throws qir::Error for a bad page list.
    void apply();

private:
    exports::ExportFilter& filter_;
    int currentPage_;
    QButtonGroup* rangeGroup_ = nullptr;
    QLineEdit* pagesEdit_ = nullptr;
    QCheckBox* openAfter_ = nullptr;
    std::vector<std::function<void()>> writeBack_;
};

} // namespace qir::preview
