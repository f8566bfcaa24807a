#include "index/TrigramTokenizer.h"

#include "core/Windows1252.h"
#include "index/SqliteDatabase.h"

#include <QString>
#include <array>
#include <bit>
#include <cstdint>
#include <sqlite3.h>
#include <vector>

namespace qir::index {
namespace {

constexpr std::array<unsigned char, 256> kFolded = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
    return table;
}();

// The terms a document has given so far: open addressing over the three
// bytes packed in one number, stored plus one so that 0 marks a free slot.
class SeenTerms {
public:
    void reset(std::size_t expected) {
        std::size_t capacity = 64;
        while (capacity < expected * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
        shift_ = 32 - std::countr_zero(capacity);
    }
    // True the first time `term` is offered.
    bool insert(std::uint32_t term) {
        const std::uint32_t key = term + 1;
        const std::size_t mask = slots_.size() - 1;
        // The top bits of a multiplicative hash: every byte of the term counts.
        std::size_t i = (key * 0x9E3779B9u) >> shift_;
        while (slots_[i] != 0) {
            if (slots_[i] == key)
                return false;
            i = (i + 1) & mask;
        }
        slots_[i] = key;
        return true;
    }

private:
    std::vector<std::uint32_t> slots_;
    int shift_ = 26;
};

struct Tokenizer {
    SeenTerms seen;
};

int create(void*, const char**, int arguments, Fts5Tokenizer** out) {
    if (arguments != 0)
        return SQLITE_ERROR;
    *out = reinterpret_cast<Fts5Tokenizer*>(new Tokenizer);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer* tokenizer) {
    delete reinterpret_cast<Tokenizer*>(tokenizer);
}

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// Gives every three consecutive bytes of `text`, folded; with `seen`, each
// distinct term once.
int giveTerms(const unsigned char* text, int size, SeenTerms* seen, void* context,
              TokenCallback token) {
    if (size < 3)
        return SQLITE_OK;
    if (seen)
        seen->reset(std::size_t(size));
    unsigned char term[3] = {kFolded[text[0]], kFolded[text[1]], 0};
    for (int i = 0; i + 3 <= size; ++i) {
        term[2] = kFolded[text[i + 2]];
        const std::uint32_t packed =
            (std::uint32_t(term[0]) << 16) | (std::uint32_t(term[1]) << 8) | term[2];
        if (!seen || seen->insert(packed)) {
            const int rc = token(context, 0, reinterpret_cast<const char*>(term), 3, i, i + 3);
            if (rc != SQLITE_OK)
                return rc;
        }
        term[0] = term[1];
        term[1] = term[2];
    }
    return SQLITE_OK;
}

int tokenize(Fts5Tokenizer* instance, void* context, int flags, const char* text, int size,
             TokenCallback token) {
    Tokenizer& t = *reinterpret_cast<Tokenizer*>(instance);
    if (flags & FTS5_TOKENIZE_DOCUMENT) {
        return giveTerms(reinterpret_cast<const unsigned char*>(text), size, &t.seen, context,
                         token);
    }
    // A query's terms come as SQL text (UTF-8): taken back to the log's
    // bytes as the search statement travels, "?" for a character
    // Windows-1252 lacks.
    const QByteArray bytes = cp1252::fromUnicode(QString::fromUtf8(text, size));
    return giveTerms(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
                     nullptr, context, token);
}

} // namespace

void addTrigramTokenizer(SqliteDatabase& database) {
    static fts5_tokenizer methods{create, destroy, tokenize};
    database.addTokenizer(kTrigramTokenizer, &methods);
}

} // namespace qir::index
