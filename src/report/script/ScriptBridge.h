#pragma once

#include "report/script/ReportScripts.h"

#include <QJSValue>
#include <QObject>
#include <exception>
#include <utility>

class QJSEngine;

// The one native object of the scripts' world. Only the prelude holds it, in
// a closure no script can reach: scripts see the plain objects the prelude
// builds on it (Report, the datasets, `this`), never a QObject of ours.
namespace qir::report {

class ScriptBridge : public QObject {
    Q_OBJECT
public:
    ScriptBridge(QJSEngine& engine, ScriptHost& host, QStringList dataSets,
                 std::vector<TbndComponent*> components);

    // A field of the current entry of dataset `dataSet` (an index into the
    // names given); throws TypeError for a field it does not have.
    Q_INVOKABLE QJSValue field(int dataSet, const QString& name);
    Q_INVOKABLE QJSValue system(const QString& name);
    // Property `key` ("text", "font.color", ...) of component `index`.
    Q_INVOKABLE QJSValue get(int index, const QString& key);
    Q_INVOKABLE void set(int index, const QString& key, const QJSValue& value);

    // Whether a handler set the text of component `index` since the last ask.
    bool takeTextSet(int index);
    // A failure of the report's own (a field that could not be read) met
    // while a script ran: it ends the run once the script has unwound.
    std::exception_ptr takeFailure() { return std::exchange(failure_, nullptr); }

    QJSValue toScript(const QVariant& value);

private:
    void fail(const QString& message);
    bool checkBool(const QString& what, const QJSValue& value);
    bool checkNumber(const QString& what, const QJSValue& value);
    std::optional<QString> colour(const QString& what, const QJSValue& value);

    QJSEngine& engine_;
    ScriptHost& host_;
    const QStringList dataSets_;
    const std::vector<TbndComponent*> components_;
    std::vector<char> textSet_;
    std::exception_ptr failure_;
};

} // namespace qir::report
