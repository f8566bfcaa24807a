/*
 * Keeps five code editors, one per script event, in step with the document and the canvas. `sync`
 * runs on every selection change and every document change. It rebuilds the owner list, makes the
 * canvas's selection or current band the owner, and loads each editor with its piece. Typing goes
 * the other way: `typed` writes the piece through `setScriptCode`, and the document's change
 * signal brings `sync` back. `syncing_` stops the owner box's own index changes during `sync` from
 * being read as user choices.
 */
#include "designer/ScriptPanel.h"

#include "designer/CodeEditor.h"
#include "designer/DesignCanvas.h"
#include "designer/model/BandEdits.h"
#include "designer/model/EditRefused.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace qir::designer {
namespace {

// This order sets both the tab order of the editors and the order `sync` visits them in.
// `editors_` is indexed by each event's integer value, so every value must be below the array's
// size of five.
constexpr ScriptEvent kEvents[] = {ScriptEvent::BeforePrint, ScriptEvent::AfterPrint,
                                   ScriptEvent::ReportScript, ScriptEvent::ReportStart,
                                   ScriptEvent::ReportEnd};

// Only these two events belong to a band or object. The other pieces are report-level and are
// addressed with an empty ObjectRef.
bool isHandler(ScriptEvent event) {
    return event == ScriptEvent::BeforePrint || event == ScriptEvent::AfterPrint;
}

// Line breaks as the editor shows them, to tell a piece the user has not
// touched from one typed anew.
QString asShown(QString code) {
    // CR LF must be replaced before a lone CR, or each CR LF would become two line breaks.
    code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    code.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return code;
}

struct OwnerItem {
    QString label;
    ObjectRef ref;
    bool hasCode = false;
};

// The bands in stacking order, each followed by its objects.
std::vector<OwnerItem> ownerItems(const DesignDocument& document) {
    // An owner counts as having code when either of its handlers is non-empty. A band's own entry
    // has an empty object name and is labelled with its kind, e.g. "Dados (Dados)" style "name
    // (kind)".
    std::vector<OwnerItem> items;
    const auto hasCode = [&](const ObjectRef& ref) {
        return !scriptCode(document, {ref, ScriptEvent::BeforePrint}).isEmpty() ||
               !scriptCode(document, {ref, ScriptEvent::AfterPrint}).isEmpty();
    };
    for (const report::TbndBand* band : document.bandsInOrder()) {
        const ObjectRef bandRef{band->name, {}};
        items.push_back({QStringLiteral("%1 (%2)").arg(band->name, bandKindName(band->kind())),
                         bandRef, hasCode(bandRef)});
        for (const auto& object : band->objects) {
            const ObjectRef ref{band->name, object->name};
            items.push_back({object->name, ref, hasCode(ref)});
        }
    }
    return items;
}

// Each combo entry stores its owner as a two-item list. A band entry has an empty second item,
// which is how `owner` and `chooseOwner` tell bands from objects.
QStringList asData(const ObjectRef& ref) {
    return {ref.band, ref.object};
}

} // namespace

ScriptPanel::ScriptPanel(DesignDocument& document, DesignCanvas& canvas, QWidget* parent)
    : QWidget(parent), document_(document), canvas_(canvas) {
    setObjectName(QStringLiteral("scripts"));
    owners_ = new QComboBox(this);
    owners_->setObjectName(QStringLiteral("scriptOwner"));
    owners_->setAccessibleName(QStringLiteral("Objeto"));
    owners_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The editors must exist before `addEditor` runs below, because it looks them up through
    // `editor(event)`.
    for (const ScriptEvent event : kEvents) {
        auto* editor = new CodeEditor(this);
        editor->setAccessibleName(eventCaption(event));
        editor->setObjectName(QStringLiteral("script%1").arg(static_cast<int>(event)));
        editors_[static_cast<std::size_t>(event)] = editor;
        connect(editor, &CodeEditor::codeEdited, this, [this, event] { typed(event); });
    }
    const auto addEditor = [this](QVBoxLayout* column, ScriptEvent event, int stretch) {
        auto* label = new QLabel(eventCaption(event), this);
        label->setBuddy(&editor(event));
        column->addWidget(label);
        column->addWidget(&editor(event), stretch);
    };

    auto* objectSide = new QWidget(this);
    auto* objectColumn = new QVBoxLayout(objectSide);
    auto* ownerRow = new QHBoxLayout;
    auto* ownerLabel = new QLabel(QStringLiteral("Objeto:"), objectSide);
    ownerLabel->setBuddy(owners_);
    ownerRow->addWidget(ownerLabel);
    ownerRow->addWidget(owners_, 1);
    objectColumn->addLayout(ownerRow);
    addEditor(objectColumn, ScriptEvent::BeforePrint, 1);
    addEditor(objectColumn, ScriptEvent::AfterPrint, 1);

    auto* reportSide = new QWidget(this);
    auto* reportColumn = new QVBoxLayout(reportSide);
    addEditor(reportColumn, ScriptEvent::ReportScript, 2);
    addEditor(reportColumn, ScriptEvent::ReportStart, 1);
    addEditor(reportColumn, ScriptEvent::ReportEnd, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(objectSide);
    splitter->addWidget(reportSide);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Tab order runs owner box, BeforePrint, AfterPrint, then the three report pieces.
    setTabOrder(owners_, &editor(ScriptEvent::BeforePrint));
    for (std::size_t i = 0; i + 1 < std::size(kEvents); ++i)
        setTabOrder(&editor(kEvents[i]), &editor(kEvents[i + 1]));

    connect(owners_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // `sync` sets the index itself. Without this guard that would loop back into `chooseOwner`
        // and move the canvas selection.
        if (!syncing_)
            chooseOwner(index);
    });
    // The canvas tells of every change of the document as well.
    connect(&canvas_, &DesignCanvas::selectionChanged, this, [this] { sync(); });
    connect(&document_, &DesignDocument::changed, this, [this] { sync(); });
    // The first `sync` fills the owner box and editors before any signal has arrived.
    sync();
}

CodeEditor& ScriptPanel::editor(ScriptEvent event) const {
    return *editors_[static_cast<std::size_t>(event)];
}

ObjectRef ScriptPanel::owner() const {
    // With no current item the data is not a list, the size check fails, and an empty ObjectRef
    // (no owner) results.
    const QStringList data = owners_->currentData().toStringList();
    return data.size() == 2 ? ObjectRef{data[0], data[1]} : ObjectRef{};
}

void ScriptPanel::showCode(const ScriptPlace& place, int line) {
    // Report-level pieces leave the page selection as it is. Selecting a band or object makes the
    // canvas signal, and `sync` then switches the owner and editors before the cursor moves.
    if (!place.isReportLevel()) {
        if (place.owner.object.isEmpty())
            canvas_.setCurrentBand(place.owner.band);
        else
            canvas_.setSelection({place.owner});
    }
    editor(place.event).goToLine(line);
}

void ScriptPanel::fillOwners() {
    const std::vector<OwnerItem> items = ownerItems(document_);
    // The box is cleared and refilled only when the labels differ, so an unchanged list keeps its
    // items and the current index.
    bool same = owners_->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < owners_->count(); ++i)
        same = owners_->itemText(i) == items[static_cast<std::size_t>(i)].label;
    if (!same) {
        owners_->clear();
        for (const OwnerItem& item : items)
            owners_->addItem(item.label, asData(item.ref));
    }
    // Those with code stand out.
    for (int i = 0; i < owners_->count(); ++i) {
        QFont font = owners_->font();
        font.setBold(items[static_cast<std::size_t>(i)].hasCode);
        owners_->setItemData(i, font, Qt::FontRole);
    }
}

// The owner follows the page's selection, the editors the document.
void ScriptPanel::sync() {
    syncing_ = true;
    const ObjectRef before = owner();
    fillOwners();
    // The owner is the first selected object, else the current band, else none (index -1). An
    // owner that is not in the list also gives -1 through `findData`.
    ObjectRef wanted;
    if (!canvas_.selection().empty())
        wanted = canvas_.selection().front();
    else if (!canvas_.currentBand().isEmpty())
        wanted = {canvas_.currentBand(), {}};
    owners_->setCurrentIndex(wanted.band.isEmpty() ? -1 : owners_->findData(asData(wanted)));
    const ObjectRef now = owner();
    for (const ScriptEvent event : kEvents) {
        CodeEditor& shown = editor(event);
        const bool handler = isHandler(event);
        if (handler)
            shown.setEnabled(!now.band.isEmpty());
        const QString code = asShown(scriptCode(document_, {handler ? now : ObjectRef{}, event}));
        // An editor is rewritten only when its text differs. The editor just typed into already
        // matches after its edit returns through the document, so it is left alone. The second
        // argument is true for report pieces and for handlers whose owner did not change.
        if (shown.code() != code)
            shown.showCode(code, !handler || now == before);
    }
    syncing_ = false;
}

void ScriptPanel::chooseOwner(int index) {
    const QStringList data = owners_->itemData(index).toStringList();
    // Index -1 or an entry without data gives a list of the wrong size and is ignored.
    if (data.size() != 2)
        return;
    if (data[1].isEmpty())
        canvas_.setCurrentBand(data[0]);
    else
        canvas_.setSelection({{data[0], data[1]}});
}

void ScriptPanel::typed(ScriptEvent event) {
    // Handler pieces go to the current owner, report pieces to the empty owner.
    const ScriptPlace place{isHandler(event) ? owner() : ObjectRef{}, event};
    QString code = editor(event).code();
    // A piece written with CR LF keeps them.
    if (scriptCode(document_, place).contains(QStringLiteral("\r\n")))
        code.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    try {
        setScriptCode(document_, place, code);
    } catch (const EditRefused&) {
        sync(); // its owner went: the editor shows what there is
    }
}

} // namespace qir::designer
