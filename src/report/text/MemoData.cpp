/*
 * Produces a memo's printed lines and value, either from a dataset field or by replacing each
 * delimited expression in the memo's text with its formatted result. expressionValue resolves an
 * expression through a field lookup, a system value or the expression evaluator, in that order,
 * all via the MemoContext, which also collects error texts. Field and evaluation problems are
 * added to the context as errors prefixed with the object name. Evaluation problems are also
 * thrown as ExpressionError out of expandExpressions and fetchMemoData. Total page count and copy
 * name are left as bracketed placeholders that replacePageCountMacro fills in.
 */
#include "report/text/MemoData.h"

#include "core/Windows1252.h"
#include "report/template/ReportError.h"
#include "report/template/TbndDBDataset.h"
#include "report/text/ExpressionEvaluator.h"
#include "report/text/TextLayout.h"

#include <QStringDecoder>

namespace qir::report {
namespace {

QString decodeBlob(const QByteArray& bytes) {
    QString text;
    // A UTF-8, UTF-16LE or UTF-16BE byte order mark selects that decoding and is dropped. Without
    // one, the bytes up to the first zero byte are read with cp1252::toUnicode.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else
        text = cp1252::toUnicode(
            bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    // After decoding, the text is also cut at the first NUL character, so bytes "AB\0CD" give
    // "AB".
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// The value of a null field with ConvertNulls.
QVariant nullReplacement(FieldKind kind) {
    // Text and blob fields become empty text, Boolean fields become false, and every other kind
    // becomes 0.0.
    switch (kind) {
    case FieldKind::String:
    case FieldKind::Blob:
        return QString();
    case FieldKind::Boolean:
        return false;
    default:
        return 0.0;
    }
}

// Splits "expr #format" when the part after " #" holds no ")".
struct FormatSuffix {
    QString expression;
    std::optional<TbndDisplayFormat> format;
};

FormatSuffix splitFormatSuffix(const QString& expression) {
    // Example: "Price #N0,00" splits at " #". The suffix N0,00 selects Numeric, and the first of
    // ',', '-', '.' found becomes the decimal separator and is rewritten to '.'. That leaves
    // formatStr "0.00" and expression "Price".
    const qsizetype at = expression.indexOf(QLatin1String(" #"));
    if (at < 0)
        return {expression, std::nullopt};
    const QString suffix = expression.mid(at + 2);
    // A ')' in the suffix, an empty suffix or an unknown kind letter leaves the text unsplit, with
    // no format.
    if (suffix.contains(QLatin1Char(')')) || suffix.isEmpty())
        return {expression, std::nullopt};
    TbndDisplayFormat format;
    const QChar kind = suffix.at(0).toUpper();
    QString rest = suffix.mid(1);
    if (kind == QLatin1Char('N')) {
        format.kind = DisplayKind::Numeric;
        for (const QChar sep : {QLatin1Char(','), QLatin1Char('-'), QLatin1Char('.')}) {
            const qsizetype p = rest.indexOf(sep);
            if (p >= 0) {
                format.decimalSeparator = QString(sep);
                rest.replace(p, 1, QLatin1Char('.'));
                break;
            }
        }
    } else if (kind == QLatin1Char('D') || kind == QLatin1Char('T')) {
        // D and T both select DateTime. For D, T and B, the rest of the suffix stays unchanged as
        // formatStr.
        format.kind = DisplayKind::DateTime;
    } else if (kind == QLatin1Char('B')) {
        format.kind = DisplayKind::Boolean;
    } else {
        return {expression, std::nullopt};
    }
    format.formatStr = rest;
    return {expression.left(at), format};
}

// Returns nullopt only for an unknown dataset, which lets the caller try other readings. An
// unknown field is logged and gives empty text instead.
std::optional<QVariant> fieldValue(const QString& dsName, const QString& field,
                                   const QString& objectName, MemoContext& context) {
    TbndDBDataset* ds = context.dataSet(dsName);
    if (!ds)
        return std::nullopt;
    if (!ds->hasField(field)) {
        context.addError(objectName + QStringLiteral(": ") + ds->fieldNotFoundText(field));
        return QVariant(QString());
    }
    QVariant v = ds->value(field);
    // With convertNulls on, a null value becomes the replacement for its field kind, e.g. 0.0 for
    // a number field.
    if ((!v.isValid() || v.isNull()) && context.engineOptions().convertNulls)
        v = nullReplacement(ds->fieldKind(field));
    // Raw bytes are decoded and their paragraphs joined with CR LF, so a blob acts as a single
    // text value.
    if (v.typeId() == QMetaType::QByteArray)
        v = blobLines(v).join(QStringLiteral("\r\n"));
    return v;
}

} // namespace

QStringList blobLines(const QVariant& blob) {
    // A null or invalid value gives no lines, not one empty line.
    if (!blob.isValid() || blob.isNull())
        return {};
    QString text;
    if (blob.typeId() == QMetaType::QByteArray) {
        text = decodeBlob(blob.toByteArray());
    } else {
        text = blob.toString();
        const qsizetype zero = text.indexOf(QChar(0));
        if (zero >= 0)
            text.truncate(zero);
    }
    return splitParagraphs(text);
}

QVariant expressionValue(const QString& expression, const QString& objectName,
                         MemoContext& context) {
    const QString expr = expression.trimmed();
    // A field reference: DataSet."FIELD".
    const qsizetype dot = expr.indexOf(QLatin1String(".\""));
    // Fast path for a text that is a single field reference. For Orders."QTY", dot is 6 and the
    // field is mid(8, 12 - 6 - 3), which is QTY. An unknown dataset falls through to the lookups
    // below.
    if (dot > 0 && expr.endsWith(QLatin1Char('"'))) {
        if (auto v = fieldValue(expr.left(dot), expr.mid(dot + 2, expr.size() - dot - 3),
                                objectName, context))
            return *v;
    }
    // The whole trimmed text is offered as a system value name before it is parsed.
    if (auto v = context.systemValue(expr))
        return *v;
    ExpressionScope scope;
    // The callbacks capture by reference and are used only during the evaluateExpression call
    // below.
    scope.name = [&](const QString& name) { return context.systemValue(name); };
    scope.field = [&](const QString& ds, const QString& field) {
        return fieldValue(ds, field, objectName, context);
    };
    scope.ignoreDivByZero = context.engineOptions().ignoreDevByZero;
    try {
        return evaluateExpression(expr, scope);
    } catch (const EvaluationError& e) {
        const QString text = objectName + QStringLiteral(": ") + e.message;
        context.addError(text);
        throw ExpressionError(text);
    }
}

QString expressionText(const QString& expression, const TbndMemoView& memo, MemoContext& context,
                       QVariant* valueOut) {
    const FormatSuffix parts = splitFormatSuffix(expression);
    const QString expr = parts.expression.trimmed();
    // The bracketed placeholders returned here are matched by replacePageCountMacro, which ignores
    // case.
    if (expr.compare(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("[TotalPages#]");
    if (expr.compare(QLatin1String("COPYNAME#"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("[CopyName#]");
    const QVariant value = expressionValue(expr, memo.name, context);
    if (valueOut)
        *valueOut = value;
    // A " #" format in the expression takes precedence over the memo's own display format.
    return formatValue(value, parts.format ? *parts.format : memo.displayFormat,
                       context.regional());
}

QString expandExpressions(const QString& text, const TbndMemoView& memo, MemoContext& context,
                          QVariant* lastValue) {
    const QString open = memo.openingDelimiter();
    const QString close = memo.closingDelimiter();
    // An empty delimiter would make indexOf match at the same spot forever, so it turns expansion
    // off.
    if (open.isEmpty() || close.isEmpty() || !text.contains(open))
        return text;
    QString out = text;
    qsizetype i = 0;
    for (;;) {
        i = out.indexOf(open, i);
        if (i < 0)
            break;
        // Scan for the matching closing delimiter; delimiters inside quoted
        // texts do not count.
        int depth = 0;
        QChar quote;
        qsizetype end = -1;
        // depth counts opening and closing delimiters from i, and the first opening delimiter
        // makes it 1. With [ and ], the text [a[b]c] therefore ends at the last ']'.
        for (qsizetype k = i; k < out.size();) {
            const QChar c = out.at(k);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                ++k;
                continue;
            }
            // Both double and single quotes start a quoted run, which lasts until the same quote
            // character appears again.
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                ++k;
                continue;
            }
            if (out.mid(k, open.size()) == open) {
                ++depth;
                k += open.size();
                continue;
            }
            if (out.mid(k, close.size()) == close) {
                --depth;
                if (depth == 0) {
                    end = k;
                    break;
                }
                k += close.size();
                continue;
            }
            ++k;
        }
        if (end < 0)
            break; // no matching closing delimiter: the rest stays as it is
        const QString expression = out.mid(i + open.size(), end - i - open.size());
        // lastValue is overwritten by each expression, so it ends up holding the value of the last
        // one expanded.
        const QString value = expressionText(expression, memo, context, lastValue);
        // The replacement is not scanned again, because i jumps past it. A value containing the
        // opening delimiter therefore stays as plain text.
        out.replace(i, end + close.size() - i, value);
        i += value.size();
    }
    return out;
}

void fetchMemoData(TbndMemoView& memo, MemoContext& context) {
    // A data-field memo shows the field. On a lookup error, the error text replaces the memo lines
    // and the value is cleared.
    if (memo.isDataFieldMemo()) {
        TbndDBDataset* ds = context.dataSet(memo.dataSet);
        if (!ds || !ds->hasField(memo.dataField)) {
            const QString text =
                ds ? ds->fieldNotFoundText(memo.dataField)
                   : QStringLiteral("Field not found: %1.\"%2\"").arg(memo.dataSet, memo.dataField);
            memo.memo = QStringList{text};
            memo.value = QVariant();
            context.addError(memo.name + QStringLiteral(": ") + text);
            return;
        }
        // Blob fields keep the raw value and split its decoded text into lines, ignoring the
        // display format.
        if (ds->isBlobField(memo.dataField)) {
            memo.value = ds->value(memo.dataField);
            memo.memo = blobLines(memo.value);
            return;
        }
        memo.value = ds->value(memo.dataField);
        // Any display kind other than Text formats the raw value. Plain Text uses the dataset's
        // own display text.
        const QString text = memo.displayFormat.kind != DisplayKind::Text
                                 ? formatValue(memo.value, memo.displayFormat, context.regional())
                                 : ds->displayText(memo.dataField);
        memo.memo = splitParagraphs(text);
        return;
    }
    // Without expressions enabled, or without an opening delimiter in the text, memo and value are
    // left as they are.
    if (!memo.allowExpressions)
        return;
    const QString text = memo.text();
    if (!text.contains(memo.openingDelimiter()))
        return;
    QVariant value;
    memo.memo = splitParagraphs(expandExpressions(text, memo, context, &value));
    memo.value = value;
}

QString replacePageCountMacro(const QString& text, int totalPages, const QString& copyName) {
    static const QLatin1String total("[TOTALPAGES#]");
    static const QLatin1String copy("[COPYNAME#]");
    // Without a '[', neither macro can occur, so the text is returned untouched.
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out = text;
    // Matching ignores case, so the [TotalPages#] and [CopyName#] placeholders from expressionText
    // are found.
    out.replace(total, QString::number(totalPages), Qt::CaseInsensitive);
    out.replace(copy, copyName, Qt::CaseInsensitive);
    return out;
}

} // namespace qir::report
