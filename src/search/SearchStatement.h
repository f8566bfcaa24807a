#pragma once

#include "search/FilterTexts.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <optional>
#include <variant>

// The search's core: from the filter texts to the one SELECT on table LOG,
// or to the message that refuses them. No widgets here, so that the viewer
// and the command-line tool build exactly the same statement.
namespace qir::search {

// Title of every refusal box.
inline const QString kAttentionTitle = QStringLiteral("Atenção");

inline const QString kNothingGivenMessage =
    QStringLiteral("Informe algum parâmetro para a pesquisa!");
inline const QString kInvalidStartDateMessage = QStringLiteral("Data inicial inválida!");
inline const QString kInvalidEndDateMessage = QStringLiteral("Data final inválida!");
inline const QString kInvalidStartTimeMessage = QStringLiteral("Hora inicial inválida!");
inline const QString kInvalidEndTimeMessage = QStringLiteral("Hora final inválida!");

// Blank tests: the text with its outer blanks and control characters removed
// is "/  /" for a date field, ":" for a time field, empty for the others.
bool isBlankDate(const QString& text);
bool isBlankTime(const QString& text);
bool isBlankText(const QString& text);

// True when every filter is blank: the search then has nothing to do.
bool nothingGiven(const FilterTexts& filters);

// The search refuses its input: the message for an "Atenção" box and the
// field that takes the focus afterwards (none for the nothing-given case).
struct Refusal {
    QString message;
    std::optional<FilterField> focus;

    bool operator==(const Refusal&) const = default;
};

// A search ready to run: its conditions in statement order and the whole
// statement, "SELECT * FROM LOG WHERE ... ORDER BY ID".
struct Search {
    QStringList conditions;
    QString statement;
};

using SearchOutcome = std::variant<Search, Refusal>;

// Validates the filters in the order start date, end date, start time, end
// time (the first invalid one refuses) and builds the statement. `today`
// places one- and two-digit years.
SearchOutcome buildSearch(const FilterTexts& filters, QDate today);

// A date as the statement writes it, month first: 01/02/2016 gives
// '02/01/2016' before quoting.
QString statementDate(QDate date);
// "HH:MM" followed by `seconds` (":00" for a start time, ":59" for an end).
QString statementTime(QTime time, const QString& seconds);

// The record-count caption after a search: "-> 1250 registro(s) encontrado(s)".
QString recordCountText(qint64 count);

} // namespace qir::search
