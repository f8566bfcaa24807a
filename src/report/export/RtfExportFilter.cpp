/*
 * Writes the selected pages as one RTF document in which each page is a table laid on column edges
 * shared by all pages, found in a first pass over the pages' geometry. Each page's rows go to a
 * spool as they are built, while a Tables object numbers every font and colour they use. Only
 * after the last page is the header written to the file, with the font and colour tables, the info
 * group and the page layout, followed by the spooled body and the closing brace.
 */
#include "report/export/RtfExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "core/Windows1252.h"
#include "formats/ByteAppend.h"
#include "formats/SpoolBuffer.h"

#include <QHash>
#include <cmath>
#include <string>

namespace qir::exports {
namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 per inch / 96 px per inch

// Rounds a pixel length to whole twips at 15 per pixel: 96 px gives 1440 and 10.4 px gives 156.
QByteArray twips(double pixels) {
    return QByteArray::number(std::lround(pixels * kTwipsPerPixel));
}

// Numbers fonts and colours in the order they are first asked for, and writes the \fonttbl and
// \colortbl groups those numbers index; the tables are complete only once every page has been
// written.
class Tables {
public:
    // A known family keeps its number, and a new one gets the next index from 0, so the first
    // family registered becomes \f0.
    int font(const QString& family) {
        auto it = fonts_.constFind(family);
        if (it != fonts_.constEnd())
            return *it;
        const int index = static_cast<int>(fonts_.size());
        fonts_.insert(family, index);
        fontOrder_ << family;
        return index;
    }
    int colour(const QColor& c) {
        // Colours are keyed by RGB with alpha masked off, so two colours that differ only in
        // transparency share one entry.
        const QRgb key = c.rgb() & 0xFFFFFF;
        auto it = colours_.constFind(key);
        if (it != colours_.constEnd())
            return *it;
        // The \colortbl written below opens with an empty entry, so the first colour added is 1
        // and \cf0 stays the reader's automatic colour.
        const int index = static_cast<int>(colours_.size()) + 1; // 0 is "auto"
        colours_.insert(key, index);
        colourOrder_.push_back(c);
        return index;
    }
    QByteArray fontTable() const {
        QByteArray t = "{\\fonttbl";
        for (int i = 0; i < fontOrder_.size(); ++i)
            t += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + rtfText(fontOrder_[i]) +
                 ";}";
        return t + "}\n";
    }
    QByteArray colourTable() const {
        // The leading semicolon is the empty entry 0, and each colour follows it in index order.
        QByteArray t = "{\\colortbl;";
        for (const QColor& c : colourOrder_)
            t += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                 "\\blue" + QByteArray::number(c.blue()) + ";";
        return t + "}\n";
    }

private:
    QHash<QString, int> fonts_;
    QStringList fontOrder_;
    QHash<QRgb, int> colours_;
    std::vector<QColor> colourOrder_;
};

void appendTwips(std::string& out, double pixels) {
    appendNumber(out, std::lround(pixels * kTwipsPerPixel));
}

void appendBorder(std::string& out, const char* side, const GridLine& line, Tables& tables) {
    // An absent grid line adds nothing, which leaves that side of the cell without a border.
    if (!line.present)
        return;
    out += "\\clbrdr";
    out += side;
    out += "\\brdrs\\brdrw";
    // The width in twips is held between 1 and 75: a 0.02 px line (0 twips) becomes 1 and a 10 px
    // line (150 twips) becomes 75.
    appendNumber(out, std::clamp(std::lround(line.width * kTwipsPerPixel), 1L, 75L));
    out += "\\brdrcf";
    appendNumber(out, tables.colour(line.color));
}

void appendRtfText(std::string& out, const QString& text);

// A picture as the file's own bytes in hex, at the size it shows on the page.
void appendPicture(std::string& out, const ExportObject& picture) {
    // \picw and \pich take the picture's own pixel size, and \picwgoal and \pichgoal take the size
    // it is shown at in twips, so a picture shown 200 px wide gets \picwgoal3000.
    const QRectF shown = picture.pictureRect();
    const QSize pixels = report::pictureSize(picture.picture);
    out += "\\pard\\intbl{\\pict";
    // Any format other than png is declared as JPEG.
    out +=
        report::pictureFormat(picture.picture) == QLatin1String("png") ? "\\pngblip" : "\\jpegblip";
    out += "\\picw";
    appendNumber(out, pixels.width());
    out += "\\pich";
    appendNumber(out, pixels.height());
    out += "\\picwgoal";
    appendTwips(out, shown.width());
    out += "\\pichgoal";
    appendTwips(out, shown.height());
    out += '\n';
    const QByteArray hex = picture.picture.toHex();
    // The hex text is broken into lines of 128 characters, which is 64 bytes of the picture.
    for (qsizetype at = 0; at < hex.size(); at += 128) {
        out.append(hex.constData() + at, std::size_t(std::min<qsizetype>(128, hex.size() - at)));
        out += '\n';
    }
    out += '}';
}

void appendParagraph(std::string& out, const ExportObject& memo, Tables& tables) {
    // These alignment codes are indexed by the integer value of hAlign, in the order left, right,
    // centre, justified.
    static const char* const h[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
    const ObjectFont& f = memo.font;
    out += "\\pard\\intbl";
    out += h[int(memo.hAlign)];
    out += "{\\f";
    appendNumber(out, tables.font(f.family));
    out += "\\fs";
    // \fs counts half-points, so a 10 pt font is written as \fs20.
    appendNumber(out, f.pointSize * 2);
    out += "\\cf";
    appendNumber(out, tables.colour(f.color));
    if (f.bold)
        out += "\\b";
    if (f.italic)
        out += "\\i";
    if (f.underline)
        out += "\\ul";
    // The space ends the last control word, so the text that follows is not read as part of it.
    out += ' ';
    appendRtfText(out, memo.text);
    // The closing brace ends the group, so the font and character settings apply to this memo
    // only.
    out += '}';
}

// Lets hfText and hfNone through as Latin-1 bytes; any other value throws an Error that names it.
QByteArray headerFooterMode(const QString& mode) {
    if (mode == QLatin1String("hfText") || mode == QLatin1String("hfNone"))
        return mode.toLatin1();
    throw Error(
        QStringLiteral("Invalid value \"%1\" for export setting \"HeaderFooterMode\"").arg(mode));
}

} // namespace

namespace {

// Walks the text one UTF-16 unit at a time. Backslash and braces get a backslash, newline and tab
// become \line and \tab, other control characters and carriage returns are dropped, and ASCII
// passes through unchanged.
void appendRtfText(std::string& out, const QString& text) {
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20 || u == '\r') {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // A character that Windows-1252 can hold is written as \'hh in that code page, so é
            // becomes \'e9; a result of "?" means there is no such byte.
            const QByteArray ansi = cp1252::fromUnicode(QString(ch));
            if (ansi != "?") {
                static const char hex[] = "0123456789abcdef";
                const auto byte = uchar(ansi[0]);
                out += "\\'";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += "\\u";
                appendNumber(out, qint16(u));
                out += '?';
            }
        }
    }
}

} // namespace

// Reserving the text's length covers the usual case, where each character yields one byte.
QByteArray rtfText(const QString& text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    appendRtfText(out, text);
    return QByteArray(out.data(), qsizetype(out.size()));
}

RtfExportFilter::RtfExportFilter() {
    ExportSettings& s = settings();
    s.declare(QStringLiteral("PictureType"), QStringLiteral("gpPNG")); // pictures only
    s.declare(QStringLiteral("Wysiwyg"), true);
    s.declare(QStringLiteral("SuppressPageHeadersFooters"), false);
    s.declare(QStringLiteral("HeaderFooterMode"), QStringLiteral("hfText"));
    s.declare(QStringLiteral("AutoSize"), false);
    s.declare(QStringLiteral("Creator"), QString()); // empty: the program's own text
}

bool RtfExportFilter::suppressHeadersFooters() const {
    return settings().boolValue(QStringLiteral("SuppressPageHeadersFooters"));
}

void RtfExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                            const QString& fileName) {
    const ExportSettings& s = settings();
    // The mode is parsed first, so an invalid value throws before any page is read or any file is
    // created.
    const bool dropHeadersFooters =
        headerFooterMode(s.textValue(QStringLiteral("HeaderFooterMode"))) == "hfNone";
    // Rows get exact heights only when Wysiwyg is on and AutoSize is off; otherwise each height is
    // a minimum that the reader may grow.
    const bool exactHeights =
        s.boolValue(QStringLiteral("Wysiwyg")) && !s.boolValue(QStringLiteral("AutoSize"));
    const DocumentInfo info = document.info();
    EdgeSet columns;
    // Drops page header and footer objects under hfNone. It is applied to both the column pass and
    // the page content, so columns and rows agree.
    auto keptOf = [&](std::vector<ExportObject> objects) {
        if (dropHeadersFooters)
            std::erase_if(objects, [](const ExportObject& o) {
                return o.band == BandKind::PageHeader || o.band == BandKind::PageFooter;
            });
        return objects;
    };
    auto objectsOf = [&](std::size_t p) { return keptOf(pageObjects(document, pages, p)); };
    // The first pass takes column edges from every kept object on every page, so a column is the
    // same on all pages.
    for (std::size_t p = 0; p < pages.size(); ++p)
        addColumnEdges(columns, keptOf(pageGeometry(document, pages, p)));
    columns.finish();

    Tables tables;
    // Arial is registered first so that it is font 0, the \deff0 default, and black becomes colour
    // 1.
    tables.font(QStringLiteral("Arial"));
    tables.colour(Qt::black);
    // The body is spooled because the header must come first in the file, and the fonts and
    // colours it lists are known only after every page is done.
    SpoolBuffer spool(s.boolValue(QStringLiteral("UseFileCache")), fileName);
    QIODevice& body = spool.device();
    // This is the left edge of the first column, or 0 when there are no columns; \trleft indents
    // each row to it because the page has no left margin.
    const double left = columns.count() > 0 ? columns.at(0) : 0.0;
    // One page's output, and one row's cells while its definition is written
    // ahead of them; both keep their storage from page to page.
    std::string rtf;
    std::string cells;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m(objectsOf(p), columns);
        rtf.clear();
        if (p > 0)
            rtf += "\\pard\\fs2\\page\\par\n"; // a 1-point paragraph carries the break
        for (int r = 0; r < m.rowCount(); ++r) {
            rtf += "\\trowd\\trgaph0\\trleft";
            appendTwips(rtf, left);
            rtf += "\\trrh";
            // A negative \trrh makes the height exact and a positive one makes it a minimum, so a
            // 20 px row writes \trrh-300 or \trrh300.
            if (exactHeights)
                rtf += '-';
            appendTwips(rtf, m.rowHeight(r));
            cells.clear();
            for (const PageMatrix::Slot& slot : m.rowSlots(r)) {
                // An empty slot is treated as a one-row cell in the current row.
                const int rowSpan = slot.cell ? slot.cell->rowSpan : 1;
                const int firstRow = slot.cell ? slot.cell->row : r;
                if (slot.cell && rowSpan > 1)
                    rtf += slot.continued ? "\\clvmrg" : "\\clvmgf";
                // Top and bottom borders come from the merged cell's first row and the row after
                // its last, so every row of a merge carries the same outer lines; left and right
                // come from the current row.
                appendBorder(rtf, "t", m.topLine(firstRow, slot.column), tables);
                appendBorder(rtf, "b", m.topLine(firstRow + rowSpan, slot.column), tables);
                appendBorder(rtf, "l", m.leftLine(r, slot.column), tables);
                appendBorder(rtf, "r", m.leftLine(r, slot.column + slot.columnSpan), tables);
                if (slot.cell) {
                    static const char* const v[] = {"\\clvertalt", "\\clvertalb", "\\clvertalc"};
                    rtf += v[int(slot.cell->object.vAlign)];
                    const QColor& fill = slot.cell->object.fill;
                    // Only a valid fill that is not fully transparent shades the cell, and its
                    // alpha is not written.
                    if (fill.isValid() && fill.alpha() > 0) {
                        rtf += "\\clcbpat";
                        appendNumber(rtf, tables.colour(fill));
                    }
                }
                rtf += "\\cellx";
                // \cellx gives the cell's right edge as an absolute position: the edge after its
                // last spanned column.
                appendTwips(rtf, columns.at(slot.column + slot.columnSpan));
                // Cell contents go to `cells` because RTF wants the whole row definition, with
                // every \cellx, before the first cell's text.
                if (slot.cell && !slot.continued && slot.cell->object.kind == ObjectKind::Picture) {
                    appendPicture(cells, slot.cell->object);
                    cells += "\\cell\n";
                } else if (slot.cell && !slot.continued) {
                    appendParagraph(cells, slot.cell->object, tables);
                    cells += "\\cell\n";
                } else {
                    // A continued merge row or an empty slot still needs an empty cell paragraph,
                    // which keeps the cells matched to their \cellx entries.
                    cells += "\\pard\\intbl\\cell\n";
                }
            }
            rtf += '\n';
            rtf += cells;
            rtf += "\\row\n";
        }
        writeWhole(body, QByteArrayView(rtf.data(), qsizetype(rtf.size())), fileName);
        pageWritten();
    }

    // The paper size of the first selected page applies to the whole document.
    const QSizeF paper = document.pageSize(pages.front());
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n";
    head += tables.fontTable();
    head += tables.colourTable();
    QString creator = s.textValue(QStringLiteral("Creator"));
    // The creator is the setting if given, else the document's own creator, else defaultCreator().
    if (creator.isEmpty())
        creator = info.creator.isEmpty() ? defaultCreator() : info.creator;
    head += "{\\info{\\title " + rtfText(info.title) + "}{\\author " + rtfText(info.author) +
            "}{\\subject " + rtfText(info.subject) + "}{\\doccomm " + rtfText(creator) + "}}\n";
    // The page's own layout: no left margin (rows carry their left edge),
    // 10 mm at the top and 5 mm at the bottom.
    head += "\\paperw" + twips(paper.width()) + "\\paperh" + twips(paper.height()) +
            "\\margl0\\margr0\\margt567\\margb283\\sectd\\pgwsxn" + twips(paper.width()) +
            "\\pghsxn" + twips(paper.height()) +
            "\\marglsxn0\\margrsxn0\\margtsxn567\\margbsxn283\n";
    // Only now is the file written: the header, then the spooled body, then a final paragraph mark
    // and the brace that closes the {\rtf1 group.
    AtomicFile out(fileName);
    out.write(head);
    spool.copyTo(out);
    out.write("\\pard\n}\n");
    out.commit();
}

} // namespace qir::exports
