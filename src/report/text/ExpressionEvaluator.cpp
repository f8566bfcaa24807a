/*
 * Evaluates one report expression string by recursive descent, with each level handling one
 * precedence tier: or, and, not and comparison down to sums, products, signs and primaries. Values
 * travel as QVariant: arithmetic results as double, logic results as bool, texts as QString, and
 * asNumber coerces whatever an operator needs as a number. Names and DataSet."FIELD" references
 * are resolved through the caller's ExpressionScope callbacks as soon as they are met, so parsing
 * and evaluation happen in one pass. Any syntax or conversion problem throws EvaluationError at
 * once, and evaluateExpression builds a fresh Parser for each call.
 */
#include "report/text/ExpressionEvaluator.h"

#include "report/template/VariantKinds.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace qir::report {
namespace {

// Byte arrays count as text too, so they compare and concatenate as strings instead of being
// converted to numbers.
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Dates and times take part in arithmetic and comparison as day numbers.
double asNumber(const QVariant& v) {
    // Day numbers count from this date: 1900-01-01 gives 2, and a time of 12:00 adds 0.5.
    static const QDate epoch(1899, 12, 30);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return static_cast<double>(epoch.daysTo(v.toDate()));
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return epoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    // Bool is handled before the numeric check: true is 1 and false is 0.
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        break;
    }
    // Invalid or null values count as 0, so a missing value never makes arithmetic fail.
    if (!v.isValid() || v.isNull())
        return 0;
    if (isNumericVariant(v))
        return v.toDouble();
    // Anything else, texts included, is read as a number after trimming: ' 12 ' gives 12, while
    // 'abc' throws.
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw EvaluationError{
            QStringLiteral("Could not convert variant of type (String) into type (Double)")};
    return d;
}

class Parser {
public:
    Parser(const QString& text, const ExpressionScope& scope) : s_(text), scope_(scope) {}

    // Text left over after a complete expression is an error: "1 2" parses 1, then fails on "2".
    QVariant parse() {
        QVariant v = parseOr();
        skipBlanks();
        if (pos_ < s_.size())
            fail(QStringLiteral("Unexpected \"%1\"").arg(s_.mid(pos_)));
        return v;
    }

private:
    [[noreturn]] void fail(const QString& message) const { throw EvaluationError{message}; }

    void skipBlanks() {
        while (pos_ < s_.size() && s_.at(pos_).isSpace())
            ++pos_;
    }
    // Matches exactly, with no word-boundary check. The order in which callers try symbols decides
    // between symbols that share a prefix.
    bool takeSymbol(const char* sym) {
        skipBlanks();
        const QLatin1String w(sym);
        if (s_.mid(pos_, w.size()) == w) {
            pos_ += w.size();
            return true;
        }
        return false;
    }
    // Case-insensitive, and the keyword must end the word. In "order" the word "or" is not taken,
    // so the whole text is left for parseName.
    bool takeWord(const char* word) {
        skipBlanks();
        const QLatin1String w(word);
        if (s_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos_ + w.size();
        if (end < s_.size() && (s_.at(end).isLetterOrNumber() || s_.at(end) == QLatin1Char('_')))
            return false;
        pos_ = end;
        return true;
    }

    // Each nested parenthesis, sign or "not" costs several frames of the
    // parser's stack: a text nested without end must fail, not overflow it.
    class Nesting {
    public:
        // Counts one level on entry and fails once the count passes kMaxDepth. The destructor
        // gives the level back when the guarded call ends.
        explicit Nesting(Parser& parser) : parser_(parser) {
            if (++parser_.depth_ > kMaxDepth)
                parser_.fail(QStringLiteral("Expression nested too deeply"));
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Lowest precedence. The right operand is always fully parsed, and so evaluated, whatever the
    // left value is. The result is a bool.
    QVariant parseOr() {
        const Nesting nesting(*this);
        QVariant v = parseAnd();
        while (takeWord("or")) {
            const QVariant r = parseAnd();
            v = asNumber(v) != 0 || asNumber(r) != 0;
        }
        return v;
    }
    QVariant parseAnd() {
        QVariant v = parseNot();
        while (takeWord("and")) {
            const QVariant r = parseNot();
            v = asNumber(v) != 0 && asNumber(r) != 0;
        }
        return v;
    }
    // Recursive, so "not not 5" gives true. Any non-zero value counts as true.
    QVariant parseNot() {
        const Nesting nesting(*this);
        if (takeWord("not"))
            return QVariant(asNumber(parseNot()) == 0);
        return parseComparison();
    }
    QVariant parseComparison() {
        QVariant v = parseSum();
        for (;;) {
            int op = 0;
            // "<>", "<=" and ">=" are tried before "<" and ">", so a two-character operator is
            // never read as two single ones.
            if (takeSymbol("<>"))
                op = 1;
            else if (takeSymbol("<="))
                op = 2;
            else if (takeSymbol(">="))
                op = 3;
            else if (takeSymbol("="))
                op = 4;
            else if (takeSymbol("<"))
                op = 5;
            else if (takeSymbol(">"))
                op = 6;
            else
                return v;
            // Comparisons chain left to right: "1 < 2 = True" first gives true, then compares true
            // with True as 1 = 1.
            const QVariant r = parseSum();
            int c = 0;
            // Texts are compared case-sensitively, and only when both sides are text. '5' = 5
            // converts the text and is true, while 'abc' = 1 throws.
            if (isText(v) && isText(r)) {
                c = v.toString().compare(r.toString());
            } else {
                const double a = asNumber(v), b = asNumber(r);
                c = a < b ? -1 : (a > b ? 1 : 0);
            }
            switch (op) {
            case 1:
                v = c != 0;
                break;
            case 2:
                v = c <= 0;
                break;
            case 3:
                v = c >= 0;
                break;
            case 4:
                v = c == 0;
                break;
            case 5:
                v = c < 0;
                break;
            default:
                v = c > 0;
                break;
            }
        }
    }
    QVariant parseSum() {
        QVariant v = parseProduct();
        for (;;) {
            if (takeSymbol("+")) {
                const QVariant r = parseProduct();
                // '+' joins as text when either side is text. '-' below is always numeric, so '5'
                // - 2 gives 3.
                if (isText(v) || isText(r))
                    v = v.toString() + r.toString();
                else
                    v = asNumber(v) + asNumber(r);
            } else if (takeSymbol("-")) {
                v = asNumber(v) - asNumber(parseProduct());
            } else {
                return v;
            }
        }
    }
    QVariant parseProduct() {
        QVariant v = parseUnary();
        for (;;) {
            if (takeSymbol("*")) {
                v = asNumber(v) * asNumber(parseUnary());
            } else if (takeSymbol("/")) {
                // The divisor is evaluated first. With ignoreDivByZero set, 5 / 0 yields 0 instead
                // of failing.
                const double d = asNumber(parseUnary());
                if (d == 0) {
                    if (!scope_.ignoreDivByZero)
                        fail(QStringLiteral("Division by zero"));
                    v = 0.0;
                } else {
                    v = asNumber(v) / d;
                }
            } else {
                return v;
            }
        }
    }
    QVariant parseUnary() {
        const Nesting nesting(*this);
        // Signs nest, so "--2" negates twice and gives 2. A '+' sign still forces a number, so
        // +'7' gives 7.
        if (takeSymbol("-"))
            return -asNumber(parseUnary());
        if (takeSymbol("+"))
            return asNumber(parseUnary());
        return parsePrimary();
    }
    QVariant parsePrimary() {
        skipBlanks();
        if (pos_ >= s_.size())
            fail(QStringLiteral("Expression expected"));
        const QChar c = s_.at(pos_);
        // A parenthesis restarts at the lowest precedence, and its closing mark is required.
        if (c == QLatin1Char('(')) {
            ++pos_;
            QVariant v = parseOr();
            if (!takeSymbol(")"))
                fail(QStringLiteral("')' expected"));
            return v;
        }
        if (c == QLatin1Char('\''))
            return parseString();
        // A leading dot counts only when a digit follows it, so ".5" is read as a number.
        if (c.isDigit() ||
            (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_.at(pos_ + 1).isDigit()))
            return parseNumber();
        if (c.isLetter() || c == QLatin1Char('_'))
            return parseName();
        fail(QStringLiteral("Unexpected \"%1\"").arg(s_.mid(pos_)));
    }
    QVariant parseString() {
        QString out;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size())
                fail(QStringLiteral("Unterminated string"));
            const QChar c = s_.at(pos_++);
            if (c == QLatin1Char('\'')) {
                // Two quotes in a row stand for one: 'it''s' gives it's.
                if (pos_ < s_.size() && s_.at(pos_) == QLatin1Char('\'')) {
                    out += c;
                    ++pos_;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }
    QVariant parseNumber() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_.at(pos_).isDigit() || s_.at(pos_) == QLatin1Char('.')))
            ++pos_;
        // The exponent is taken only when digits follow it. In "1e" only "1" is read, and parse
        // later fails on "e".
        if (pos_ < s_.size() &&
            (s_.at(pos_) == QLatin1Char('e') || s_.at(pos_) == QLatin1Char('E'))) {
            qsizetype p = pos_ + 1;
            if (p < s_.size() && (s_.at(p) == QLatin1Char('+') || s_.at(p) == QLatin1Char('-')))
                ++p;
            if (p < s_.size() && s_.at(p).isDigit()) {
                pos_ = p;
                while (pos_ < s_.size() && s_.at(pos_).isDigit())
                    ++pos_;
            }
        }
        bool ok = false;
        // The run of digits and dots is not checked while scanning, so "1.2.3" is rejected only
        // here.
        const double d = s_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Invalid number \"%1\"").arg(s_.mid(start, pos_ - start)));
        return d;
    }
    QVariant parseName() {
        const qsizetype start = pos_;
        // '#' counts as a name character, so Page# is read as one name.
        while (pos_ < s_.size() &&
               (s_.at(pos_).isLetterOrNumber() || s_.at(pos_) == QLatin1Char('_') ||
                s_.at(pos_) == QLatin1Char('#')))
            ++pos_;
        const QString name = s_.mid(start, pos_ - start);
        // The field name runs to the next double quote, with no escape. An unknown dataset, or a
        // scope without a field callback, fails with a message naming the dataset.
        if (pos_ + 1 < s_.size() && s_.at(pos_) == QLatin1Char('.') &&
            s_.at(pos_ + 1) == QLatin1Char('"')) {
            const qsizetype close = s_.indexOf(QLatin1Char('"'), pos_ + 2);
            if (close < 0)
                fail(QStringLiteral("Unterminated field name"));
            const QString field = s_.mid(pos_ + 2, close - pos_ - 2);
            pos_ = close + 1;
            if (scope_.field) {
                if (auto v = scope_.field(name, field))
                    return *v;
            }
            fail(QStringLiteral("Undeclared identifier: '%1'").arg(name));
        }
        // True and False are checked before the scope, so no system value with these names can
        // replace them.
        if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        if (scope_.name) {
            if (auto v = scope_.name(name))
                return *v;
        }
        fail(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    }

    // These are references, not copies: a Parser must not outlive the text and scope it was built
    // with.
    const QString& s_;
    const ExpressionScope& scope_;
    qsizetype pos_ = 0;
    // Parentheses, signs and "not" each count; a few hundred levels of
    // them are far more than any report writes and far less than the stack
    // holds.
    static constexpr int kMaxDepth = 300;
    // Number of Nesting guards currently alive.
    int depth_ = 0;
};

} // namespace

QVariant evaluateExpression(const QString& expression, const ExpressionScope& scope) {
    // A blank expression is rejected here with the same message parsePrimary gives at the end of
    // the text.
    if (expression.trimmed().isEmpty())
        throw EvaluationError{QStringLiteral("Expression expected")};
    return Parser(expression, scope).parse();
}

} // namespace qir::report
