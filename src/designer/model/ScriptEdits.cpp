/*
 * Maps each ScriptPlace to the QString that holds its code in the report template, then reads,
 * lists, writes and syntax-checks those strings. owner() finds the band or object, and slot()
 * picks the member for the event, returning null for a mismatch. scriptCode, placesWithCode and
 * setScriptCode all go through that pair. checkScripts walks placesWithCode in order and stops at
 * the first piece that fails.
 */
#include "designer/model/ScriptEdits.h"

#include "designer/model/EditRefused.h"
#include "report/script/ReportScripts.h"

#include <QRegularExpression>

namespace qir::designer {
namespace {

using report::TbndComponent;

bool isHandler(ScriptEvent event) {
    return event == ScriptEvent::BeforePrint || event == ScriptEvent::AfterPrint;
}

// The band or object that owns `place`'s code; null for the report's own.
TbndComponent* owner(const DesignDocument& document, const ScriptPlace& place) {
    if (place.isReportLevel())
        return nullptr;
    // An empty object name means the band itself owns the code.
    if (place.owner.object.isEmpty())
        return document.band(place.owner.band);
    return document.object(place.owner);
}

// Where the code of `place` lives; null when the template has no such place.
// `Report` is const or not, and the code with it.
template <typename Report>
auto slot(Report& report, TbndComponent* component, const ScriptPlace& place)
    -> decltype(&report.script) {
    // Report-level places take only the three report events, and band or object places take only
    // the two handlers. If both flags are equal, the pair is a mismatch: a report-level
    // BeforePrint gives true == true, so the result is null.
    if (place.isReportLevel() == isHandler(place.event))
        return nullptr;
    switch (place.event) {
    case ScriptEvent::ReportScript:
        return &report.script;
    case ScriptEvent::ReportStart:
        return &report.startScript;
    case ScriptEvent::ReportEnd:
        return &report.endScript;
    case ScriptEvent::BeforePrint:
        // The component is null when its band or object is no longer in the document. The slot is
        // then null, so scriptCode returns empty and setScriptCode refuses the edit.
        return component ? &component->scripts.beforePrint : nullptr;
    case ScriptEvent::AfterPrint:
        return component ? &component->scripts.afterPrint : nullptr;
    }
    // Reached only for an event value outside the enumerators.
    return nullptr;
}

QString ownerName(const DesignDocument& document, const ScriptPlace& place) {
    if (place.isReportLevel())
        return document.report().name;
    return place.owner.object.isEmpty() ? place.owner.band : place.owner.object;
}

} // namespace

QString eventCaption(ScriptEvent event) {
    switch (event) {
    case ScriptEvent::ReportScript:
        return QStringLiteral("Script do relatório");
    case ScriptEvent::ReportStart:
        return QStringLiteral("Início do relatório");
    case ScriptEvent::ReportEnd:
        return QStringLiteral("Fim do relatório");
    case ScriptEvent::BeforePrint:
        return QStringLiteral("Antes de imprimir");
    case ScriptEvent::AfterPrint:
        return QStringLiteral("Depois de imprimir");
    }
    return {};
}

QString scriptCode(const DesignDocument& document, const ScriptPlace& place) {
    const QString* code = slot(document.report(), owner(document, place), place);
    return code ? *code : QString();
}

std::vector<ScriptPlace> placesWithCode(const DesignDocument& document) {
    std::vector<ScriptPlace> places;
    const auto add = [&](const ScriptPlace& place) {
        if (!scriptCode(document, place).isEmpty())
            places.push_back(place);
    };
    for (const ScriptEvent event :
         {ScriptEvent::ReportScript, ScriptEvent::ReportStart, ScriptEvent::ReportEnd})
        add({{}, event});
    for (const report::TbndBand* band : document.bandsInOrder()) {
        // The band comes first so that its own handlers are listed before its objects' handlers.
        std::vector<ObjectRef> owners{{band->name, {}}};
        for (const auto& object : band->objects)
            owners.push_back({band->name, object->name});
        for (const ObjectRef& ref : owners) {
            add({ref, ScriptEvent::BeforePrint});
            add({ref, ScriptEvent::AfterPrint});
        }
    }
    return places;
}

void setScriptCode(DesignDocument& document, const ScriptPlace& place, const QString& code) {
    const QString caption = eventCaption(place.event);
    if (!slot(document.report(), owner(document, place), place))
        throw EditRefused(
            caption,
            QStringLiteral("%1: %2 não está no modelo").arg(caption, ownerName(document, place)));
    // Band "Band1", object "Memo13" and BeforePrint (3) give "script Band1/Memo13/3". Consecutive
    // edits with this key merge into one command.
    const QString key = QStringLiteral("script %1/%2/%3")
                            .arg(place.owner.band, place.owner.object)
                            .arg(static_cast<int>(place.event));
    // The slot is resolved again against the mutable report that edit passes in. The check above
    // has already refused places whose slot is null.
    document.edit(
        QStringLiteral("Script"),
        [&](report::TbndReport& report) { *slot(report, owner(document, place), place) = code; },
        key);
}

void checkScripts(const DesignDocument& document) {
    static const QRegularExpression lineMark(QStringLiteral("\\(line (\\d+)\\)$"));
    for (const ScriptPlace& place : placesWithCode(document)) {
        const std::optional<QString> fault = report::scriptSyntaxError(scriptCode(document, place));
        if (!fault)
            continue;
        const QRegularExpressionMatch line = lineMark.match(*fault);
        throw ScriptRefused(QStringLiteral("%1 (%2): %3")
                                .arg(ownerName(document, place), eventCaption(place.event), *fault),
                            place, line.hasMatch() ? line.captured(1).toInt() : 0);
    }
}

} // namespace qir::designer
