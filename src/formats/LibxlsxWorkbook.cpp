/*
 * Puts libxlsxwriter behind the WorkbookWriter calls. The constructor starts a workbook on a
 * scratch path and adds one sheet. Styles become library formats, indexed by the number addStyle
 * returns. Rows are written by first calling startRow and then the cell calls, which use the row
 * it set. Page breaks are gathered until finish(). finish() closes the workbook, which makes the
 * library write the file, and copies the scratch file onto the device. Until finish() the
 * destructor closes an unfinished workbook.
 */
#include "formats/LibxlsxWorkbook.h"

#include "core/AtomicFile.h"
#include "formats/XmlText.h"

#include <QFile>
#include <QIODevice>
#include <cmath>
#include <string>
#include <string_view>
#include <xlsxwriter.h>

namespace qir::exports {
namespace {

// Drops the alpha byte: 0xff336699 gives 0x336699.
lxw_color_t rgbOf(QRgb colour) {
    return lxw_color_t(colour & 0xffffff);
}

uint8_t borderOf(XlsxLine line) {
    switch (line) {
    case XlsxLine::None:
        return LXW_BORDER_NONE;
    case XlsxLine::Thin:
        return LXW_BORDER_THIN;
    case XlsxLine::Medium:
        return LXW_BORDER_MEDIUM;
    case XlsxLine::Thick:
        return LXW_BORDER_THICK;
    }
    // Reached only for a value outside the enumerators.
    return LXW_BORDER_NONE;
}

// `text` as the library takes it: characters XML cannot carry, which it
// would cut the text at (a zero) or write as they are, take the
// spreadsheet's escape _xHHHH_, and an underscore that would read as the
// start of one is escaped itself. The library escapes the markup.
QByteArray spreadsheetText(QStringView text) {
    // The escaped text holds XML entities as well. They are undone in the loop below.
    std::string escaped;
    appendXmlText(escaped, text, {false, XmlTextRules::Unfit::SpreadsheetEscape, false});
    QByteArray out;
    out.reserve(qsizetype(escaped.size()));
    // Back from entities: the library writes its own.
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '&') {
            const auto end = escaped.find(';', i);
            const std::string_view entity(escaped.data() + i, end - i + 1);
            // &amp; and &lt; go back to their characters, and any other entity becomes '>'. The
            // index then jumps to the ';' so that the entity is consumed whole. For example,
            // "a&lt;b" gives "a<b".
            out += entity == "&amp;" ? '&' : entity == "&lt;" ? '<' : '>';
            i = end;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

} // namespace

// Members initialise in declaration order. fileName_ is declared before scratch_, so the scratch
// file is made from the already moved-in name. path_ is a member so that the char pointer given to
// workbook_new_opt stays valid.
LibxlsxWorkbook::LibxlsxWorkbook(QIODevice& device, QString fileName, const QString& sheetName,
                                 Memory memory)
    : device_(device), fileName_(std::move(fileName)), scratch_(fileName_),
      path_(scratch_.path().toLocal8Bit()) {
    // Constant memory also turns on ZIP64; the default mode turns on neither.
    lxw_workbook_options options{};
    options.constant_memory = memory == Memory::Constant;
    options.use_zip64 = memory == Memory::Constant;
    workbook_ = workbook_new_opt(path_.constData(), &options);
    if (!workbook_)
        throwCannotCreate(fileName_, QStringLiteral("The workbook could not be started"));
    sheet_ = workbook_add_worksheet(workbook_, sheetName.toUtf8().constData());
    if (!sheet_)
        throwCannotCreate(fileName_, QStringLiteral("The worksheet could not be added"));
    // Style 0 means "no format": format(0) yields nullptr, which the library takes as its default.
    formats_.push_back(nullptr);
}

// workbook_ is null after finish(), so a finished workbook is never closed twice. Its error is
// ignored here.
LibxlsxWorkbook::~LibxlsxWorkbook() {
    if (workbook_) // not finished: let go of it without a file worth keeping
        workbook_close(workbook_);
}

void LibxlsxWorkbook::check(int error) const {
    if (error != LXW_NO_ERROR)
        throwCannotCreate(fileName_,
                          QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error))));
}

void LibxlsxWorkbook::setProperties(const Properties& properties) {
    properties_ = properties;
    // The document properties point into propertyTexts_, which this object keeps, rather than into
    // temporaries. Index order: title, subject, author, comments.
    propertyTexts_[0] = properties.title.toUtf8();
    propertyTexts_[1] = properties.subject.toUtf8();
    propertyTexts_[2] = properties.author.toUtf8();
    propertyTexts_[3] = properties.comments.toUtf8();
    lxw_doc_properties doc{};
    doc.title = propertyTexts_[0].data();
    doc.subject = propertyTexts_[1].data();
    doc.author = propertyTexts_[2].data();
    doc.comments = propertyTexts_[3].data();
    check(workbook_set_properties(workbook_, &doc));
}

// Returns the new format's index, 1 or above, since slot 0 is the null format. Styles are never
// shared: each call adds a format, even for a style already added.
int LibxlsxWorkbook::addStyle(const XlsxStyle& style) {
    lxw_format* f = workbook_add_format(workbook_);
    if (style.font) {
        format_set_font_name(f, style.font->name.toUtf8().constData());
        format_set_font_size(f, style.font->size);
        if (style.font->bold)
            format_set_bold(f);
        if (style.font->italic)
            format_set_italic(f);
        if (style.font->underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        // A font colour of 0 (black) leaves the library's default font colour untouched.
        if (rgbOf(style.font->color) != 0)
            format_set_font_color(f, rgbOf(style.font->color));
    }
    if (style.solidFill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, rgbOf(*style.solidFill));
    }
    // All four border styles are set, but a side's colour is set only when it has a line.
    format_set_left(f, borderOf(style.left.line));
    format_set_right(f, borderOf(style.right.line));
    format_set_top(f, borderOf(style.top.line));
    format_set_bottom(f, borderOf(style.bottom.line));
    if (style.left.line != XlsxLine::None)
        format_set_left_color(f, rgbOf(style.left.color));
    if (style.right.line != XlsxLine::None)
        format_set_right_color(f, rgbOf(style.right.color));
    if (style.top.line != XlsxLine::None)
        format_set_top_color(f, rgbOf(style.top.color));
    if (style.bottom.line != XlsxLine::None)
        format_set_bottom_color(f, rgbOf(style.bottom.color));
    switch (style.horizontal) {
    case XlsxHorizontal::General:
        break;
    case XlsxHorizontal::Left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
    case XlsxHorizontal::Right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
    case XlsxHorizontal::Center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
    case XlsxHorizontal::Justify:
        format_set_align(f, LXW_ALIGN_JUSTIFY);
        break;
    }
    if (style.vertical == XlsxVertical::Top)
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    else if (style.vertical == XlsxVertical::Center)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (style.wrap)
        format_set_text_wrap(f);
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    // The index returned is the position in formats_, so the first style added gets 1.
    formats_.push_back(f);
    return int(formats_.size() - 1);
}

// Up to 12 pixels the width scales linearly, so 6 pixels gives 0.5 characters. Above 12, 75 pixels
// gives (75 - 5) / 7 = 10 characters. Both formulas give 1 at 12 pixels.
void LibxlsxWorkbook::setColumnWidthPixels(int column, double pixels) {
    // The default font's digit is 7 pixels wide with 5 pixels of padding.
    const double characters = pixels <= 12 ? pixels / 12 : (pixels - 5) / 7;
    setColumnWidthCharacters(column, characters);
}

void LibxlsxWorkbook::setColumnWidthCharacters(int column, double characters) {
    check(worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), characters, nullptr));
}

void LibxlsxWorkbook::setPageA4Portrait() {
    worksheet_set_paper(sheet_, 9);
    worksheet_set_portrait(sheet_);
}

// Every later cell call writes into this row. The height is converted from pixels to points at
// 0.75, so 20 pixels gives 15.
void LibxlsxWorkbook::startRow(int row, std::optional<double> heightPixels) {
    row_ = row;
    if (heightPixels)
        check(worksheet_set_row(sheet_, lxw_row_t(row), *heightPixels * 0.75, nullptr));
}

// A blank cell without a style carries nothing, so nothing is written for it.
void LibxlsxWorkbook::blank(int column, int style) {
    if (style != 0)
        check(worksheet_write_blank(sheet_, lxw_row_t(row_), lxw_col_t(column), format(style)));
}

void LibxlsxWorkbook::number(int column, double value, int style) {
    // format() uses at(), so an index addStyle never returned throws std::out_of_range.
    check(worksheet_write_number(sheet_, lxw_row_t(row_), lxw_col_t(column), value, format(style)));
}

void LibxlsxWorkbook::text(int column, QStringView text, int style) {
    // The cut to kMaxCellChars counts UTF-16 units before escaping, so the escaped text may grow
    // past it. The bytes are kept in utf8_ for the duration of the call.
    utf8_ = spreadsheetText(text.left(XlsxWorkbook::kMaxCellChars));
    check(worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(column), utf8_.constData(),
                                 format(style)));
}

void LibxlsxWorkbook::mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    // The library writes a merged range's cells itself; ours are written
    // already, so only the range is recorded, as worksheet_merge_range does.
    auto* range = static_cast<lxw_merged_range*>(calloc(1, sizeof(lxw_merged_range)));
    // The record is filled directly, with no check that the calloc succeeded. It goes onto the
    // sheet's list and count, where the library reads its merged ranges when the sheet is written.
    range->first_row = lxw_row_t(firstRow);
    range->first_col = lxw_col_t(firstColumn);
    range->last_row = lxw_row_t(lastRow);
    range->last_col = lxw_col_t(lastColumn);
    STAILQ_INSERT_TAIL(sheet_->merged_ranges, range, list_pointers);
    ++sheet_->merged_range_count;
}

void LibxlsxWorkbook::pageBreakBefore(int row) {
    pageBreaks_.push_back(uint32_t(row));
}

// Must be called once, after every row has been written. Page breaks go out only here.
void LibxlsxWorkbook::finish() {
    if (!pageBreaks_.empty()) {
        // The library takes a zero-terminated list, so breaks before rows 20 and 45 are passed as
        // {20, 45, 0}.
        std::vector<lxw_row_t> breaks(pageBreaks_.begin(), pageBreaks_.end());
        breaks.push_back(0);
        check(worksheet_set_h_pagebreaks(sheet_, breaks.data()));
    }
    // workbook_ is cleared before closing, so the destructor does not close it again even when
    // check() throws.
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    check(workbook_close(workbook));
    // The library has now written the whole file at the scratch path. It is read back and copied
    // onto the device.
    QFile written(scratch_.path());
    if (!written.open(QIODevice::ReadOnly))
        throwCannotCreate(fileName_, written.errorString());
    QByteArray piece;
    // Copies in 1 MiB pieces. An empty read, at end of file or on a read error, ends the copy.
    while (!(piece = written.read(1 << 20)).isEmpty())
        writeWhole(device_, piece, fileName_);
}

} // namespace qir::exports
