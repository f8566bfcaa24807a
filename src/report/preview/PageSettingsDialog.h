#pragma once

#include "report/preview/PreviewDialogs.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

// Paper and margins for printing. The paper list holds the common sizes; the
// prepared pages keep their own layout and are placed on the chosen paper
// with their data area at the chosen left and top margins.
namespace qir::preview {

class PageSettingsDialog : public QDialog {
public:
    PageSettingsDialog(QWidget* parent, const PrintPageSettings& settings);
    PrintPageSettings settings() const;

private:
    QComboBox* paper_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox* left_ = nullptr;
    QDoubleSpinBox* top_ = nullptr;
    QDoubleSpinBox* right_ = nullptr;
    QDoubleSpinBox* bottom_ = nullptr;
};

} // namespace qir::preview
