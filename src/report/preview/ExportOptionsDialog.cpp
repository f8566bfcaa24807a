/*
 * Builds the export options dialog for one filter: a page-range group, one control per filter
 * setting, an "open after export" box and OK/Cancel. Each setting control adds a closure to
 * writeBack_ that copies its current value back into the filter's settings. choices() reads the
 * page range and the checkbox from the widgets whenever it is called. apply() first checks that
 * the page list parses and only then runs the closures. Accepting the dialog only closes it; the
 * filter changes only when apply() is called.
 */
#include "report/preview/ExportOptionsDialog.h"

#include "report/export/ExportFilter.h"
#include "report/export/PageRange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qir::preview {
namespace {

// Ids given to the three radio buttons in rangeGroup_; choices() switches on checkedId() to turn
// the selection back into a page-range text.
enum RangeChoice { AllPages, CurrentPage, PageList };

// Pixels: with the page range and the buttons the dialog stays near 600.
constexpr int kMaxSettingsHeight = 340;

// "ShowProgress" reads better as "Show progress".
QString settingCaption(const QString& name) {
    // A space is inserted only where a lower-case letter is followed by an upper-case one, so runs
    // of capitals stay together: "PDFVersion" stays "PDFVersion", while "ShowProgress" becomes
    // "Show progress".
    QString caption;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (i > 0 && c.isUpper() && name.at(i - 1).isLower())
            caption += QLatin1Char(' ') + c.toLower();
        else
            caption += c;
    }
    return caption;
}

} // namespace

ExportOptionsDialog::ExportOptionsDialog(QWidget* parent, exports::ExportFilter& filter,
                                         const ExportChoices& choices, int currentPage)
    : QDialog(parent), filter_(filter), currentPage_(currentPage) {
    setObjectName(QStringLiteral("ExportOptionsDialog"));
    setWindowTitle(QStringLiteral("Export to %1").arg(filter.description()));
    auto* layout = new QVBoxLayout(this);

    auto* rangeBox = new QGroupBox(QStringLiteral("Page range"), this);
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    rangeGroup_ = new QButtonGroup(this);
    auto* all = new QRadioButton(QStringLiteral("&All"), rangeBox);
    auto* current = new QRadioButton(QStringLiteral("&Current page"), rangeBox);
    auto* list = new QRadioButton(QStringLiteral("&Pages:"), rangeBox);
    pagesEdit_ = new QLineEdit(rangeBox);
    pagesEdit_->setObjectName(QStringLiteral("pageRange"));
    pagesEdit_->setPlaceholderText(QStringLiteral("e.g. 1,3-5"));
    rangeGroup_->addButton(all, AllPages);
    rangeGroup_->addButton(current, CurrentPage);
    rangeGroup_->addButton(list, PageList);
    rangeLayout->addWidget(all);
    rangeLayout->addWidget(current);
    rangeLayout->addWidget(list);
    rangeLayout->addWidget(pagesEdit_);
    rangeLayout->addWidget(new QLabel(
        QStringLiteral("Enter page numbers and/or page ranges, separated by commas."), rangeBox));
    // An empty stored range stands for all pages, as choices() writes it. A stored current-page
    // choice comes back as its page number in the Pages field, so it reopens as a list.
    if (choices.pageRange.isEmpty()) {
        all->setChecked(true);
    } else {
        list->setChecked(true);
        pagesEdit_->setText(choices.pageRange);
    }
    // textEdited fires only for user typing, not for the setText above, so typing in the field
    // selects Pages without the user having to click it.
    connect(pagesEdit_, &QLineEdit::textEdited, this, [list] { list->setChecked(true); });
    layout->addWidget(rangeBox);

    auto* optionsBox = new QGroupBox(QStringLiteral("Export settings"), this);
    auto* form = new QFormLayout(optionsBox);
    // The control is chosen by the setting's QVariant type. `key` is a named copy of the name so
    // that each write-back closure can capture it by value.
    for (const auto& [name, value] : filter.settings().entries()) {
        const QString key = name;
        switch (value.typeId()) {
        case QMetaType::Bool: {
            auto* box = new QCheckBox(settingCaption(name), optionsBox);
            box->setObjectName(name);
            box->setChecked(value.toBool());
            form->addRow(box);
            writeBack_.push_back(
                [this, key, box] { filter_.settings().set(key, box->isChecked()); });
            break;
        }
        case QMetaType::Int: {
            auto* spin = new QSpinBox(optionsBox);
            spin->setObjectName(name);
            // QSpinBox clamps on setValue, so a stored value outside ±1000000 is shown clamped,
            // and the clamped value is what gets written back.
            spin->setRange(-1000000, 1000000);
            spin->setValue(value.toInt());
            form->addRow(settingCaption(name), spin);
            writeBack_.push_back([this, key, spin] { filter_.settings().set(key, spin->value()); });
            break;
        }
        case QMetaType::QStringList: {
            // The list is shown comma-joined and goes back through setFromText rather than set, so
            // the edited text is handed to the settings as text.
            auto* edit = new QLineEdit(value.toStringList().join(QLatin1Char(',')), optionsBox);
            edit->setObjectName(name);
            form->addRow(settingCaption(name), edit);
            writeBack_.push_back(
                [this, key, edit] { filter_.settings().setFromText(key, edit->text()); });
            break;
        }
        // Any other type is shown through toString() and written back as the edited QString.
        default: {
            auto* edit = new QLineEdit(value.toString(), optionsBox);
            edit->setObjectName(name);
            // Settings whose names end in "Password" are masked while they are typed.
            if (name.endsWith(QLatin1String("Password")))
                edit->setEchoMode(QLineEdit::Password);
            form->addRow(settingCaption(name), edit);
            writeBack_.push_back([this, key, edit] { filter_.settings().set(key, edit->text()); });
            break;
        }
        }
    }
    // A filter with many settings (PDF has twenty) would make the dialog
    // taller than a 768-pixel screen and put OK below its edge: the settings
    // scroll instead.
    auto* settingsArea = new QScrollArea(this);
    settingsArea->setObjectName(QStringLiteral("exportSettings"));
    settingsArea->setWidget(optionsBox);
    settingsArea->setWidgetResizable(true);
    settingsArea->setFrameShape(QFrame::NoFrame);
    settingsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With NoFocus on the scroll area, Tab moves straight between the setting controls instead of
    // stopping on the area itself.
    settingsArea->setFocusPolicy(Qt::NoFocus);
    // The minimum width reserves room for the vertical scroll bar beside the settings' natural
    // width. With the horizontal bar turned off, the appearing vertical bar then never squeezes or
    // hides the controls.
    settingsArea->setMinimumWidth(optionsBox->sizeHint().width() +
                                  settingsArea->verticalScrollBar()->sizeHint().width());
    // Only the settings area is capped in height and given the layout stretch, so the range box,
    // the checkbox and the buttons always stay visible.
    settingsArea->setMaximumHeight(kMaxSettingsHeight);
    layout->addWidget(settingsArea, 1);

    openAfter_ = new QCheckBox(QStringLiteral("&Open after export"), this);
    openAfter_->setObjectName(QStringLiteral("openAfterExport"));
    openAfter_->setChecked(choices.openAfterExport);
    layout->addWidget(openAfter_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ExportChoices ExportOptionsDialog::choices() const {
    ExportChoices c;
    // The default branch covers AllPages and leaves pageRange empty, which the constructor reads
    // back as "All".
    switch (rangeGroup_->checkedId()) {
    case CurrentPage:
        // currentPage_ is zero-based and the range text is one-based: current page index 4 gives
        // "5".
        c.pageRange = QString::number(currentPage_ + 1);
        break;
    case PageList:
        c.pageRange = pagesEdit_->text().trimmed();
        break;
    default:
        break;
    }
    c.openAfterExport = openAfter_->isChecked();
    return c;
}

void ExportOptionsDialog::apply() {
    // The parse result is discarded. If it throws, none of the write-back closures has run yet, so
    // the filter's settings stay as they were.
    exports::PageRange::parse(choices().pageRange); // refuses a bad list before anything changes
    for (const auto& write : writeBack_)
        write();
}

} // namespace qir::preview
