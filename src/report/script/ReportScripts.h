#pragma once

#include "report/template/TemplateObjects.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A template's scripts during one run (README.md in this folder): the engine
// asks for them only when the template holds code, and calls them at its
// events. Every failure throws ScriptError with the text the run's error
// list takes: "<object name>: <message> (line N)".
namespace qir::report {

// What the scripts see of the running report.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // A field of the current entry as an expression sees it (nulls and text
    // blobs converted); nullopt when the dataset has no such field.
    virtual std::optional<QVariant> fieldValue(const QString& dataSet, const QString& field) = 0;
    // "Field not found: DBLog."X"".
    virtual QString fieldNotFoundText(const QString& dataSet, const QString& field) = 0;
    // Page#, TotalPages#, Line, Line#, Date, Time.
    virtual QVariant systemVariable(const QString& name) = 0;
};

// The code of one template: the report script and the start and end
// handlers (named after the report), the datasets the scripts read by user
// name, and every band and object with a handler.
struct ScriptedTemplate {
    QString reportName;
    QString script;
    QString startScript;
    QString endScript;
    QStringList dataSets;
    std::vector<TbndComponent*> components;
};

// How long one event may run and how much memory it may take.
struct ScriptLimits {
    std::chrono::milliseconds timePerEvent{2000};
    qint64 memoryPerEvent = 256 * 1024 * 1024; // growth of the process while it runs
    qsizetype longestText = 16 * 1024 * 1024;  // characters one built-in call may make
};

class ReportScripts {
public:
    // Compiles every handler and runs the report script. Throws ScriptError
    // at the first fault (a syntax error, or the report script's own).
    static std::unique_ptr<ReportScripts> compile(const ScriptedTemplate& code, ScriptHost& host,
                                                  const ScriptLimits& limits = {});
    virtual ~ReportScripts() = default;

    // The report's start (before the first page of a pass) and end (after its
    // last page).
    virtual void started() = 0;
    virtual void finished() = 0;
    // The component's handler, if it has one; `this` is the component, whose
    // changes hold for this print. beforePrint returns true when it set the
    // text of a data-field memo, which then prints that text.
    virtual bool beforePrint(TbndComponent& component) = 0;
    virtual void afterPrint(TbndComponent& component) = 0;
    // A variable the scripts set in Report.variables, for expressions:
    // nullopt when there is none.
    virtual std::optional<QVariant> variable(const QString& name) = 0;
};

// Whether a template holds any code: its report script, its start or end
// handler, or a handler of one of `components`.
bool anyScript(const ScriptedTemplate& code);

// The first syntax error of a handler's or the report script's code, as
// "SyntaxError: message (line N)"; nullopt when it reads. Compiles only (a
// piece of code that runs anyway is stopped by the time bound).
std::optional<QString> scriptSyntaxError(const QString& code);

} // namespace qir::report
