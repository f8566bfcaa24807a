#pragma once

#include "report/template/ReportOptions.h"
#include "report/template/TemplateObjects.h"
#include "report/text/ValueFormat.h"

#include <QString>
#include <QVariant>
#include <optional>

// How a memo gets its text when it is output: a dataset field, or its
// template text with bracketed expressions expanded.
namespace qir::report {

class TbndDBDataset;

// What filling a memo needs of the running engine.
class MemoContext {
public:
    virtual ~MemoContext() = default;
    virtual TbndDBDataset* dataSet(const QString& userName) = 0;
    // Date, Time, Page, Page#, TotalPages, TotalPages#, Line, Line#,
    // CopyName# (names compared without letter case); nullopt when unknown.
    virtual std::optional<QVariant> systemValue(const QString& name) = 0;
    virtual const EngineOptions& engineOptions() const = 0;
    virtual const RegionalSettings& regional() const = 0;
    virtual void addError(const QString& text) = 0;
};

// Sets the memo's text and value. An expression that cannot be evaluated
// adds "Name: message" to the error list and throws ExpressionError.
void fetchMemoData(TbndMemoView& memo, MemoContext& context);

// The value of an expression: a field reference, a system value, or what the
// evaluator makes of it. `objectName` prefixes an error.
QVariant expressionValue(const QString& expression, const QString& objectName,
                         MemoContext& context);

// The value of one expression (the text between the delimiters), formatted.
QString expressionText(const QString& expression, const TbndMemoView& memo, MemoContext& context,
                       QVariant* valueOut = nullptr);

// Expands every bracketed expression of `text`; inserted text is never
// expanded again.
// The value of the last expression goes to `lastValue` when given.
QString expandExpressions(const QString& text, const TbndMemoView& memo, MemoContext& context,
                          QVariant* lastValue = nullptr);

// A text blob as the memo's lines: Windows-1252 unless a byte-order mark
// says otherwise; a zero character ends the text.
QStringList blobLines(const QVariant& blob);

// Replaces "[TOTALPAGES#]" in any letter case by the page count, and
// "[COPYNAME#]" by `copyName` (drawing and export time).
QString replacePageCountMacro(const QString& text, int totalPages, const QString& copyName = {});

} // namespace qir::report
