#pragma once

#include <QStringView>
#include <string>

namespace qir::exports {

// How a text goes into XML or HTML: `&`, `<` and `>` always as entities,
// the rest by the few rules the formats differ in.
struct XmlTextRules {
    // What becomes of the characters XML cannot carry (controls but tab and
    // line feed, U+FFFE, U+FFFF, a stray surrogate).
    enum class Unfit {
        Kept,              // as they are (HTML, read leniently)
        LeftOut,           // dropped; a stray surrogate, U+FFFE or U+FFFF counts as refused
        SpreadsheetEscape, // as _xHHHH_, and an underscore that would read as one escaped
    };
    bool quotes = true; // `"` as &quot;
    Unfit unfit = Unfit::Kept;
    // HTML's text of a cell: a line feed as <br>, each pair of spaces as
    // "&nbsp; " so that runs of spaces keep their width.
    bool htmlSpacing = false;
};

// Appends `text` in UTF-8 by `rules`. False when a character was refused.
bool appendXmlText(std::string& out, QStringView text, const XmlTextRules& rules);

} // namespace qir::exports
