/*
 * Builds log-table data for tests: the eight column descriptions and the table properties, each
 * LogRow turned into a row of FieldValues with a null for each absent column, and a MemoryProvider
 * holding those rows in the order given.
 */
#include "support/LogRows.h"

#include "core/Windows1252.h"

#include <gtest/gtest.h>

namespace qir::test {

using rs::FieldDescription;
using rs::FieldKind;

// The order must match the LogColumn enum, since rows are indexed by it. Only ID has its last
// member set, and the packet writes that as required.
std::vector<FieldDescription> logFields() {
    return {
        {"ID", FieldKind::Double, 0, true},     {"DATA", FieldKind::Date, 0, false},
        {"HORA", FieldKind::Time, 0, false},    {"USUARIO", FieldKind::Text, 30, false},
        {"ACAO", FieldKind::Text, 8, false},    {"TABELA", FieldKind::Text, 255, false},
        {"MODULO", FieldKind::Text, 50, false}, {"LOG", FieldKind::TextBlob, 0, false},
    };
}

std::vector<rs::TableProperty> logProperties() {
    return {{"DEFAULT_ORDER", "1"}, {"PRIMARY_KEY", "1"}, {"UNIQUE_KEY", "1"}, {"LCID", "0"}};
}

namespace {

// An empty optional gives std::monostate, the null value; only a present value goes through
// convert.
template <typename T, typename F>
rs::FieldValue optionalValue(const std::optional<T>& v, F convert) {
    if (!v)
        return std::monostate{};
    return convert(*v);
}

} // namespace

// The values come out in logFields order; id is a plain double, so that column is never null.
std::vector<rs::FieldValue> LogRow::values() const {
    const auto text = [](const QByteArray& b) { return rs::FieldValue(b); };
    return {
        id,
        optionalValue(data, [](QDate d) { return rs::FieldValue(rs::dayNumberFromDate(d)); }),
        optionalValue(hora,
                      [](QTime t) {
                          return rs::FieldValue(
                              rs::timeOfDay(t.hour(), t.minute(), t.second(), t.msec()));
                      }),
        optionalValue(usuario, text),
        optionalValue(acao, text),
        optionalValue(tabela, text),
        optionalValue(modulo, text),
        optionalValue(log, text),
    };
}

QByteArray cp(const char* utf8) {
    return cp1252::fromUnicode(QString::fromUtf8(utf8));
}

rs::MemoryProvider logProvider(const std::vector<LogRow>& rows) {
    std::vector<std::vector<rs::FieldValue>> table;
    for (const LogRow& r : rows)
        table.push_back(r.values());
    return rs::MemoryProvider(logFields(), std::move(table), logProperties());
}

// On a non-text value the test fails, but an empty array is still returned so the caller can go
// on.
QByteArray textOf(const rs::FieldValue& value) {
    const auto* text = std::get_if<QByteArray>(&value);
    EXPECT_NE(text, nullptr) << "value is not a text";
    return text ? *text : QByteArray();
}

} // namespace qir::test
