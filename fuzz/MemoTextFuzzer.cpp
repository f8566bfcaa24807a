// Fuzzes the memo text expansion and the expression evaluator behind it.
// The first byte picks the delimiters and the display format; the rest is
// the memo's template text (UTF-8). Whatever comes in, filling the memo
// either gives a text or throws the report's expression error; the
// evaluator alone either gives a value or its evaluation error.
#include "report/template/ReportError.h"
#include "report/template/TbndDBDataset.h"
#include "report/text/ExpressionEvaluator.h"
#include "report/text/MemoData.h"
#include "report/text/TextLayout.h"

#include <QDate>
#include <QTime>

namespace {

using namespace qir::report;

class FuzzContext : public MemoContext {
public:
    TbndDBDataset* dataSet(const QString&) override { return nullptr; }
    std::optional<QVariant> systemValue(const QString& name) override {
        const auto is = [&](const char* n) {
            return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
        };
        if (is("Date"))
            return QVariant(QDate(2016, 12, 9));
        if (is("Time"))
            return QVariant(QTime(14, 5, 7));
        if (is("Page#") || is("Page") || is("Line#") || is("Line"))
            return QVariant(3);
        if (is("TotalPages#") || is("TotalPages"))
            return QVariant(0);
        return std::nullopt;
    }
    const EngineOptions& engineOptions() const override { return options; }
    const RegionalSettings& regional() const override { return RegionalSettings::brazilian(); }
    void addError(const QString&) override {}

    EngineOptions options;
};

const char* const kDelimiters[] = {"[,]", "<,>", "{,}", "[[,]]", "", ",", "[", "x,x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    FuzzContext context;
    context.options.ignoreDevByZero = (selector & 0x80) != 0;

    TbndMemoView memo;
    memo.name = QStringLiteral("Memo1");
    memo.memo = splitParagraphs(text);
    memo.expressionDelimiters = QString::fromLatin1(kDelimiters[selector & 7]);
    memo.allowExpressions = (selector & 0x40) == 0;
    try {
        fetchMemoData(memo, context);
        (void)replacePageCountMacro(memo.text(), 7, QStringLiteral("copy"));
    } catch (const ExpressionError&) {
    }

    ExpressionScope scope;
    scope.name = [&](const QString& name) { return context.systemValue(name); };
    scope.field = [](const QString& dataSet, const QString&) -> std::optional<QVariant> {
        if (dataSet.compare(QLatin1String("DBLog"), Qt::CaseInsensitive) == 0)
            return QVariant(1234.5);
        return std::nullopt;
    };
    scope.ignoreDivByZero = context.options.ignoreDevByZero;
    try {
        (void)evaluateExpression(text, scope);
    } catch (const EvaluationError&) {
    }
    return 0;
}
