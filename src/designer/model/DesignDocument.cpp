/*
 * Holds the template being designed and records each change as a pair of serialized snapshots on a
 * Qt undo stack. edit() runs the caller's change on the live report and serializes the result. It
 * compares that with current_, the bytes of the last known state, and pushes a SnapshotCommand
 * only when they differ. Undo and redo hand bytes back to restore(), which reads them into the
 * report and resets current_, so current_ matches the report after every load, edit, undo and
 * redo. Callers find bands and objects again by name after each of these, because a restore
 * replaces the components, and changed() tells them to do so.
 */
#include "designer/model/DesignDocument.h"

#include "designer/model/ScriptEdits.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QFile>
#include <algorithm>

namespace qir::designer {

// An edit kept as the template's bytes before and after it. Consecutive
// states share their bytes, so each is held once however long the stack.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DesignDocument& document, const QString& text, QByteArray before,
                    QByteArray after, QString mergeKey)
        : QUndoCommand(text), document_(document), before_(std::move(before)),
          after_(std::move(after)), mergeKey_(std::move(mergeKey)) {}

    // An id of -1 tells QUndoStack never to merge. Every keyed command returns the same id, so the
    // stack offers any keyed follower and mergeWith compares the keys itself. For example, typing
    // "a" then "b" under one key gives one command whose before is the state before "a" and whose
    // after is the state after "b".
    int id() const override { return mergeKey_.isEmpty() ? -1 : kMergingId; }
    // The stack offers only a command that follows this one directly.
    bool mergeWith(const QUndoCommand* other) override {
        // The cast relies on id 1 being used on this stack only by SnapshotCommand.
        const auto* next = static_cast<const SnapshotCommand*>(other);
        if (next->mergeKey_ != mergeKey_)
            return false;
        // The merged command keeps its own before_ and takes the newer after_, so a single undo
        // goes back past both edits.
        after_ = next->after_;
        // QUndoStack removes a command made obsolete by a merge, so the stack is left as it was
        // before the first keystroke.
        setObsolete(after_ == before_); // typed and taken back: no edit at all
        return true;
    }

    // before_ is what current_ held when the edit was made, so undo puts back the exact bytes.
    void undo() override { document_.restore(before_); }
    // The first redo comes from push(): the template is already there.
    void redo() override {
        // Skipping the first reload keeps the components that edit() just changed in place,
        // instead of replacing them with freshly read copies.
        if (first_) {
            first_ = false;
            return;
        }
        document_.restore(after_);
    }

private:
    DesignDocument& document_;
    QByteArray before_;
    QByteArray after_;
    QString mergeKey_;
    // Cleared by the redo that push() makes, so only later redos reload after_.
    bool first_ = true;
    // Any fixed value other than -1 works, as long as no other command type on this stack uses it.
    static constexpr int kMergingId = 1;
};

namespace {

// Where the engine stacks a band: headers above their data and footers
// below; between page header and footer the design order decides.
int stackRank(const report::TbndBand& band) {
    // A page footer designed at top 0 still sorts after a data band at top 300, because its rank
    // of 2 is above 1. A page header at top 500 sorts first with rank 0.
    switch (band.kind()) {
    case report::BandKind::PageHeader:
        return 0;
    case report::BandKind::PageFooter:
        return 2;
    default:
        return 1;
    }
}

// Past this many commands QUndoStack drops the oldest. Qt accepts a new limit only while the stack
// is empty, which is why the constructor sets it.
constexpr int kUndoLimit = 500;

} // namespace

DesignDocument::DesignDocument() {
    undo_.setUndoLimit(kUndoLimit);
}

DesignDocument::~DesignDocument() {
    undo_.clear(); // the commands refer to this document
}

void DesignDocument::load(const QByteArray& xml, const QString& fileName) {
    // Reading into a separate report first leaves report_ untouched when loadTemplate throws or
    // the page check fails.
    report::TbndReport loaded;
    report::loadTemplate(loaded, xml);
    if (loaded.reportPages().empty())
        throw report::ReportError(QStringLiteral("The template has no report page"));
    report_.takeTemplateFrom(loaded);
    // current_ is the writer's own output, not the given xml, so the first edit's before and after
    // come from the same writer and compare byte for byte.
    current_ = report::saveTemplate(report_);
    fileName_ = fileName;
    // Old snapshots belong to the previous template; undoing one would bring it back.
    undo_.clear();
    emit changed();
}

void DesignDocument::loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw report::ReportError(
            QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    load(file.readAll(), path);
}

QByteArray DesignDocument::save() const {
    return report::saveTemplate(report_);
}

void DesignDocument::saveFile(const QString& path) {
    // Throws before writing, leaving the file and the clean state as they were.
    checkScripts(*this);
    report::saveTemplateFile(report_, path);
    fileName_ = path;
    // QUndoStack does not merge into the command at the clean index, so typing after a save starts
    // a new command.
    undo_.setClean();
}

report::TbndReportPage& DesignDocument::page() const {
    // Only the first report page is designed. load() refuses a template without one, and restore()
    // reads only bytes that had one.
    return *report_.reportPages().front();
}

std::vector<report::TbndBand*> DesignDocument::bandsInOrder() const {
    std::vector<report::TbndBand*> bands;
    for (const auto& band : page().bands)
        bands.push_back(band.get());
    // Bands sort by rank, then by top. stable_sort keeps page order for bands with equal rank and
    // top.
    std::stable_sort(bands.begin(), bands.end(), [](const auto* a, const auto* b) {
        if (stackRank(*a) != stackRank(*b))
            return stackRank(*a) < stackRank(*b);
        return a->top < b->top;
    });
    return bands;
}

report::TbndBand* DesignDocument::band(const QString& name) const {
    return page().findBand(name);
}

report::TbndView* DesignDocument::object(const ObjectRef& ref) const {
    report::TbndBand* b = band(ref.band);
    // Null when either the band or the object is gone.
    return b ? b->findObject(ref.object) : nullptr;
}

std::vector<ObjectRef> DesignDocument::objectsInOrder() const {
    std::vector<ObjectRef> refs;
    for (const auto* b : bandsInOrder()) {
        for (const auto& o : b->objects)
            refs.push_back({b->name, o->name});
    }
    return refs;
}

QString DesignDocument::uniqueName(const QString& prefix) const {
    // The first free number wins. With Memo1 and Memo3 taken, Memo2 is returned. Bands and objects
    // share one name space.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        bool taken = false;
        for (const auto& b : page().bands)
            taken = taken || b->name == name || b->findObject(name);
        if (!taken)
            return name;
    }
}

void DesignDocument::edit(const QString& text,
                          const std::function<void(report::TbndReport&)>& change,
                          const QString& mergeKey) {
    // The change alters report_ before anything is recorded. If it throws (EditRefused), nothing
    // is pushed and current_ is unchanged.
    change(report_);
    QByteArray after = report::saveTemplate(report_);
    // Comparing bytes means that setting a value to what it already was leaves no command and
    // emits no signal.
    if (after == current_)
        return;
    QByteArray before = current_;
    current_ = after;
    // The stack takes ownership and calls redo() at once, which first_ skips. The stack may merge
    // the command into the previous one instead of keeping it.
    undo_.push(new SnapshotCommand(*this, text, std::move(before), std::move(after), mergeKey));
    emit changed();
}

void DesignDocument::restore(const QByteArray& xml) {
    report::TbndReport loaded;
    report::loadTemplate(loaded, xml); // bytes this document wrote: they read back
    report_.takeTemplateFrom(loaded);
    // The bytes stored in commands are writer output, so they equal what saveTemplate would now
    // produce.
    current_ = xml;
    emit changed();
}

} // namespace qir::designer
