#pragma once

#include "report/engine/TbndReport.h"

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <vector>

// The template being designed: the report component, the undo stack of the
// edits made to it and the file it came from. Every edit is a command on the
// stack that keeps the template as it was before and after (the file's own
// bytes), so undoing puts back exactly what was there and saving an
// unchanged template writes the bytes it was read from. Objects and bands
// are named by their names, unique in the page, since an undo replaces the
// components a pointer would hold. Headless: the window observes changed().
namespace qir::designer {

struct ObjectRef {
    QString band;
    QString object;
    bool operator==(const ObjectRef&) const = default;
};

class DesignDocument : public QObject {
    Q_OBJECT
public:
    DesignDocument();
    ~DesignDocument() override;

    // Replaces the template and forgets the edits. Throws report::ReportError
    // (the template reader's message and line); the document stays as it was.
    void load(const QByteArray& xml, const QString& fileName = {});
    void loadFile(const QString& path);
    QByteArray save() const;
    // Atomic: a failed write keeps the old file. Marks the edits saved.
    // Refuses (ScriptRefused, nothing written) while a piece of the
    // template's code does not compile.
    void saveFile(const QString& path);
    QString fileName() const { return fileName_; }
    bool modified() const { return !undo_.isClean(); }

    report::TbndReport& report() { return report_; }
    const report::TbndReport& report() const { return report_; }
    // The printed page. REQUIRES: the template has one (the reader's rule).
    report::TbndReportPage& page() const;
    // Bands top to bottom as the engine stacks them: page header, the data
    // bands with their headers, footers and groups in their design order,
    // page footer.
    std::vector<report::TbndBand*> bandsInOrder() const;
    report::TbndBand* band(const QString& name) const;
    report::TbndView* object(const ObjectRef& ref) const;
    std::vector<ObjectRef> objectsInOrder() const; // band by band, drawing order

    // prefix + the first number no band or object of the page is named.
    QString uniqueName(const QString& prefix) const;

    QUndoStack& undoStack() { return undo_; }

    // One edit: `change` alters the template; it becomes one command named
    // `text` unless it changed nothing. `change` may throw EditRefused
    // before altering anything. Consecutive edits with the same non-empty
    // `mergeKey` (typing into one piece of code) become one command, until
    // the document is saved or another edit comes between.
    void edit(const QString& text, const std::function<void(report::TbndReport&)>& change,
              const QString& mergeKey = {});

signals:
    // The template changed (an edit, an undo, a load): views read it anew.
    void changed();

private:
    friend class SnapshotCommand;
    void restore(const QByteArray& xml);

    report::TbndReport report_;
    QUndoStack undo_;
    QByteArray current_; // the template as saved now: the next edit's "before"
    QString fileName_;
};

} // namespace qir::designer
