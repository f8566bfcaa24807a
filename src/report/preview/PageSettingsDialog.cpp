/*
 * Builds the page settings dialog. The constructor brings the incoming paper to portrait form to
 * match it against kPapers, or adds a Custom entry when none matches. It sets the orientation from
 * the paper's shape and fills four margin boxes. settings() reverses this: it takes the portrait
 * size of the selected entry and swaps it for landscape.
 */
#include "report/preview/PageSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace qir::preview {
namespace {

struct Paper {
    const char* name;
    double width; // millimetres, portrait
    double height;
};
// Sizes are portrait millimetres. The combo's first entries follow this order exactly, and
// settings() relies on that to map a combo index back to a size.
constexpr std::array<Paper, 6> kPapers{{{"A4", 210, 297},
                                        {"A3", 297, 420},
                                        {"A5", 148, 210},
                                        {"Letter", 215.9, 279.4},
                                        {"Legal", 215.9, 355.6},
                                        {"Executive", 184.15, 266.7}}};

QDoubleSpinBox* marginBox(QWidget* parent, double value, const char* name) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Margins range from 0 to 100 mm with one decimal; a stored margin outside that range is
    // clamped when shown.
    box->setRange(0, 100);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

PageSettingsDialog::PageSettingsDialog(QWidget* parent, const PrintPageSettings& s)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PageSettingsDialog"));
    setWindowTitle(QStringLiteral("Page settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("paper"));
    // A paper wider than it is tall counts as landscape; a square paper counts as portrait. w and
    // h are always the portrait form used for matching.
    const bool landscape = s.paperWidth > s.paperHeight;
    const double w = landscape ? s.paperHeight : s.paperWidth;
    const double h = landscape ? s.paperWidth : s.paperHeight;
    int selected = -1;
    for (std::size_t i = 0; i < kPapers.size(); ++i) {
        paper_->addItem(QStringLiteral("%1 (%2 x %3 mm)")
                            .arg(QLatin1String(kPapers[i].name))
                            .arg(kPapers[i].width)
                            .arg(kPapers[i].height));
        // A 0.5 mm tolerance absorbs rounding: a page of 210.3 x 296.8 mm selects A4. A landscape
        // A4 page (297 x 210) also matches A4, with Landscape selected.
        if (std::abs(kPapers[i].width - w) < 0.5 && std::abs(kPapers[i].height - h) < 0.5)
            selected = static_cast<int>(i);
    }
    if (selected < 0) {
        // The Custom entry is appended after the six standard sizes and carries its portrait size
        // as item data, which settings() reads back.
        paper_->addItem(QStringLiteral("Custom (%1 x %2 mm)").arg(w).arg(h), QSizeF(w, h));
        selected = paper_->count() - 1;
    }
    paper_->setCurrentIndex(selected);
    orientation_ = new QComboBox(this);
    orientation_->setObjectName(QStringLiteral("orientation"));
    orientation_->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientation_->setCurrentIndex(landscape ? 1 : 0);
    left_ = marginBox(this, s.leftMargin, "leftMargin");
    top_ = marginBox(this, s.topMargin, "topMargin");
    right_ = marginBox(this, s.rightMargin, "rightMargin");
    bottom_ = marginBox(this, s.bottomMargin, "bottomMargin");
    form->addRow(QStringLiteral("&Paper:"), paper_);
    form->addRow(QStringLiteral("&Orientation:"), orientation_);
    form->addRow(QStringLiteral("&Left margin:"), left_);
    form->addRow(QStringLiteral("&Top margin:"), top_);
    form->addRow(QStringLiteral("&Right margin:"), right_);
    form->addRow(QStringLiteral("&Bottom margin:"), bottom_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PrintPageSettings PageSettingsDialog::settings() const {
    PrintPageSettings s;
    const int index = paper_->currentIndex();
    double w = 210;
    double h = 297;
    // Indices within kPapers are standard sizes; any other index is the Custom entry, whose size
    // comes from its item data.
    if (index >= 0 && index < static_cast<int>(kPapers.size())) {
        w = kPapers[static_cast<std::size_t>(index)].width;
        h = kPapers[static_cast<std::size_t>(index)].height;
    } else {
        const QSizeF custom = paper_->currentData().toSizeF();
        w = custom.width();
        h = custom.height();
    }
    // Landscape swaps the portrait size: A4 gives 297 x 210 mm. A custom size swaps the same way,
    // so its orientation can also be changed.
    const bool landscape = orientation_->currentIndex() == 1;
    s.paperWidth = landscape ? h : w;
    s.paperHeight = landscape ? w : h;
    s.leftMargin = left_->value();
    s.topMargin = top_->value();
    s.rightMargin = right_->value();
    s.bottomMargin = bottom_->value();
    return s;
}

} // namespace qir::preview
