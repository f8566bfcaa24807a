/*
 * Holds the eight filter rows in one fixed array and answers every lookup from it: filterFields()
 * hands out the table in display order, filterFieldRow() finds the row of a FilterField, and
 * filterSummary() walks the table to build the report's lines. Each row reaches its text in a
 * FilterTexts through a pointer to member, so one row serves any set of filter texts.
 */
#include "search/FilterFields.h"

#include "search/SearchStatement.h"

#include <array>
#include <stdexcept>

namespace qir::search {
namespace {

using F = FilterField;
using K = FilterKind;
using R = StatementRule;

// A new filter: a row here (in the order it is shown), its member in
// FilterTexts, its widget in the window and a case in its tests.
const std::array<FilterFieldRow, 8> kRows{{
    {F::StartDate, &FilterTexts::startDate, K::Date, "[ Data ]", "--data1", "DATE",
     "start date, typed into the dd/mm/yyyy field: digits fill\n"
     "it from the left (\"12\" is \"12/  /    \"), \"/\" may be\n"
     "given or left out (\"01/02/2016\" or \"01022016\")",
     "DATA", R::AtLeast, &kInvalidStartDateMessage, "Data"},
    {F::EndDate, &FilterTexts::endDate, K::Date, "[ Data ]", "--data2", "DATE",
     "end date, the same way", "DATA", R::AtMost, &kInvalidEndDateMessage, "Data"},
    {F::StartTime, &FilterTexts::startTime, K::Time, "[ Hora ]", "--hora1", "TIME",
     "start time, typed into the hh:mm field (\"0830\", \"08:30\")", "HORA", R::AtLeast,
     &kInvalidStartTimeMessage, "Hora"},
    {F::EndTime, &FilterTexts::endTime, K::Time, "[ Hora ]", "--hora2", "TIME",
     "end time, the same way (every second of its minute counts)", "HORA", R::AtMost,
     &kInvalidEndTimeMessage, "Hora"},
    {F::User, &FilterTexts::user, K::Text, "[ Usuário ]", "--usuario", "TEXT",
     "user (compared in upper case)", "USUARIO", R::EqualsUpper, nullptr, "Usuário"},
    {F::Action, &FilterTexts::action, K::Text, "[ Ação ]", "--acao", "TEXT",
     "action, compared as typed (INCLUIU, ALTEROU, ...)", "ACAO", R::Equals, nullptr, "Ação"},
    {F::Table, &FilterTexts::table, K::Text, "[ Tabela ]", "--tabela", "TEXT",
     "table (compared in upper case)", "TABELA", R::EqualsUpper, nullptr, "Tabela"},
    {F::Content, &FilterTexts::content, K::Text, "[ Filtar pelo conteúdo do Log ]", "--conteudo",
     "TEXT", "text anywhere in the log text; % and _ are wildcards", "LOG", R::ContainsUpper,
     nullptr, "Conteúdo"},
}};

} // namespace

// The span views the static array itself, so it stays valid for the whole run.
std::span<const FilterFieldRow> filterFields() {
    return kRows;
}

// A linear search over the rows; buildSearch() calls it with every index cast to FilterField, so
// each enumerator needs a row here or the throw below is reached.
const FilterFieldRow& filterFieldRow(FilterField field) {
    for (const FilterFieldRow& row : kRows) {
        if (row.field == field)
            return row;
    }
    // Reached only when no row carries `field`.
    throw std::logic_error("a filter field without its row");
}

QList<std::pair<QString, QString>> filterSummary(const FilterTexts& filters) {
    QList<std::pair<QString, QString>> lines;
    for (const FilterFieldRow& row : kRows) {
        const QString label = QString::fromUtf8(row.summaryLabel);
        const QString& text = filters.*row.text;
        // Only neighbouring rows merge: the two date rows share "Data" and the two time rows
        // "Hora", so start "01/02/2016" and end "28/02/2016" give one line "01/02/2016 à
        // 28/02/2016". Blank texts are merged too, masks and all.
        if (!lines.isEmpty() && lines.back().first == label)
            lines.back().second += QStringLiteral(" à ") + text;
        else
            lines.append({label, text});
    }
    return lines;
}

} // namespace qir::search
