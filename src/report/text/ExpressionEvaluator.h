#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The report's small expression language: numbers, 'texts' (two quotes for
// one), + - * /, comparisons (= <> < > <= >=), and, or, not, parentheses,
// names of system values and field references DataSet."FIELD". Anything
// else is an error whose message the caller puts after the object's name.
namespace qir::report {

struct ExpressionScope {
    // A name (Date, Page#, ...): its value, or nullopt when unknown.
    std::function<std::optional<QVariant>(const QString& name)> name;
    // DataSet."FIELD": its value, or nullopt when the dataset is unknown.
    std::function<std::optional<QVariant>(const QString& dataSet, const QString& field)> field;
    bool ignoreDivByZero = false;
};

// Thrown by evaluateExpression; the message has no object name yet.
struct EvaluationError {
    QString message;
};

QVariant evaluateExpression(const QString& expression, const ExpressionScope& scope);

} // namespace qir::report
