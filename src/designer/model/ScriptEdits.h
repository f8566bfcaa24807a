#pragma once

#include "core/Error.h"
#include "designer/model/DesignDocument.h"

#include <vector>

// The template's code as the designer edits it (report/script/README.md):
// the report script, the report's start and end handlers and the before-
// and after-print handlers of the page's bands and objects. Saving checks
// every piece first, so a template the engine would refuse to run is never
// written.
namespace qir::designer {

enum class ScriptEvent { ReportScript, ReportStart, ReportEnd, BeforePrint, AfterPrint };

// One piece of code: `owner` names a band (object empty) or an object of
// the page; both empty for the report's own three.
struct ScriptPlace {
    ObjectRef owner;
    ScriptEvent event = ScriptEvent::ReportScript;

    bool isReportLevel() const { return owner.band.isEmpty(); }
    bool operator==(const ScriptPlace&) const = default;
};

// "Script do relatório", "Início do relatório", "Fim do relatório",
// "Antes de imprimir", "Depois de imprimir".
QString eventCaption(ScriptEvent event);

// The code at `place`; empty when there is none or its owner is gone.
QString scriptCode(const DesignDocument& document, const ScriptPlace& place);

// Every place that holds code: the report's first, then band by band in
// stacking order, each band before its objects.
std::vector<ScriptPlace> placesWithCode(const DesignDocument& document);

// One command ("Script"); typing on into the same place merges with it.
// Refused (EditRefused) when the owner is not in the template or does not
// have that event.
void setScriptCode(DesignDocument& document, const ScriptPlace& place, const QString& code);

// A piece of code that does not compile. The text names its owner and
// event, then the engine's message with the line in that piece:
// "Memo13 (Antes de imprimir): SyntaxError: Unexpected token `}' (line 2)";
// the report's pieces are named after the report.
class ScriptRefused : public Error {
public:
    ScriptRefused(const QString& message, ScriptPlace place, int line)
        : Error(message), place_(std::move(place)), line_(line) {}
    const ScriptPlace& place() const noexcept { return place_; }
    int line() const noexcept { return line_; } // from 1; 0 when the engine names none

private:
    ScriptPlace place_;
    int line_;
};

// Throws ScriptRefused for the first piece, in placesWithCode() order,
// that does not compile.
void checkScripts(const DesignDocument& document);

} // namespace qir::designer
