#include "index/TrigramTokenizer.h"

#include "index/SqliteDatabase.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qir::index {
namespace {

// One character of a text and where its UTF-8 bytes start.
struct Character {
    char32_t code;
    int offset;
};

char32_t folded(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// Decodes UTF-8; a byte that starts no valid sequence stands for itself, so
// that nothing in a text is ever skipped.
void decode(const unsigned char* text, int size, std::vector<Character>& out) {
    out.clear();
    int i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
        int length = 1;
        char32_t code = lead;
        if (lead >= 0xC0 && lead < 0xF8) {
            length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            code = lead & (0x3F >> (length - 1));
            for (int k = 1; k < length; ++k) {
                if (i + k >= size || (text[i + k] & 0xC0) != 0x80) {
                    length = 1;
                    code = lead;
                    break;
                }
                code = (code << 6) | (text[i + k] & 0x3F);
            }
        }
        out.push_back({folded(code), i});
        i += length;
    }
    out.push_back({0, size}); // where the last character ends
}

int encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// The terms a document has given so far: open addressing over the three
// characters packed in one number, stored plus one so that 0 marks a free
// slot.
class SeenTerms {
public:
    void reset(std::size_t expected) {
        std::size_t capacity = 64;
        while (capacity < expected * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
    }
    // True the first time `key` is offered.
    bool insert(std::uint64_t term) {
        const std::uint64_t key = term + 1;
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots_[i] != 0) {
            if (slots_[i] == key)
                return false;
            i = (i + 1) & mask;
        }
        slots_[i] = key;
        return true;
    }

private:
    std::vector<std::uint64_t> slots_;
};

struct Tokenizer {
    std::vector<Character> characters;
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

int tokenize(Fts5Tokenizer* instance, void* context, int flags, const char* text, int size,
             int (*token)(void*, int, const char*, int, int, int)) {
    Tokenizer& t = *reinterpret_cast<Tokenizer*>(instance);
    decode(reinterpret_cast<const unsigned char*>(text), size, t.characters);
    const std::size_t count = t.characters.size() - 1;
    if (count < 3)
        return SQLITE_OK;
    const bool once = (flags & FTS5_TOKENIZE_DOCUMENT) != 0;
    if (once)
        t.seen.reset(count);
    char term[12];
    for (std::size_t i = 0; i + 3 <= count; ++i) {
        const char32_t a = t.characters[i].code;
        const char32_t b = t.characters[i + 1].code;
        const char32_t c = t.characters[i + 2].code;
        if (once && !t.seen.insert((std::uint64_t(a) << 42) | (std::uint64_t(b) << 21) | c))
            continue;
        int length = encode(a, term);
        length += encode(b, term + length);
        length += encode(c, term + length);
        const int rc =
            token(context, 0, term, length, t.characters[i].offset, t.characters[i + 3].offset);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace

void addTrigramTokenizer(SqliteDatabase& database) {
    static fts5_tokenizer methods{create, destroy, tokenize};
    database.addTokenizer(kTrigramTokenizer, &methods);
}

} // namespace qir::index
