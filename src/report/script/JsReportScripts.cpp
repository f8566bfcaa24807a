// The scripts of a run on Qt's JavaScript engine: a plain global object (the
// ECMAScript built-ins less those named in the prelude), the objects the
// prelude builds, and a watchdog on every call into the engine.
#include "report/script/ReportScripts.h"
#include "report/script/ScriptBridge.h"
#include "report/script/ScriptWatchdog.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateBands.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QRegularExpression>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function. It
// registers the prelude resource that buildWorld opens.
static void initScriptPreludeResource() {
    Q_INIT_RESOURCE(prelude);
}

namespace qir::report {
namespace {

// Handler code becomes the body of a function; the wrapper adds no line, so
// the engine's line numbers are the code's own.
QString asFunction(const QString& code) {
    // The closing brace starts a new line so that a trailing // comment in the code cannot hide
    // it. For example, "return 1" becomes "(function () {return 1\n})", which evaluates to a
    // function value without running its body.
    return QStringLiteral("(function () {") + code + QStringLiteral("\n})");
}

// Where the file names of template code begin: the stack of an error is
// searched for the first frame in template code.
const QString kCodeFilePrefix = QStringLiteral("template:");

// Bands are tested first and memos second, so a component that is neither falls through to "view".
// The prelude gets these kinds in component order.
QString kindOf(const TbndComponent& c) {
    if (dynamic_cast<const TbndBand*>(&c))
        return QStringLiteral("band");
    if (dynamic_cast<const TbndMemoView*>(&c))
        return QStringLiteral("memo");
    return QStringLiteral("view");
}

// The line of template code an error came from: its own line when the engine
// raised it there, else the innermost frame of template code in its stack
// (errors raised by the prelude's objects on a script's behalf).
std::optional<int> codeLine(const QJSValue& error) {
    // A thrown non-Error value, such as a string or a number, carries no line.
    if (!error.isError())
        return std::nullopt;
    // The engine makes the file name a URL ("file:template:Memo13").
    if (error.property(QStringLiteral("fileName")).toString().contains(kCodeFilePrefix))
        return error.property(QStringLiteral("lineNumber")).toInt();
    // For a stack holding "file:template:Memo13:7", this captures 7 from the first matching frame.
    static const QRegularExpression frame(QStringLiteral("template:[^:\\n]*:(\\d+)"));
    const QRegularExpressionMatch m =
        frame.match(error.property(QStringLiteral("stack")).toString());
    if (m.hasMatch())
        return m.captured(1).toInt();
    // A syntax error names no file but its line.
    if (error.property(QStringLiteral("name")).toString() == QLatin1String("SyntaxError"))
        return error.property(QStringLiteral("lineNumber")).toInt();
    return std::nullopt;
}

QString describe(const QJSValue& thrown) {
    QString text = thrown.isError() ? thrown.toString()
                                    : QStringLiteral("Uncaught exception: ") + thrown.toString();
    if (std::optional<int> line = codeLine(thrown))
        text += QStringLiteral(" (line %1)").arg(*line);
    return text;
}

class JsReportScripts final : public ReportScripts {
public:
    // The order of these steps matters. The prelude must build views_ before each handler's self
    // is read from it. Every handler is compiled before the report script runs, so a syntax error
    // in any handler is reported before any template code runs.
    JsReportScripts(const ScriptedTemplate& code, ScriptHost& host, const ScriptLimits& limits)
        : limits_(limits), reportName_(code.reportName),
          bridge_(engine_, host, code.dataSets, code.components),
          watchdog_(engine_, limits.timePerEvent, limits.memoryPerEvent) {
        QStringList kinds;
        QStringList names;
        for (std::size_t i = 0; i < code.components.size(); ++i) {
            TbndComponent* c = code.components[i];
            // Position i here is the same index that the prelude's views and the bridge's
            // components use.
            index_.insert(c, static_cast<int>(i));
            kinds.append(kindOf(*c));
            names.append(c->name);
        }
        buildWorld(code.dataSets, kinds, names);
        handlers_.resize(code.components.size());
        for (std::size_t i = 0; i < code.components.size(); ++i) {
            const TbndComponent& c = *code.components[i];
            handlers_[i].self = views_.property(static_cast<quint32>(i));
            handlers_[i].before = compileHandler(c.name, c.scripts.beforePrint);
            handlers_[i].after = compileHandler(c.name, c.scripts.afterPrint);
        }
        start_ = compileHandler(reportName_, code.startScript);
        end_ = compileHandler(reportName_, code.endScript);
        if (!code.script.isEmpty()) {
            ScriptWatchdog::Event event(watchdog_);
            // The file name starts with the template prefix, so codeLine can find the report
            // script's own lines.
            const QJSValue result = engine_.evaluate(code.script, kCodeFilePrefix + reportName_, 1);
            checkEvaluated(reportName_, result, event);
        }
    }

    // The start and end handlers run with the report object as `this`.
    void started() override { call(reportName_, start_, report_); }
    void finished() override { call(reportName_, end_, report_); }

    bool beforePrint(TbndComponent& component) override {
        const auto it = index_.constFind(&component);
        if (it == index_.constEnd())
            return false;
        call(component.name, handlers_[*it].before, handlers_[*it].self);
        // The text flag is read and cleared right after the handler runs, so it reflects this
        // print only.
        return bridge_.takeTextSet(*it);
    }

    void afterPrint(TbndComponent& component) override {
        const auto it = index_.constFind(&component);
        if (it != index_.constEnd())
            call(component.name, handlers_[*it].after, handlers_[*it].self);
    }

    // Numbers come back as doubles, and null or undefined come back as empty text. Any other
    // value, an object or array included, comes back as its string form.
    std::optional<QVariant> variable(const QString& name) override {
        if (!variables_.hasOwnProperty(name))
            return std::nullopt;
        const QJSValue value = variables_.property(name);
        if (value.isNumber())
            return QVariant(value.toNumber());
        if (value.isBool())
            return QVariant(value.toBool());
        if (value.isDate())
            return QVariant(value.toDateTime());
        if (value.isNull() || value.isUndefined())
            return QVariant(QString());
        return QVariant(value.toString());
    }

private:
    struct Handlers {
        QJSValue self; // the component's object, `this` of its handlers
        QJSValue before;
        QJSValue after;
    };

    void buildWorld(const QStringList& dataSets, const QStringList& kinds,
                    const QStringList& names) {
        initScriptPreludeResource();
        QFile file(QStringLiteral(":/qirlog/report/script/ScriptPrelude.js"));
        if (!file.open(QIODevice::ReadOnly))
            throw ReportError(QStringLiteral("The script prelude is missing from the program"));
        const QJSValue prelude =
            engine_.evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("prelude"));
        // The prelude evaluates to a function, which is called with seven arguments: the global
        // object, the bridge's wrapper, the dataset names, the kinds, the component names, the
        // report name and the text limit. It returns an object whose views, report, variables and
        // invoke properties are kept for later calls.
        const QJSValue world = prelude.call(
            {engine_.globalObject(), engine_.newQObject(&bridge_), engine_.toScriptValue(dataSets),
             engine_.toScriptValue(kinds), engine_.toScriptValue(names), QJSValue(reportName_),
             QJSValue(static_cast<double>(limits_.longestText))});
        if (world.isError() || !world.isObject())
            throw ReportError(QStringLiteral("The script prelude failed: ") + world.toString());
        views_ = world.property(QStringLiteral("views"));
        report_ = world.property(QStringLiteral("report"));
        variables_ = world.property(QStringLiteral("variables"));
        invoke_ = world.property(QStringLiteral("invoke"));
        // The bridge lives as long as this object: the engine must not take
        // it for its own when the wrapper is collected.
        QJSEngine::setObjectOwnership(&bridge_, QJSEngine::CppOwnership);
    }

    // Empty code yields an undefined value, which call() then skips.
    QJSValue compileHandler(const QString& name, const QString& code) {
        if (code.isEmpty())
            return {};
        ScriptWatchdog::Event event(watchdog_);
        const QJSValue fn = engine_.evaluate(asFunction(code), kCodeFilePrefix + name, 1);
        checkEvaluated(name, fn, event);
        return fn;
    }

    [[noreturn]] void fail(const QString& name, const QString& message) {
        throw ScriptError(name + QStringLiteral(": ") + message);
    }

    // fail never returns, so the cases do not fall through. With the default limits, the messages
    // read 2000 ms and 256 MiB.
    void checkStop(const QString& name, ScriptWatchdog::Event& event) {
        switch (event.stopped()) {
        case ScriptWatchdog::Stop::None:
            return;
        case ScriptWatchdog::Stop::Time:
            fail(name, QStringLiteral("the script ran longer than %1 ms and was stopped")
                           .arg(limits_.timePerEvent.count()));
        case ScriptWatchdog::Stop::Memory:
            fail(name, QStringLiteral("the script took more than %1 MiB and was stopped")
                           .arg(limits_.memoryPerEvent / (1024 * 1024)));
        }
    }

    void checkEvaluated(const QString& name, const QJSValue& result, ScriptWatchdog::Event& event) {
        checkStop(name, event);
        if (result.isError())
            fail(name, describe(result));
    }

    // Checks run in a fixed order. A host failure is rethrown first, because the TypeError the
    // script saw is only its echo. A watchdog stop comes next, since a stopped script also returns
    // an error. A handler that throws comes back from invoke as an object holding the thrown
    // value.
    void call(const QString& name, const QJSValue& handler, const QJSValue& self) {
        if (handler.isUndefined())
            return;
        ScriptWatchdog::Event event(watchdog_);
        const QJSValue result = invoke_.call({handler, self});
        if (std::exception_ptr failure = bridge_.takeFailure())
            std::rethrow_exception(failure);
        checkStop(name, event);
        if (result.isError())
            fail(name, describe(result));
        if (result.isObject())
            fail(name, describe(result.property(QStringLiteral("thrown"))));
    }

    // The engine is declared before the bridge and the watchdog, which hold it by reference. It is
    // therefore built before them and destroyed after them.
    const ScriptLimits limits_;
    const QString reportName_;
    QJSEngine engine_;
    ScriptBridge bridge_;
    ScriptWatchdog watchdog_;
    QHash<const TbndComponent*, int> index_;
    std::vector<Handlers> handlers_;
    QJSValue start_;
    QJSValue end_;
    QJSValue views_;
    QJSValue report_;
    QJSValue variables_;
    QJSValue invoke_;
};

} // namespace

std::unique_ptr<ReportScripts>
ReportScripts::compile(const ScriptedTemplate& code, ScriptHost& host, const ScriptLimits& limits) {
    return std::make_unique<JsReportScripts>(code, host, limits);
}

// A component counts when any of its scripts is non-empty.
bool anyScript(const ScriptedTemplate& code) {
    if (!code.script.isEmpty() || !code.startScript.isEmpty() || !code.endScript.isEmpty())
        return true;
    for (const TbndComponent* c : code.components) {
        if (!c->scripts.empty())
            return true;
    }
    return false;
}

std::optional<QString> scriptSyntaxError(const QString& code) {
    // Only compiled, never run: a function expression's body does not run.
    QJSEngine engine;
    // Code that closes the wrapper's brace early places statements outside the function, where
    // they would run when evaluated. The default limits of 2000 ms and 256 MiB stop such code.
    ScriptWatchdog watchdog(engine, ScriptLimits{}.timePerEvent, ScriptLimits{}.memoryPerEvent);
    ScriptWatchdog::Event event(watchdog);
    const QJSValue fn =
        engine.evaluate(asFunction(code), kCodeFilePrefix + QStringLiteral("check"), 1);
    if (event.stopped() != ScriptWatchdog::Stop::None)
        return QStringLiteral("the code runs when it is read and was stopped");
    if (fn.isError())
        return describe(fn);
    return std::nullopt;
}

} // namespace qir::report
