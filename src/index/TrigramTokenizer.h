#pragma once

namespace qir::index {

class SqliteDatabase;

// The index's tokenizer, named kTrigramTokenizer: every three consecutive
// characters of a text are a term, with the letters A-Z folded to a-z and
// every other character kept as it is. That is exactly the server's
// comparison of a text with a content pattern (the text upper-cased in a-z
// only), so the index narrows to a superset of the matches and no further.
// A document gives each of its terms once: positions are not kept, and a
// term repeated in a text would only cost the index's memory time.
inline constexpr const char* kTrigramTokenizer = "qirlog_trigram";

// Makes the tokenizer known to `database`; needed before its trigram table
// is created or used.
void addTrigramTokenizer(SqliteDatabase& database);

} // namespace qir::index
