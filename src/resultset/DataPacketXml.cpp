/*
 * Serializes a loaded result set into one in-memory XML data packet: a declaration, METADATA with
 * a FIELD per column and the table properties as PARAMS attributes, then ROWDATA with one ROW per
 * row in the set's default order. The append helpers format each value by its column kind and
 * write straight into one growing QByteArray; texts go through a 256-entry escape table, and blobs
 * through base64. saveDataPacketXml builds the whole packet before it opens the target, so a
 * packet error leaves the file untouched.
 */
#include "resultset/DataPacketXml.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "resultset/ResultSet.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace qir::rs {
namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" standalone=\"yes\"?>";

const char* fieldType(FieldKind kind) {
    switch (kind) {
    case FieldKind::Double:
        return "r8";
    case FieldKind::Date:
        return "date";
    case FieldKind::Time:
        return "time";
    case FieldKind::Text:
        return "string";
    case FieldKind::TextBlob:
        return "bin.hex";
    }
    // Reached only for a value outside the enum; the fieldtype attribute is then written empty.
    return "";
}

// Only these nine characters are replaced; every other byte, controls and
// bytes above 127 included, is written as it is.
const std::array<const char*, 256> kEscapes = [] {
    std::array<const char*, 256> table{};
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['&'] = "&amp;";
    table['\''] = "&apos;";
    table['"'] = "&quot;";
    table['\r'] = "&#013;";
    table['\n'] = "&#010;";
    table['\t'] = "&#009;";
    table['\\'] = "&#092;";
    return table;
}();

// Writes ` name="value"` with no escaping of its own; appendFields escapes the column name before
// it passes it in.
void appendAttribute(QByteArray& out, QByteArrayView name, QByteArrayView value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// At most 16 significant digits, as C's %.16g writes them, whatever the
// process locale (to_chars always uses "." and never groups).
void appendNumber(QByteArray& out, double value) {
    // 32 bytes hold any double at 16 significant digits with its sign, point and exponent, so
    // to_chars has room here.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    out.append(buffer, result.ptr - buffer);
}

void appendDate(QByteArray& out, DayNumber day) {
    const QDate date = dateFromDayNumber(day);
    char buffer[16];
    // The year is padded to four digits and the month and day to two, with no separators between
    // them.
    const int n =
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year(), date.month(), date.day());
    out.append(buffer, n);
}

// Hours, minutes, then seconds and milliseconds as one five-digit number.
void appendTime(QByteArray& out, TimeOfDay time) {
    const unsigned hours = time.ms / 3600000;
    const unsigned minutes = time.ms / 60000 % 60;
    // Seconds and milliseconds stay together: 13:05:07.250 is 47 107 250 ms, which gives hours 13,
    // minutes 785 % 60 = 5 and 47 107 250 % 60 000 = 7 250, so the text is "13:05:07250".
    const unsigned millis = time.ms % 60000;
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%02u:%02u:%05u", hours, minutes, millis);
    out.append(buffer, n);
}

void appendValue(QByteArray& out, const RowStore& rows, qsizetype row, int column) {
    switch (rows.fields()[column].kind) {
    case FieldKind::Double:
        appendNumber(out, rows.doubleAt(row, column));
        break;
    case FieldKind::Date:
        appendDate(out, rows.dateAt(row, column));
        break;
    case FieldKind::Time:
        appendTime(out, rows.timeAt(row, column));
        break;
    case FieldKind::Text:
        appendEscapedText(out, rows.textAt(row, column));
        break;
    case FieldKind::TextBlob:
        // Blob texts are base64-encoded rather than escaped.
        appendBase64(out, rows.textAt(row, column));
        break;
    }
}

void appendFields(QByteArray& out, const RowStore& rows) {
    out += "<FIELDS>";
    for (const FieldDescription& f : rows.fields()) {
        out += "<FIELD";
        // Column names come from the statement; escaped like any text so that
        // an odd alias cannot break the document.
        QByteArray name;
        appendEscapedText(name, f.name.toLatin1());
        appendAttribute(out, "attrname", name);
        appendAttribute(out, "fieldtype", fieldType(f.kind));
        if (f.required)
            appendAttribute(out, "required", "true");
        if (f.isBlob())
            appendAttribute(out, "SUBTYPE", "Text");
        if (f.width > 0)
            appendAttribute(out, "WIDTH", QByteArray::number(f.width));
        out += "/>";
    }
    out += "</FIELDS>";
}

} // namespace

void appendBase64(QByteArray& out, QByteArrayView bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype start = out.size();
    // The output is four characters per started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* w = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype left = bytes.size();
    for (; left >= 3; left -= 3, p += 3) {
        const unsigned v = (p[0] << 16) | (p[1] << 8) | p[2];
        *w++ = kAlphabet[v >> 18];
        *w++ = kAlphabet[(v >> 12) & 63];
        *w++ = kAlphabet[(v >> 6) & 63];
        *w++ = kAlphabet[v & 63];
    }
    // When one or two bytes are left, their bits fill two or three characters, and '=' pads the
    // group to four.
    if (left > 0) {
        const unsigned v = (p[0] << 16) | (left == 2 ? p[1] << 8 : 0);
        *w++ = kAlphabet[v >> 18];
        *w++ = kAlphabet[(v >> 12) & 63];
        *w++ = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *w++ = '=';
    }
}

void appendEscapedText(QByteArray& out, QByteArrayView bytes) {
    const char* run = bytes.data();
    const char* end = bytes.data() + bytes.size();
    for (const char* p = run; p != end; ++p) {
        const char* escape = kEscapes[static_cast<unsigned char>(*p)];
        if (!escape)
            continue;
        // Copies the unescaped run before this byte in one append, then its replacement: "a<b"
        // becomes "a", then "&lt;", then the tail "b" after the loop.
        out.append(run, p - run);
        out.append(escape);
        run = p + 1;
    }
    out.append(run, end - run);
}

QByteArray dataPacketXml(const ResultSet& set) {
    const RowStore& rows = set.rows();
    // Checked before anything is built, so a pending blob produces no partial packet.
    if (rows.anyBlobPending())
        throw Error(QStringLiteral("Delayed fetching not supported for XML."));

    QByteArray out;
    // This is only a capacity hint: the stored data plus room for markup and escapes. The array
    // still grows if the packet is larger.
    out.reserve(1024 + rows.heapBytes() * 3 / 2);
    out += kDeclaration;
    out += "  <DATAPACKET Version=\"2.0\"><METADATA>";
    appendFields(out, rows);
    out += "<PARAMS";
    for (const TableProperty& p : set.properties())
        appendAttribute(out, p.name, p.value);
    out += "/></METADATA><ROWDATA>";

    // Attribute names, made once: " ID=\"" and so on.
    std::vector<QByteArray> openers;
    for (const FieldDescription& f : rows.fields())
        openers.push_back(' ' + f.name.toLatin1() + "=\"");
    for (const std::uint32_t row : set.defaultOrder()) {
        out += "<ROW";
        for (int c = 0; c < rows.fieldCount(); ++c) {
            // A null value is written as no attribute at all, not as an empty one.
            if (rows.isNull(row, c))
                continue;
            out += openers[c];
            appendValue(out, rows, row, c);
            out += '"';
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

void saveDataPacketXml(const ResultSet& set, const QString& fileName) {
    const QByteArray packet = dataPacketXml(set);
    AtomicFile file(fileName);
    file.write(packet);
    file.commit();
}

} // namespace qir::rs
