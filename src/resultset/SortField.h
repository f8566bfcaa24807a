#pragma once

#include <QString>
#include <vector>

namespace qir::rs {

// One key of a result set's order: a column and its direction.
struct SortField {
    QString name;
    bool descending = false;
    friend bool operator==(const SortField&, const SortField&) = default;
};

using SortFields = std::vector<SortField>;

// "USUARIO,-DATA,HORA": names separated by commas, a minus in front for
// descending. Blanks around a name are ignored. Throws qir::Error for an empty
// name ("Empty field name in sort order 'X'") or a column named twice
// ("Field 'X' named twice in sort order").
SortFields parseSortFields(const QString& text);

// A Ctrl+click on a column title: a column that is a key turns its
// direction, any other becomes the last key, ascending.
SortFields withKeyToggled(SortFields fields, const QString& name);

// Whether `fields` is the plain sort field of a title click (one ascending
// key) or no order at all: titles then carry no marks.
bool isPlainOrder(const SortFields& fields);

// The same text form, parseSortFields()'s inverse.
QString sortFieldsText(const SortFields& fields);

} // namespace qir::rs
