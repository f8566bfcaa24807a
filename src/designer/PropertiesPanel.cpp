/*
 * Shows and edits the properties of what the canvas has chosen: the selected objects, else the
 * current band, always followed by the page. rebuild tears the form down and builds it again from
 * the document; each editor applies its value through attempt, which raises ownEdit_ while the
 * edit runs so the selectionChanged it causes does not rebuild the form under the user's typing. A
 * refused value is kept in refusal_ and refusedField_, and the next rebuild puts the red label in
 * the row right after that field. Rebuilds started by signals are deferred with a zero timer, so
 * the editor whose signal started them is not deleted while it is still emitting.
 */
#include "designer/PropertiesPanel.h"

#include "designer/DesignCanvas.h"
#include "designer/model/BandEdits.h"
#include "designer/model/EditRefused.h"
#include "designer/model/FieldChoices.h"
#include "designer/model/Properties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace qir::designer {
namespace {

// Up to ten significant digits without trailing zeros: 12.5 shows as 12.5 and 3.0 as 3.
QString numberText(const QVariant& v) {
    return QString::number(v.toDouble(), 'g', 10);
}

} // namespace

PropertiesPanel::PropertiesPanel(DesignDocument& document, DesignCanvas& canvas, QWidget* parent)
    : QWidget(parent), document_(document), canvas_(canvas) {
    setObjectName(QStringLiteral("properties"));
    form_ = new QFormLayout(this);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    connect(&canvas_, &DesignCanvas::selectionChanged, this, [this] {
        // The panel's own edit leaves its fields as they are (the one being
        // used shows the value already); anything else, an undo say, shows
        // the template anew. Never while an editor is emitting: afterwards.
        if (!ownEdit_)
            QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    rebuild();
}

// Empty unless the refusal label is on show.
QString PropertiesPanel::refusal() const {
    return refusal_ && refusal_->isVisible() ? refusal_->text() : QString();
}

void PropertiesPanel::rebuild() {
    rebuilding_ = true;
    // The refusal text is read before the label is deleted so it can come back in the new form.
    const QString kept = refusal_ ? refusal_->text() : QString();
    delete refusal_; // out of the form first, or a row would take it along
    while (form_->rowCount() > 0)
        form_->removeRow(0);
    textField_ = nullptr;
    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setStyleSheet(QStringLiteral("color: #b00000"));
    refusal_->setWordWrap(true);
    refusal_->setAccessibleName(QStringLiteral("Valor recusado"));
    refusal_->setVisible(false);
    // Objects take precedence: with a selection, the band rows are left out even when a band is
    // current.
    const std::vector<ObjectRef>& selection = canvas_.selection();
    if (!selection.empty())
        addObjectRows(selection);
    else if (!canvas_.currentBand().isEmpty())
        addBandRows(canvas_.currentBand());
    addPageRows();
    // The label comes back only while a refusal is pending; if no row matched the refused field,
    // it goes at the end of the form.
    if (!kept.isEmpty() && !refusedField_.isEmpty()) {
        refusal_->setText(kept);
        refusal_->setVisible(true);
        if (!refusalPlaced_)
            form_->addRow(refusal_);
    }
    // Reset for the next build, so addRow can place the label again.
    refusalPlaced_ = false;
    rebuilding_ = false;
}

void PropertiesPanel::addHeading(const QString& text) {
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), this);
    form_->addRow(heading);
}

// The label goes under the first row whose caption starts with the refused field's name, which
// also matches page rows shown with a " (mm)" suffix; it is placed at most once per build.
void PropertiesPanel::addRow(const QString& label, QWidget* editor) {
    editor->setAccessibleName(label);
    form_->addRow(label, editor);
    if (!refusedField_.isEmpty() && label.startsWith(refusedField_) && !refusalPlaced_) {
        form_->addRow(refusal_);
        refusalPlaced_ = true;
    }
}

// Applies one value; a refusal appears right under the field that made it.
void PropertiesPanel::attempt(const QString& label, const std::function<void()>& apply) {
    // Editor signals fired while the form is being torn down or built are ignored.
    if (rebuilding_)
        return;
    // Remembered so a success after a refusal can rebuild and drop the label's row.
    const bool wasRefused = !refusedField_.isEmpty();
    try {
        // ownEdit_ stays set only while apply() runs, and is reset on both paths before anything
        // else.
        ownEdit_ = true;
        apply();
        ownEdit_ = false;
        refusal_->clear();
        refusedField_.clear();
        if (wasRefused)
            QTimer::singleShot(0, this, [this] { rebuild(); });
    } catch (const EditRefused& e) {
        ownEdit_ = false;
        refusal_->setText(e.message());
        // The refusal may name a field other than the edited one; its own name wins, so the label
        // lands under that field.
        refusedField_ = e.field().isEmpty() ? label : e.field();
        QTimer::singleShot(0, this, [this] { rebuild(); });
    }
}

void PropertiesPanel::addObjectRows(const std::vector<ObjectRef>& refs) {
    // The values shown are the first object's, while edits apply to every selected object. If the
    // first object no longer exists, only the page rows are built.
    const report::TbndView* first = document_.object(refs.front());
    if (!first)
        return;
    addHeading(refs.size() == 1 ? first->name : QStringLiteral("%1 objetos").arg(refs.size()));
    // The editor lambdas capture refs by value because they outlive this call.
    const auto lineField = [&](ObjectProperty p) {
        auto* edit = new QLineEdit(propertyValue(*first, p).toString(), this);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, refs, p] {
            // isModified skips a field left without typing, so focus moving away alone makes no
            // edit.
            if (edit->isModified())
                attempt(fieldName(p), [&] { setObjectProperty(document_, refs, p, edit->text()); });
        });
        addRow(fieldName(p), edit);
        return edit;
    };
    const auto checkField = [&](ObjectProperty p) {
        auto* box = new QCheckBox(this);
        box->setChecked(propertyValue(*first, p).toBool());
        connect(box, &QCheckBox::toggled, this, [this, refs, p](bool on) {
            attempt(fieldName(p), [&] { setObjectProperty(document_, refs, p, on); });
        });
        addRow(fieldName(p), box);
    };
    const auto choiceField = [&](ObjectProperty p, const QStringList& names) {
        auto* box = new QComboBox(this);
        box->addItems(names);
        // The combo's index is the property's value, so the names must stay in the property's own
        // order.
        box->setCurrentIndex(propertyValue(*first, p).toInt());
        connect(box, &QComboBox::activated, this, [this, refs, p](int index) {
            attempt(fieldName(p), [&] { setObjectProperty(document_, refs, p, index); });
        });
        addRow(fieldName(p), box);
    };

    if (hasProperty(*first, ObjectProperty::Text)) {
        textField_ = lineField(ObjectProperty::Text);
        textField_->setObjectName(QStringLiteral("textField"));
        // The field picker: a dataset field or a system variable, put in at
        // the text's cursor.
        auto* picker = new QComboBox(this);
        picker->setObjectName(QStringLiteral("fieldPicker"));
        picker->addItems(fieldChoices(document_.report()) + systemVariables());
        auto* insert = new QPushButton(QStringLiteral("Inserir campo"), this);
        auto* row = new QWidget(this);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(picker, 1);
        rowLayout->addWidget(insert);
        picker->setAccessibleName(QStringLiteral("Campo"));
        addRow(QStringLiteral("Campo"), row);
        QLineEdit* text = textField_;
        // Inserts the chosen field or variable at the text's cursor, then applies the whole text
        // at once rather than waiting for editingFinished.
        connect(insert, &QPushButton::clicked, this, [this, text, picker, refs] {
            text->insert(picker->currentText());
            const QString value = text->text();
            attempt(fieldName(ObjectProperty::Text),
                    [&] { setObjectProperty(document_, refs, ObjectProperty::Text, value); });
        });
        lineField(ObjectProperty::FontName);
        auto* size = new QSpinBox(this);
        // The spin box holds font height between 1 and 400.
        size->setRange(1, 400);
        size->setValue(propertyValue(*first, ObjectProperty::FontHeight).toInt());
        connect(size, &QSpinBox::editingFinished, this, [this, size, refs] {
            attempt(fieldName(ObjectProperty::FontHeight), [&] {
                setObjectProperty(document_, refs, ObjectProperty::FontHeight, size->value());
            });
        });
        addRow(fieldName(ObjectProperty::FontHeight), size);
        checkField(ObjectProperty::Bold);
        checkField(ObjectProperty::Italic);
        checkField(ObjectProperty::Underline);
        lineField(ObjectProperty::FontColor);
        lineField(ObjectProperty::FillColor);
        // Frame lines: one box per side.
        auto* sides = new QWidget(this);
        auto* sidesLayout = new QGridLayout(sides);
        sidesLayout->setContentsMargins(0, 0, 0, 0);
        const unsigned typ = propertyValue(*first, ObjectProperty::FrameLines).toUInt();
        const std::pair<const char*, report::FrameLine> names[] = {
            {"Esquerda", report::FrameLine::Left},
            {"Direita", report::FrameLine::Right},
            {"Topo", report::FrameLine::Top},
            {"Base", report::FrameLine::Bottom}};
        for (const auto& [name, line] : names) {
            auto* box = new QCheckBox(QString::fromUtf8(name), sides);
            box->setChecked(typ & unsigned(line));
            // Frame lines are a bit mask. Each box reads the first object's mask at the moment of
            // the click, not the one shown at build, and sets or clears only its own bit, so boxes
            // toggled in turn combine.
            connect(box, &QCheckBox::toggled, this, [this, refs, line](bool on) {
                const report::TbndView* v = document_.object(refs.front());
                unsigned t = v ? v->frame.typ : 0;
                t = on ? (t | unsigned(line)) : (t & ~unsigned(line));
                attempt(fieldName(ObjectProperty::FrameLines), [&] {
                    setObjectProperty(document_, refs, ObjectProperty::FrameLines, int(t));
                });
            });
            // Two columns: boxes 0 to 3 go to cells (0,0), (0,1), (1,0) and (1,1).
            sidesLayout->addWidget(box, sidesLayout->count() / 2, sidesLayout->count() % 2);
        }
        addRow(fieldName(ObjectProperty::FrameLines), sides);
    }
    // These rows depend on the first object's properties alone, not on the others selected.
    if (hasProperty(*first, ObjectProperty::FrameWidth)) {
        lineField(ObjectProperty::FrameWidth);
        lineField(ObjectProperty::FrameColor);
    }
    if (hasProperty(*first, ObjectProperty::HAlign)) {
        choiceField(ObjectProperty::HAlign,
                    {QStringLiteral("Esquerda"), QStringLiteral("Direita"),
                     QStringLiteral("Centro"), QStringLiteral("Justificado")});
        choiceField(ObjectProperty::VAlign,
                    {QStringLiteral("Topo"), QStringLiteral("Base"), QStringLiteral("Centro")});
        checkField(ObjectProperty::WordWrap);
        choiceField(ObjectProperty::Stretch,
                    {QStringLiteral("Não esticar"), QStringLiteral("Altura do texto"),
                     QStringLiteral("Até o fim da banda")});
        choiceField(ObjectProperty::FormatKind,
                    {QStringLiteral("Texto"), QStringLiteral("Número"),
                     QStringLiteral("Data e hora"), QStringLiteral("Lógico")});
        lineField(ObjectProperty::FormatText);
    }
    if (hasProperty(*first, ObjectProperty::PictureScale))
        choiceField(ObjectProperty::PictureScale,
                    {QStringLiteral("Manter proporção"), QStringLiteral("Esticar"),
                     QStringLiteral("Centralizar")});
}

void PropertiesPanel::addBandRows(const QString& bandName) {
    // A band no longer in the document adds nothing.
    const report::TbndBand* band = document_.band(bandName);
    if (!band)
        return;
    addHeading(QStringLiteral("%1: %2").arg(band->name, bandKindName(band->kind())));
    auto* kind = new QComboBox(this);
    const report::BandKind kinds[] = {report::BandKind::PageHeader, report::BandKind::GroupHeader,
                                      report::BandKind::Header,     report::BandKind::MasterData,
                                      report::BandKind::Footer,     report::BandKind::GroupFooter,
                                      report::BandKind::PageFooter};
    for (const report::BandKind k : kinds) {
        // Each item keeps its kind as data, so the kind is read back from the item rather than
        // assumed from its index.
        kind->addItem(bandKindName(k), int(k));
        if (k == band->kind())
            kind->setCurrentIndex(kind->count() - 1);
    }
    connect(kind, &QComboBox::activated, this, [this, kind, bandName](int index) {
        const auto k = static_cast<report::BandKind>(kind->itemData(index).toInt());
        attempt(QStringLiteral("Tipo"), [&] {
            // A new kind comes with a starting condition: the master data band's dataset with
            // ."ID" appended, e.g. dsLog."ID", or 1 when the page has no master data band.
            const auto* data = dynamic_cast<const report::TbndMasterData*>(
                document_.page().bandOfKind(report::BandKind::MasterData));
            const QString condition =
                data ? data->dataSet + QStringLiteral(".\"ID\"") : QStringLiteral("1");
            setBandKind(document_, bandName, k, condition);
        });
    });
    addRow(QStringLiteral("Tipo"), kind);
    auto* height = new QLineEdit(numberText(band->height), this);
    connect(height, &QLineEdit::editingFinished, this, [this, height, bandName] {
        if (height->isModified())
            attempt(fieldName(BandProperty::Height), [&] {
                setBandProperty(document_, bandName, BandProperty::Height, height->text());
            });
    });
    addRow(fieldName(BandProperty::Height), height);
    // Only group header bands get a condition row.
    if (const auto* group = dynamic_cast<const report::TbndGroupHeader*>(band)) {
        auto* condition = new QLineEdit(group->condition, this);
        condition->setObjectName(QStringLiteral("conditionField"));
        connect(condition, &QLineEdit::editingFinished, this, [this, condition, bandName] {
            if (condition->isModified())
                attempt(fieldName(BandProperty::Condition), [&] {
                    setBandProperty(document_, bandName, BandProperty::Condition,
                                    condition->text());
                });
        });
        addRow(fieldName(BandProperty::Condition), condition);
    }
    auto* stretched = new QCheckBox(this);
    stretched->setChecked(band->stretched);
    connect(stretched, &QCheckBox::toggled, this, [this, bandName](bool on) {
        attempt(fieldName(BandProperty::Stretched),
                [&] { setBandProperty(document_, bandName, BandProperty::Stretched, on); });
    });
    addRow(fieldName(BandProperty::Stretched), stretched);
}

void PropertiesPanel::addPageRows() {
    addHeading(QStringLiteral("Página"));
    const report::TbndReportPage& page = document_.page();
    auto* orientation = new QComboBox(this);
    orientation->setObjectName(QStringLiteral("orientationField"));
    orientation->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    // Index 0 is portrait and 1 landscape, converted to and from the page's orientation as an int.
    orientation->setCurrentIndex(int(page.orientation));
    connect(orientation, &QComboBox::activated, this, [this](int index) {
        attempt(fieldName(PageProperty::Orientation),
                [&] { setPageProperty(document_, PageProperty::Orientation, index); });
    });
    addRow(fieldName(PageProperty::Orientation), orientation);
    const PageProperty sizes[] = {PageProperty::PaperWidth, PageProperty::PaperHeight,
                                  PageProperty::LeftMargin, PageProperty::RightMargin,
                                  PageProperty::TopMargin,  PageProperty::BottomMargin};
    // Paper size and margins, one line each and labelled with their unit; the values pass to
    // setPageProperty as typed text.
    for (const PageProperty p : sizes) {
        auto* edit = new QLineEdit(numberText(propertyValue(page, p)), this);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, p] {
            if (edit->isModified())
                attempt(fieldName(p), [&] { setPageProperty(document_, p, edit->text()); });
        });
        addRow(fieldName(p) + QStringLiteral(" (mm)"), edit);
    }
}

} // namespace qir::designer
