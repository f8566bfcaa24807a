#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qir::index {

// The index query for a LIKE pattern as the server reads it: every run of
// at least three characters between the wildcards "%" and "_" must occur in
// a matching text, so each of its three-character pieces must, and the
// query asks for all of them ("abc" AND "bcd" ...). A long run contributes
// an evenly spread selection of its pieces: fewer terms, the same guarantee.
// None when no run is long enough: the index cannot narrow such a pattern.
//
// Characters are compared as the index stores texts: Windows-1252 bytes
// read as Unicode, A-Z folded to a-z (see TrigramTokenizer.h). The pattern
// is first taken through Windows-1252 as the statement travels (a character
// it lacks becomes "?").
std::optional<QString> trigramQuery(const QString& likePattern);

// The same query's terms, each an FTS5 string ("abc"), without repeats.
std::optional<QStringList> trigramTerms(const QString& likePattern);

// Most terms one run of the pattern contributes.
inline constexpr int kMaxTermsPerRun = 12;

} // namespace qir::index
