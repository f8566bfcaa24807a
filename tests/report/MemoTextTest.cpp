/*
 * Tests filling memo texts outside the engine: FakeContext answers dataset lookups, system values,
 * options and regional settings, filled() runs fetchMemoData on a throwaway memo, and the later
 * tests call the formatting, macro and blob-decoding helpers directly. Expressions in brackets are
 * evaluated with Brazilian number and date formats, so decimals print with a comma. Failures reach
 * the context's errors list, and expression failures are also thrown as ExpressionError.
 */
#include "report/InMemoryDataSource.h"
#include "report/QtPrinters.h"
#include "report/template/ReportError.h"
#include "report/template/TbndDBDataset.h"
#include "report/text/MemoData.h"
#include "report/text/TextLayout.h"

#include <gtest/gtest.h>

namespace qir::report {
namespace {

// The engine's side of filling a memo: a dataset over two log rows, page 3,
// a run that began on 9 December 2016 at 14:05:07.
class FakeContext : public MemoContext {
public:
    // Row 0 gets a fractional id and a null table for the number and null cases; first() puts the
    // dataset on that row.
    FakeContext() {
        auto rows = test::oneLineEntries(2);
        rows[0].id = 1234.5;
        rows[0].tabela = QString();
        source = test::makeLogSource(rows);
        ds.name = ds.userName = QStringLiteral("DBLog");
        ds.initialize(source.get());
        ds.first();
    }
    TbndDBDataset* dataSet(const QString& userName) override {
        // Dataset names match without case; any other name gives null, which an expression reports
        // as undeclared.
        return userName.compare(ds.userName, Qt::CaseInsensitive) == 0 ? &ds : nullptr;
    }
    // Names are compared without case; TotalPages# has a value here, yet the case table shows its
    // macro kept for drawing.
    std::optional<QVariant> systemValue(const QString& name) override {
        const auto is = [&](const char* n) {
            return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
        };
        if (is("Date"))
            return QVariant(QDate(2016, 12, 9));
        if (is("Time"))
            return QVariant(QTime(14, 5, 7));
        if (is("Page#") || is("Page"))
            return QVariant(3);
        if (is("TotalPages#"))
            return QVariant(0);
        if (is("Line#"))
            return QVariant(7);
        return std::nullopt;
    }
    const EngineOptions& engineOptions() const override { return options; }
    const RegionalSettings& regional() const override { return RegionalSettings::brazilian(); }
    void addError(const QString& text) override { errors.append(text); }

    std::unique_ptr<test::InMemoryDataSource> source;
    TbndDBDataset ds;
    EngineOptions options;
    QStringList errors;
};

// Named Memo1, so error texts start with that name; the text is split into paragraphs and text()
// rejoins them with CR LF, as the two-line case shows.
QString filled(const QString& text, FakeContext& context, TbndDisplayFormat format = {}) {
    TbndMemoView memo;
    memo.name = QStringLiteral("Memo1");
    memo.memo = splitParagraphs(text);
    memo.displayFormat = format;
    fetchMemoData(memo, context);
    return memo.text();
}

TEST(MemoText, ExpressionsExpandToTheirValues) {
    FakeContext c;
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"no brackets", "no brackets"},
        {"Página: [PAGE#] de [TOTALPAGES#]", "Página: 3 de [TotalPages#]"},
        {"[totalpages#] / [CopyName#]", "[TotalPages#] / [CopyName#]"},
        {"[Date]", "09/12/2016"},
        {"[Time]", "14:05:07"},
        {"[Line#]", "7"},
        {"id [DBLog.\"ID\"]", "id 1234,5"},
        {"[DBLog.\"USUARIO\"]-[DBLog.\"ACAO\"]", "ANA-ALTEROU"},
        {"null as text: [DBLog.\"TABELA\"].", "null as text: ."},
        {"[1 + 2 * 3]", "7"},
        {"[(1 + 2) * 3 / 2]", "4,5"},
        {"['a' + 'b''c']", "ab'c"},
        {"[2 > 1]", "True"},
        {"[Page# + 1]", "4"},
        {"[DBLog.\"ID\" * 2]", "2469"},
        {"nested [ '[' + ']' ] quotes", "nested [] quotes"},
        {"[Date #dmm/yyyy]", "12/2016"},
        {"[1234.5 #n%2,2n]", "1.234,50"},
        {"[1 #bno,yes]", "yes"},
        {"unclosed [Page#", "unclosed [Page#"},
        {"two\r\n[Page#] lines", "two\r\n3 lines"},
    };
    // Page# is filled while [TotalPages#] and [CopyName#] stay, rewritten in one letter case; a
    // doubled quote inside a string is one quote; # after an expression starts a display format;
    // an unclosed bracket is left as typed.
    for (const auto& tc : cases)
        EXPECT_EQ(filled(QString::fromUtf8(tc.text), c), QString::fromUtf8(tc.result)) << tc.text;
    // None of the cases may record an error.
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join('\n').toStdString();
}

TEST(MemoText, InsertedTextIsNeverExpandedAgain) {
    FakeContext c;
    // The field's value holds brackets; they are printed as they are.
    c.source = test::makeLogSource(
        {{1, QDate(2016, 1, 1), QTime(0, 0), QStringLiteral("[Page#]"), {}, {}, {}, {}}});
    // Points the dataset at the new source and moves it to its row, replacing the constructor's.
    c.ds.initialize(c.source.get());
    c.ds.first();
    // USUARIO holds [Page#] literally; only the memo's own bracket expands.
    EXPECT_EQ(filled(QStringLiteral("[DBLog.\"USUARIO\"] [Page#]"), c),
              QStringLiteral("[Page#] 3"));
}

TEST(MemoText, AnUnknownExpressionIsAnErrorWithTheObjectsName) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[x]", "Memo1: Undeclared identifier: 'x'"},
        {"[1 +]", "Memo1: Expression expected"},
        {"[1 / 0]", "Memo1: Division by zero"},
        {"[Nada.\"ID\"]", "Memo1: Undeclared identifier: 'Nada'"},
        {"[foo(1)]", "Memo1: Undeclared identifier: 'foo'"},
        {"[1 2]", "Memo1: Unexpected \"2\""},
        // Built by a program rather than read from a template: the parser's
        // stack is bounded all the same.
        {"deep", "Memo1: Expression nested too deeply"},
    };
    for (const auto& tc : cases) {
        // A fresh context per case, so errors holds only this case's message.
        FakeContext c;
        // Ten thousand parentheses deep, enough to reach the parser's nesting bound.
        const QString text = qstrcmp(tc.text, "deep") == 0
                                 ? QLatin1Char('[') + QString(10000, QLatin1Char('(')) +
                                       QLatin1Char('1') + QString(10000, QLatin1Char(')')) +
                                       QLatin1Char(']')
                                 : QString::fromUtf8(tc.text);
        try {
            filled(text, c);
            ADD_FAILURE() << tc.text << " was evaluated";
        } catch (const ExpressionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(tc.error));
        }
        // The error is both thrown and recorded, with the memo's name in front.
        EXPECT_EQ(c.errors, QStringList{QString::fromUtf8(tc.error)});
    }
    FakeContext lenient;
    // With ignoreDevByZero set, division by zero yields 0 instead of an error.
    lenient.options.ignoreDevByZero = true;
    EXPECT_EQ(filled(QStringLiteral("[1 / 0]"), lenient), "0");
}

TEST(MemoText, AMissingFieldIsReportedAndPrinted) {
    FakeContext c;
    TbndMemoView memo;
    memo.name = QStringLiteral("Memo9");
    memo.dataSet = QStringLiteral("DBLog");
    memo.dataField = QStringLiteral("NOPE");
    fetchMemoData(memo, c);
    // The message is printed in place of a value and recorded with Memo9 in front.
    EXPECT_EQ(memo.text(), QStringLiteral("Field not found: DBLog.\"NOPE\""));
    EXPECT_EQ(c.errors, QStringList{QStringLiteral("Memo9: Field not found: DBLog.\"NOPE\"")});
}

TEST(MemoText, FieldsAreKnownByTheirAliases) {
    auto source = test::makeLogSource(test::oneLineEntries(1));
    TbndDBDataset ds;
    ds.name = ds.userName = QStringLiteral("DBLog");
    // NAME=ALIAS renames, so ID is known only as CODIGO; a leading minus hides a field; lookup
    // ignores case.
    ds.fieldAliases = QStringList{QStringLiteral("ID=CODIGO"), QStringLiteral("-USUARIO=USUARIO"),
                                  QStringLiteral("LOG=LOG")};
    ds.initialize(source.get());
    EXPECT_TRUE(ds.hasField(QStringLiteral("CODIGO")));
    EXPECT_TRUE(ds.hasField(QStringLiteral("codigo")));
    EXPECT_FALSE(ds.hasField(QStringLiteral("ID")));
    EXPECT_FALSE(ds.hasField(QStringLiteral("USUARIO"))); // hidden
    EXPECT_TRUE(ds.isBlobField(QStringLiteral("LOG")));
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("CODIGO")).toDouble(), 1.0);
    // One open for initialize and first together.
    EXPECT_EQ(source->opens, 1); // the first use opened it
    ds.finalize();
    EXPECT_EQ(source->closes, 0); // CloseDataSource off
    // A null source is rejected with ReportError.
    EXPECT_THROW(ds.initialize(nullptr), ReportError);
}

TEST(MemoText, DisplayFormatsApplyToValues) {
    const RegionalSettings& br = RegionalSettings::brazilian();
    const QDateTime moment(QDate(2016, 12, 9), QTime(8, 7, 6, 5));
    const struct {
        const char* what;
        QVariant value;
        DisplayKind kind;
        const char* format;
        const char* result;
    } cases[] = {
        {"date with points", QDate(2016, 12, 9), DisplayKind::DateTime, "dd.mm.yyyy", "09.12.2016"},
        {"minutes after hours", moment, DisplayKind::DateTime, "hh:mm:ss.zzz", "08:07:06.005"},
        {"short year and separators", moment, DisplayKind::DateTime, "d/m/yy", "9/12/16"},
        {"quoted literal", moment, DisplayKind::DateTime, "\"dia\" dd", "dia 09"},
        {"time only", QTime(23, 59, 1), DisplayKind::DateTime, "hh:nn", "23:59"},
        {"picture", 1234567.891, DisplayKind::Numeric, "#,##0.00", "1.234.567,89"},
        {"picture negative section", -5.0, DisplayKind::Numeric, "0.0;(0.0)", "(5,0)"},
        {"picture zero pad", 7.0, DisplayKind::Numeric, "000", "007"},
        {"printf float", 3.14159, DisplayKind::Numeric, "%2.3f", "3,142"},
        {"printf int", 42.0, DisplayKind::Numeric, "%5d", "   42"},
        {"printf int of a fraction falls back", 4.5, DisplayKind::Numeric, "%d", "4,5"},
        {"printf unsafe falls back", 4.5, DisplayKind::Numeric, "%s%s", "4,5"},
        {"boolean true", true, DisplayKind::Boolean, "Não,Sim", "Sim"},
        {"boolean false", false, DisplayKind::Boolean, "Não,Sim", "Não"},
        {"null is empty", QVariant(), DisplayKind::DateTime, "dd.mm.yyyy", ""},
        {"text of a double", 2.5, DisplayKind::Text, "", "2,5"},
        {"text of a whole double", 3.0, DisplayKind::Text, "", "3"},
        {"date not a date", QStringLiteral("abc"), DisplayKind::DateTime, "dd", "abc"},
    };
    // Brazilian settings give a thousands point and a decimal comma; mm after hh is minutes;
    // printf forms that do not suit the value fall back to plain text; null prints empty and a
    // non-date under a date format prints as it is.
    for (const auto& c : cases) {
        TbndDisplayFormat f;
        f.kind = c.kind;
        f.formatStr = QString::fromUtf8(c.format);
        EXPECT_EQ(formatValue(c.value, f, br), QString::fromUtf8(c.result)) << c.what;
    }
    // The format's own separators override the regional ones: 1234.5 prints 1,234.50.
    TbndDisplayFormat own{DisplayKind::Numeric, QStringLiteral("#,##0.00"), QStringLiteral("."),
                          QStringLiteral(",")};
    EXPECT_EQ(formatValue(1234.5, own, br), "1,234.50");
}

TEST(MemoText, ThePageCountMacroIsReplacedInAnyLetterCase) {
    EXPECT_EQ(replacePageCountMacro(QStringLiteral("Página: 3 de [TotalPages#]"), 5),
              QStringLiteral("Página: 3 de 5"));
    EXPECT_EQ(replacePageCountMacro(QStringLiteral("[totalpages#]/[TOTALPAGES#]"), 12), "12/12");
    EXPECT_EQ(replacePageCountMacro(QStringLiteral("[CopyName#]"), 1, QStringLiteral("Cópia 1")),
              QStringLiteral("Cópia 1"));
    // Without the # it is no macro and stays.
    EXPECT_EQ(replacePageCountMacro(QStringLiteral("[TotalPages]"), 2), "[TotalPages]");
}

// Unmarked bytes decode as Windows-1252; a UTF-8 or UTF-16LE byte-order mark selects that encoding
// and is dropped; a zero byte ends the text; null or empty gives no lines.
TEST(MemoText, BlobsDecodeWindows1252UnlessMarked) {
    EXPECT_EQ(blobLines(QByteArray("pre\xe7o\r\nfim")),
              (QStringList{QStringLiteral("preço"), "fim"}));
    EXPECT_EQ(blobLines(QByteArray("\xEF\xBB\xBFpre\xC3\xA7o")),
              QStringList{QStringLiteral("preço")});
    EXPECT_EQ(blobLines(QByteArray("\xFF\xFEo\0k\0", 6)), QStringList{"ok"});
    EXPECT_EQ(blobLines(QByteArray("a\0b", 3)), QStringList{"a"});
    EXPECT_TRUE(blobLines(QVariant()).isEmpty());
    EXPECT_TRUE(blobLines(QByteArray()).isEmpty());
}

} // namespace
} // namespace qir::report
