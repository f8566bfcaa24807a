#pragma once

namespace qir::index {

class SqliteDatabase;

// The index's tokenizer, named kTrigramTokenizer. A document is a log text
// as the log holds it, Windows-1252 bytes; every three consecutive bytes are
// a term, with the letters A-Z folded to a-z and every other byte kept as
// it is. That is exactly the server's comparison of a text with a content
// pattern (the text upper-cased in a-z only), so the index narrows to a
// superset of the matches and no further. A document gives each of its
// terms once: positions are not kept, and a repeated term would only cost
// time. A query's terms are SQL text and are taken to Windows-1252 first.
inline constexpr const char* kTrigramTokenizer = "qirlog_trigram";

// Makes the tokenizer known to `database`; needed before its trigram table
// is created or used.
void addTrigramTokenizer(SqliteDatabase& database);

} // namespace qir::index
