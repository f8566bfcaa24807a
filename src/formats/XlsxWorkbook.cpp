/*
 * Builds a one-sheet xlsx package and streams it into a zip writer. The constructor writes the
 * parts whose content is known from the start: content types, package and workbook relationships,
 * and the workbook. Cells then flow through startRow and the cell writers into a sheet buffer that
 * is handed to the zip in chunks, while styles, shared strings, merges and page breaks collect in
 * tables. finish() closes the sheet and only then writes the shared strings, styles and core
 * properties, which depend on every cell. Column widths take effect only when set before the sheet
 * starts.
 */
#include "formats/XlsxWorkbook.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "formats/ByteAppend.h"
#include "formats/XmlText.h"
#include "formats/ZipWriter.h"

#include <QDateTime>
#include <charconv>
#include <cmath>

namespace qir::exports {
namespace {

// The sheet buffer goes to the zip at the first row boundary after it reaches 256 KiB, so the
// buffer does not grow with the whole sheet.
constexpr std::size_t kSheetChunk = 256 * 1024;
constexpr int kFirstCustomNumberFormat = 164; // below are the built-in formats

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The last `digits` hexadecimal digits of `value`, upper case.
void appendHex(std::string& out, uint32_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Shifts run from the highest wanted digit down: with 6 digits they are 20, 16 and so on down
    // to 0, so a QRgb's alpha byte is left out.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xf];
}

// `text` as XML character data. Characters XML cannot carry (controls, a
// carriage return a reader would fold into the line feed, U+FFFE and
// U+FFFF) take the spreadsheet's escape _xHHHH_.
void appendEscaped(std::string& out, QStringView text, bool attribute = false) {
    appendXmlText(out, text, {attribute, XmlTextRules::Unfit::SpreadsheetEscape, false});
}

// The shortest text that reads back as `value`.
void appendDouble(std::string& out, double value) {
    char digits[32];
    // Without a precision, to_chars gives the shortest form that reads back exactly, so 0.1 is
    // written as 0.1.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, std::size_t(result.ptr - digits));
}

void appendColour(std::string& out, QRgb colour) {
    // The alpha digits are always FF, so every colour is written opaque whatever the QRgb's own
    // alpha is.
    out += "rgb=\"FF";
    appendHex(out, colour, 6);
    out += '"';
}

const char* lineName(XlsxLine line) {
    switch (line) {
    case XlsxLine::None:
        break;
    case XlsxLine::Thin:
        return "thin";
    case XlsxLine::Medium:
        return "medium";
    case XlsxLine::Thick:
        return "thick";
    }
    // None, and any value outside the listed ones, gives null, which borderElement writes as an
    // empty edge.
    return nullptr;
}

std::string fontElement(const XlsxFont& font) {
    // Equal fonts give identical strings, which is what lets ElementTable give them one index.
    std::string xml = "<font>";
    if (font.bold)
        xml += "<b/>";
    if (font.italic)
        xml += "<i/>";
    if (font.underline)
        xml += "<u/>";
    xml += "<sz val=\"";
    appendDouble(xml, font.size);
    xml += "\"/><color ";
    appendColour(xml, font.color);
    xml += "/><name val=\"";
    appendEscaped(xml, font.name, true);
    xml += "\"/></font>";
    return xml;
}

std::string fillElement(QRgb colour) {
    std::string xml = "<fill><patternFill patternType=\"solid\"><fgColor ";
    appendColour(xml, colour);
    xml += "/><bgColor indexed=\"64\"/></patternFill></fill>";
    return xml;
}

std::string borderElement(const XlsxStyle& style) {
    std::string xml = "<border>";
    const std::pair<const char*, const XlsxEdge*> edges[] = {{"left", &style.left},
                                                             {"right", &style.right},
                                                             {"top", &style.top},
                                                             {"bottom", &style.bottom}};
    // Edges go in the order left, right, top, bottom; an edge without a line becomes an empty
    // element such as <left/>.
    for (const auto& [name, edge] : edges) {
        xml += '<';
        xml += name;
        if (const char* line = lineName(edge->line)) {
            xml += " style=\"";
            xml += line;
            xml += "\"><color ";
            appendColour(xml, edge->color);
            xml += "/></";
            xml += name;
            xml += '>';
        } else {
            xml += "/>";
        }
    }
    xml += "<diagonal/></border>";
    return xml;
}

std::string alignmentElement(const XlsxStyle& style) {
    static const char* const kHorizontal[] = {nullptr, "left", "right", "center", "justify"};
    static const char* const kVertical[] = {nullptr, "top", "center"};
    // The arrays are indexed by the enum's numeric value; entry 0 is null, which leaves that
    // attribute out.
    const char* horizontal = kHorizontal[int(style.horizontal)];
    const char* vertical = kVertical[int(style.vertical)];
    // Without any alignment the xf has no alignment child, and addStyle then sets no
    // applyAlignment.
    if (!horizontal && !vertical && !style.wrap)
        return {};
    std::string xml = "<alignment";
    if (horizontal)
        xml = xml + " horizontal=\"" + horizontal + '"';
    if (vertical)
        xml = xml + " vertical=\"" + vertical + '"';
    if (style.wrap)
        xml += " wrapText=\"1\"";
    xml += "/>";
    return xml;
}

// A cell reference's letters: A to Z, AA to ZZ, AAA to XFD.
std::string columnLetters(int column) {
    std::string letters;
    // Bijective base 26: for column 27 (0-based), n starts at 28, (28 - 1) % 26 gives B, n becomes
    // 1 and gives A in front, so the result is AB.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

void appendList(std::string& out, const char* tag, const std::vector<std::string>& elements) {
    // The count attribute is the number of elements appended after it.
    out = out + '<' + tag + " count=\"";
    appendNumber(out, qsizetype(elements.size()));
    out += "\">";
    for (const std::string& element : elements)
        out += element;
    out = out + "</" + tag + '>';
}

// Relationship types, the package's and the spreadsheet's.
const char kOfficeDocument[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char kCoreProperties[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char kWorksheet[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char kStyles[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char kSharedStrings[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

// A part's name and its content type's last words; parts without a name are
// left out.
struct PartType {
    const char* name;
    const char* type;
};

// Core properties are always declared. Each named part gets an Override whose content type is the
// common prefix, the given suffix, then +xml.
std::string contentTypesPart(std::initializer_list<PartType> parts) {
    std::string xml = kXmlDeclaration;
    xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
    for (const PartType& part : parts) {
        // A null name drops the entry; this is how the shared strings part is left out when texts
        // are inline.
        if (!part.name)
            continue;
        xml = xml + "<Override PartName=\"" + part.name +
              "\" ContentType=\"application/vnd.openxmlformats-officedocument." + part.type +
              "+xml\"/>";
    }
    xml += "</Types>";
    return xml;
}

// A relationship's type and target; ones without a type are left out.
struct Relationship {
    const char* type;
    const char* target;
};

// Ids count only the relationships kept, so the worksheet is always rId1 among the workbook's
// relationships, the id the workbook part's sheet element refers to.
std::string relationshipsPart(std::initializer_list<Relationship> relationships) {
    std::string xml = kXmlDeclaration;
    xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 0;
    for (const Relationship& relationship : relationships) {
        if (!relationship.type)
            continue;
        xml += "<Relationship Id=\"rId";
        appendNumber(xml, ++id);
        xml =
            xml + "\" Type=\"" + relationship.type + "\" Target=\"" + relationship.target + "\"/>";
    }
    xml += "</Relationships>";
    return xml;
}

QByteArrayView view(const std::string& bytes) {
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// Returns the index of an equal string added before; otherwise it appends the string and returns
// its new position. The index equals the element's position in elements(), which is the id the
// styles part gives it.
int XlsxWorkbook::ElementTable::add(std::string xml) {
    const auto [at, added] = numbers_.try_emplace(xml, int(elements_.size()));
    if (added)
        elements_.push_back(std::move(xml));
    return at->second;
}

XlsxWorkbook::XlsxWorkbook(QIODevice& device, QString fileName, const QString& sheetName,
                           Texts texts, bool withPictures)
    : fileName_(std::move(fileName)), texts_(texts),
      zip_(std::make_unique<ZipWriter>(device, fileName_)), withPictures_(withPictures) {
    // These defaults take index 0 in each table (the fills take 0 and 1), so a fontId, fillId,
    // borderId or style of 0 means a default, and entries added later start after them.
    fonts_.add("<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>");
    fills_.add("<fill><patternFill patternType=\"none\"/></fill>");
    fills_.add("<fill><patternFill patternType=\"gray125\"/></fill>");
    borders_.add("<border><left/><right/><top/><bottom/><diagonal/></border>");
    cellFormats_.add("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");

    // Shared mode decides both whether the shared strings part is declared and whether the
    // workbook has a relationship to it.
    const bool shared = texts_ == Texts::Shared;
    std::string contentTypes = contentTypesPart(
        {{"/xl/workbook.xml", "spreadsheetml.sheet.main"},
         {"/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet"},
         {"/xl/styles.xml", "spreadsheetml.styles"},
         {shared ? "/xl/sharedStrings.xml" : nullptr, "spreadsheetml.sharedStrings"}});
    if (withPictures_)
        contentTypes.insert(contentTypes.rfind("</Types>"), xlsxPictureContentTypes());
    zip_->add("[Content_Types].xml", view(contentTypes));
    zip_->add("_rels/.rels", view(relationshipsPart({{kOfficeDocument, "xl/workbook.xml"},
                                                     {kCoreProperties, "docProps/core.xml"}})));
    std::string workbook = kXmlDeclaration;
    workbook = workbook + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" + kRelationships +
               "\"><workbookPr/><bookViews><workbookView/></bookViews><sheets><sheet name=\"";
    // The sheet name is escaped as an attribute value.
    appendEscaped(workbook, sheetName, true);
    workbook += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    zip_->add("xl/workbook.xml", view(workbook));
    zip_->add("xl/_rels/workbook.xml.rels",
              view(relationshipsPart({{kWorksheet, "worksheets/sheet1.xml"},
                                      {kStyles, "styles.xml"},
                                      {shared ? kSharedStrings : nullptr, "sharedStrings.xml"}})));
}

XlsxWorkbook::~XlsxWorkbook() = default;

// Each part of a style goes through its own table, so equal fonts, fills, borders and whole xf
// elements share one index, and two calls with equal styles return the same number.
int XlsxWorkbook::addStyle(const XlsxStyle& style) {
    int numberFormat = 0;
    if (!style.numberFormat.isEmpty()) {
        // A new code is offered the next free number from 164, but try_emplace keeps the number of
        // a code seen before: the second distinct code gets 165, and a repeat of the first stays
        // 164.
        numberFormat = kFirstCustomNumberFormat + int(numberFormats_.size());
        numberFormat = numberFormats_.try_emplace(style.numberFormat, numberFormat).first->second;
    }
    const int font = style.font ? fonts_.add(fontElement(*style.font)) : 0;
    const int fill = style.solidFill ? fills_.add(fillElement(*style.solidFill)) : 0;
    // A border is always added, even with no lines; such a border is the same string as the
    // default and so gets index 0.
    const int border = borders_.add(borderElement(style));
    const std::string alignment = alignmentElement(style);

    std::string xml = "<xf numFmtId=\"";
    appendNumber(xml, numberFormat);
    xml += "\" fontId=\"";
    appendNumber(xml, font);
    xml += "\" fillId=\"";
    appendNumber(xml, fill);
    xml += "\" borderId=\"";
    appendNumber(xml, border);
    xml += "\" xfId=\"0\"";
    // Apply flags are set only for the parts that differ from the defaults at index 0.
    if (numberFormat != 0)
        xml += " applyNumberFormat=\"1\"";
    if (font != 0)
        xml += " applyFont=\"1\"";
    if (fill != 0)
        xml += " applyFill=\"1\"";
    if (border != 0)
        xml += " applyBorder=\"1\"";
    if (alignment.empty()) {
        xml += "/>";
    } else {
        xml += " applyAlignment=\"1\">" + alignment + "</xf>";
    }
    // The returned index is what the cell writers take as their style; 0 is the default format and
    // is left off cells.
    return cellFormats_.add(std::move(xml));
}

void XlsxWorkbook::setColumnWidthPixels(int column, double pixels) {
    // A width counts characters of the default font's widest digit (7
    // pixels) and keeps 1/256 of one: what reads back as these pixels.
    columnWidths_[column] = std::trunc(std::max(pixels, 0.0) * 256 / 7) / 256;
}

void XlsxWorkbook::setColumnWidthCharacters(int column, double characters) {
    // Five pixels of margin beside the characters.
    setColumnWidthPixels(column, std::round(characters * 7) + 5);
}

// Runs once, from the first startRow or from finish; widths set after it are never written.
void XlsxWorkbook::startSheet() {
    sheetStarted_ = true;
    zip_->begin("xl/worksheets/sheet1.xml");
    sheet_ = kXmlDeclaration;
    sheet_ = sheet_ + "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" + kRelationships +
             "\"><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
             "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!columnWidths_.empty()) {
        sheet_ += "<cols>";
        for (const auto& [column, width] : columnWidths_) {
            sheet_ += "<col min=\"";
            appendNumber(sheet_, column + 1);
            sheet_ += "\" max=\"";
            appendNumber(sheet_, column + 1);
            sheet_ += "\" width=\"";
            appendDouble(sheet_, width);
            sheet_ += "\" customWidth=\"1\"/>";
        }
        sheet_ += "</cols>";
    }
    sheet_ += "<sheetData>";
}

void XlsxWorkbook::flushSheet(bool always) {
    // With always false the buffer stays until it reaches kSheetChunk; finish passes true to send
    // the rest.
    if (sheet_.size() < kSheetChunk && !always)
        return;
    zip_->write(view(sheet_));
    sheet_.clear();
}

void XlsxWorkbook::startRow(int row, std::optional<double> heightPixels) {
    if (!sheetStarted_)
        startSheet();
    // Rows must strictly rise: a repeated or earlier row, or one at kMaxRows or beyond, throws.
    if (row <= row_ || row >= kMaxRows)
        throwCannotCreate(fileName_,
                          QStringLiteral("A worksheet holds rows 1 to %1, in order").arg(kMaxRows));
    // The open row is closed before the flush check, so each chunk handed to the zip ends at a row
    // boundary.
    if (row_ >= 0)
        sheet_ += "</row>";
    flushSheet(false);
    row_ = row;
    // The 1-based row number is kept as text so each cell in the row reuses it in its reference.
    rowNumber_.clear();
    appendNumber(rowNumber_, row + 1);
    sheet_ += "<row r=\"";
    sheet_ += rowNumber_;
    if (heightPixels) {
        sheet_ += "\" ht=\"";
        // A height of 20 pixels gives ht="15"; a negative height counts as 0.
        appendDouble(sheet_, std::max(0.0, *heightPixels) * 0.75); // points
        sheet_ += "\" customHeight=\"1";
    }
    sheet_ += "\">";
}

void XlsxWorkbook::startCell(int column, int style) {
    if (column < 0 || column >= kMaxColumns)
        throwCannotCreate(fileName_,
                          QStringLiteral("A worksheet holds at most %1 columns").arg(kMaxColumns));
    // Column letters are worked out once per column and cached, the cache growing up to the
    // highest column seen.
    while (std::size_t(column) >= columnNames_.size())
        columnNames_.push_back(columnLetters(int(columnNames_.size())));
    sheet_ += "<c r=\"";
    sheet_ += columnNames_[std::size_t(column)];
    sheet_ += rowNumber_;
    sheet_ += '"';
    // Style 0 is the default format, so the s attribute is left out.
    if (style != 0) {
        sheet_ += " s=\"";
        appendNumber(sheet_, style);
        sheet_ += '"';
    }
}

// A cell with only a reference and perhaps a style, which keeps formatting on an empty cell.
void XlsxWorkbook::blank(int column, int style) {
    startCell(column, style);
    sheet_ += "/>";
}

void XlsxWorkbook::number(int column, double value, int style) {
    // NaN and infinities have no number form in a cell, so they are written as the text
    // QString::number gives for them.
    if (!std::isfinite(value)) {
        text(column, QString::number(value), style);
        return;
    }
    startCell(column, style);
    sheet_ += "><v>";
    appendDouble(sheet_, value);
    sheet_ += "</v></c>";
}

void XlsxWorkbook::text(int column, QStringView text, int style) {
    // Text is cut to kMaxCellChars UTF-16 units, or one fewer when the last kept unit would be a
    // high surrogate without its partner.
    if (text.size() > kMaxCellChars)
        text = text.first(text[kMaxCellChars - 1].isHighSurrogate() ? kMaxCellChars - 1
                                                                    : kMaxCellChars);
    startCell(column, style);
    // Leading or trailing white space needs xml:space="preserve" for readers to keep it.
    const bool keepSpaces = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    const char* const open = keepSpaces ? "<t xml:space=\"preserve\">" : "<t>";
    // Texts longer than kLongestSharedText stay inline even in shared mode, so the shared table
    // never holds them.
    if (texts_ == Texts::Inline || text.size() > kLongestSharedText) {
        sheet_ += " t=\"inlineStr\"><is>";
        sheet_ += open;
        appendEscaped(sheet_, text);
        sheet_ += "</t></is></c>";
        return;
    }
    // The key is the opening tag plus the escaped text, so sharedStringsPart can write the stored
    // string as is and only close the tag.
    scratch_ = open;
    appendEscaped(scratch_, text);
    // strings_ lists the map's keys in order of first appearance, so entry n of strings_ is shared
    // string number n.
    const auto [at, added] = stringNumbers_.try_emplace(scratch_, uint32_t(strings_.size()));
    if (added)
        strings_.push_back(&at->first);
    // Counts every shared-string cell, repeats included, for the part's count attribute.
    ++sharedStringCells_;
    sheet_ += " t=\"s\"><v>";
    appendNumber(sheet_, at->second);
    sheet_ += "</v></c>";
}

// Merges are kept as finished XML until finish, since they follow sheetData in the worksheet.
void XlsxWorkbook::mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    merges_ += "<mergeCell ref=\"";
    merges_ += columnLetters(firstColumn);
    appendNumber(merges_, firstRow + 1);
    merges_ += ':';
    merges_ += columnLetters(lastColumn);
    appendNumber(merges_, lastRow + 1);
    merges_ += "\"/>";
    ++mergeCount_;
}

void XlsxWorkbook::pageBreakBefore(int row) {
    // The row is stored as given, and finish writes it as the break's id.
    pageBreaks_.push_back(row);
}

// After sheetData the elements follow in a set order: merges, margins, page setup, breaks, then
// the drawing.
void XlsxWorkbook::finish() {
    if (!sheetStarted_)
        startSheet();
    if (row_ >= 0)
        sheet_ += "</row>";
    sheet_ += "</sheetData>";
    if (mergeCount_ > 0) {
        sheet_ += "<mergeCells count=\"";
        appendNumber(sheet_, mergeCount_);
        sheet_ += "\">";
        // The buffer may go to the zip here, before the merge list, which can be long, is added.
        flushSheet(false);
        sheet_ += merges_;
        sheet_ += "</mergeCells>";
    }
    sheet_ += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
              "header=\"0.3\" footer=\"0.3\"/>";
    if (pageA4Portrait_)
        sheet_ += "<pageSetup paperSize=\"9\" orientation=\"portrait\"/>";
    if (!pageBreaks_.empty()) {
        sheet_ += "<rowBreaks count=\"";
        appendNumber(sheet_, qsizetype(pageBreaks_.size()));
        sheet_ += "\" manualBreakCount=\"";
        appendNumber(sheet_, qsizetype(pageBreaks_.size()));
        sheet_ += "\">";
        for (const int row : pageBreaks_) {
            sheet_ += "<brk id=\"";
            appendNumber(sheet_, row);
            sheet_ += "\" max=\"16383\" man=\"1\"/>";
        }
        sheet_ += "</rowBreaks>";
    }
    if (withPictures_)
        sheet_ += "<drawing r:id=\"rId1\"/>";
    sheet_ += "</worksheet>";
    flushSheet(true);
    if (withPictures_)
        addXlsxPictureParts(*zip_, pictures_);

    // These parts come last because shared strings and styles are only complete once every cell
    // has been written.
    if (texts_ == Texts::Shared)
        zip_->add("xl/sharedStrings.xml", view(sharedStringsPart()));
    zip_->add("xl/styles.xml", view(stylesPart()));
    zip_->add("docProps/core.xml", view(corePropertiesPart()));
    zip_->finish();
}

// count is the number of cells that use a shared string, uniqueCount the number of distinct
// strings: three cells showing "A", "B", "A" give 3 and 2.
std::string XlsxWorkbook::sharedStringsPart() const {
    std::string part = kXmlDeclaration;
    part = part + "<sst xmlns=\"" + kMainNamespace + "\" count=\"";
    appendNumber(part, qsizetype(sharedStringCells_));
    part += "\" uniqueCount=\"";
    appendNumber(part, qsizetype(strings_.size()));
    part += "\">";
    for (const std::string* text : strings_) {
        part += "<si>";
        part += *text; // the opening tag and the escaped text
        part += "</t></si>";
    }
    part += "</sst>";
    return part;
}

std::string XlsxWorkbook::stylesPart() const {
    std::string part = kXmlDeclaration;
    part = part + "<styleSheet xmlns=\"" + kMainNamespace + "\">";
    // The numFmts list appears only when a custom format exists, ahead of the fonts.
    if (!numberFormats_.empty()) {
        std::vector<std::string> formats;
        // Each entry carries its own numFmtId, which matches the number addStyle wrote into its
        // xf.
        for (const auto& [code, number] : numberFormats_) {
            std::string xml = "<numFmt numFmtId=\"";
            appendNumber(xml, number);
            xml += "\" formatCode=\"";
            appendEscaped(xml, code, true);
            xml += "\"/>";
            formats.push_back(std::move(xml));
        }
        appendList(part, "numFmts", formats);
    }
    appendList(part, "fonts", fonts_.elements());
    appendList(part, "fills", fills_.elements());
    appendList(part, "borders", borders_.elements());
    part += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>";
    appendList(part, "cellXfs", cellFormats_.elements());
    part += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
            "</cellStyles></styleSheet>";
    return part;
}

std::string XlsxWorkbook::corePropertiesPart() const {
    std::string part = kXmlDeclaration;
    part += "<cp:coreProperties "
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    const std::pair<const char*, const QString*> texts[] = {
        {"dc:title", &properties_.title},
        {"dc:subject", &properties_.subject},
        {"dc:creator", &properties_.author},
        {"dc:description", &properties_.comments}};
    // Empty properties are left out; the others are escaped as element text.
    for (const auto& [tag, text] : texts) {
        if (text->isEmpty())
            continue;
        part = part + '<' + tag + '>';
        appendEscaped(part, *text);
        part = part + "</" + tag + '>';
    }
    // One moment from qir::clock(), in UTC ISO form, stands for both creation and modification.
    const std::string now = qir::clock().now().toUTC().toString(Qt::ISODate).toStdString();
    part += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>";
    part += "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified>";
    part += "</cp:coreProperties>";
    return part;
}

} // namespace qir::exports
