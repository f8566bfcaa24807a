#pragma once

#include "search/FilterTexts.h"

#include <QList>
#include <QString>
#include <span>
#include <utility>

// The one table of the search's filters: what each is called, where the
// window shows it, how qirlog-cli takes it, how the statement compares it
// and how the printed report sums it up. The statement, qirlog-cli's options
// and their help, the report's filter summary and the window's field list
// are made from it or checked against it, so that a new filter is a row
// here, its widget and its test.
namespace qir::search {

// What the user types into the field: a masked date or time, or free text.
enum class FilterKind { Date, Time, Text };

// How the statement compares the field's column with the text given.
enum class StatementRule {
    AtLeast,      // "COLUMN >= 'value'": a start date, or a start time at :00
    AtMost,       // "COLUMN <= 'value'": an end date, or an end time at :59
    Equals,       // "COLUMN = 'text'", the text as typed
    EqualsUpper,  // "UPPER(COLUMN) = 'TEXT'", both sides in upper case
    ContainsUpper // "UPPER(COLUMN) LIKE '%TEXT%'"; % and _ typed stay wildcards
};

struct FilterFieldRow {
    FilterField field;
    QString FilterTexts::*text; // where the filter's text is kept
    FilterKind kind;
    // The title of the window's group that holds the field (UTF-8).
    const char* caption;
    // qirlog-cli's option, the name of its value and its --help text
    // (lines after the first start under the first; UTF-8).
    const char* cliOption;
    const char* cliValue;
    const char* cliHelp;
    // The statement's column and how it is compared; the message that
    // refuses a date or time that does not read (none for texts).
    const char* column;
    StatementRule rule;
    const QString* invalidMessage;
    // The label of the report's summary line that shows the field; fields
    // sharing a label share a line, their texts joined by " à " (UTF-8).
    const char* summaryLabel;
};

// Every filter in the order the window, qirlog-cli's help and the report
// show them (the statement's order is FilterField's).
std::span<const FilterFieldRow> filterFields();

// The row of `field`.
const FilterFieldRow& filterFieldRow(FilterField field);

// The report's filter summary: one label/value pair per summary line, in
// the order of filterFields(), the texts exactly as the fields hold them
// (untrimmed; masks with their separators and blanks).
QList<std::pair<QString, QString>> filterSummary(const FilterTexts& filters);

} // namespace qir::search
