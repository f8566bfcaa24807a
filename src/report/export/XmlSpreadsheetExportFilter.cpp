/*
 * Writes the pages as an Excel XML spreadsheet (SpreadsheetML). The worksheets are written first
 * into a spool. SheetWriter writes each sheet's frame with QXmlStreamWriter but appends every row
 * as raw bytes, which it flushes after each page and on close. It starts a new worksheet when the
 * row limit is met or, when splitting by pages, at each page. StyleTable gives every cell a style
 * ID and collects one Style element per distinct look. Only after all rows are spooled is the
 * target written: a head with document properties and every collected style, the spooled
 * worksheets, then the closing Workbook tag.
 */
#include "report/export/XmlSpreadsheetExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "formats/ByteAppend.h"
#include "formats/SpoolBuffer.h"
#include "formats/XmlText.h"
#include "report/export/LookKey.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamWriter>
#include <optional>
#include <string>
#include <unordered_map>

namespace qir::exports {
namespace {

enum class Split { NotSplit, ByPages, ByRowsCount };

// Only these three exact strings are accepted. Any other value throws an Error that names it.
Split splitMode(const QString& text) {
    if (text == QLatin1String("ssNotSplit"))
        return Split::NotSplit;
    if (text == QLatin1String("ssRPages"))
        return Split::ByPages;
    if (text == QLatin1String("ssRowsCount"))
        return Split::ByRowsCount;
    throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"Split\"").arg(text));
}

// Pixels to points at 0.75 points per pixel, with two decimals, so 100 pixels give "75.00".
QString points(double pixels) {
    return QString::number(pixels * 0.75, 'f', 2);
}

// Gives "#RRGGBB" in upper case with alpha dropped, for example "#1A2B3C".
QString colour(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

// Characters XML 1.0 cannot carry are left out.
QString xmlText(const QString& text) {
    // Drops every character below U+0020 except newline and tab, so carriage returns go too.
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x20 || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'))
            clean += ch;
    }
    return clean;
}

// A cell's text as the stream writer wrote it: markup characters escaped,
// characters XML cannot carry left out. Returns false when the text holds a
// character the stream writer refused (a stray surrogate, U+FFFE, U+FFFF).
bool appendCellText(std::string& out, const QString& text) {
    // Appends straight to the row bytes, which the stream writer never sees. A false return makes
    // the caller mark the sheet failed.
    return appendXmlText(out, text, {true, XmlTextRules::Unfit::LeftOut, false});
}

struct Borders {
    GridLine top, bottom, left, right;
};

class StyleTable {
public:
    explicit StyleTable(bool background) : background_(background) {}

    // Asked for every cell: looked up by the look's values side by side,
    // the style's text built only for a look not seen before.
    const std::string& id(const ExportObject* memo, const Borders& b) {
        // Looks are matched twice. idsByLook_ maps a look's raw bytes to its ID, and textId() maps
        // the finished XML to an ID. Looks differing only in values that are not written therefore
        // share one style: for example, the width or colour of an absent line, or a fill while
        // Background is off.
        lookKey(memo, b);
        if (const auto it = idsByLook_.find(key_.bytes()); it != idsByLook_.end())
            return it->second;
        // The returned reference stays valid as the map grows, since unordered_map never moves its
        // elements. The caller only appends it at once.
        return idsByLook_.emplace(key_.bytes(), textId(memo, b).toStdString()).first->second;
    }
    const QStringList& styles() const { return styles_; }

private:
    // Into key_, whose storage serves every cell.
    void lookKey(const ExportObject* memo, const Borders& b) {
        LookKey& key = key_;
        key.clear();
        const auto addColour = [&key](const QColor& c) {
            key.add(c.isValid());
            key.add(c.rgba64());
        };
        key.add(memo != nullptr);
        if (memo) {
            key.addFont(memo->font);
            addColour(memo->font.color);
            key.add(memo->hAlign);
            key.add(memo->vAlign);
            key.add(memo->wordWrap);
            addColour(memo->fill);
        }
        for (const GridLine* l : {&b.top, &b.bottom, &b.left, &b.right}) {
            key.add(l->present);
            key.add(l->width);
            addColour(l->color);
        }
    }

    QString textId(const ExportObject* memo, const Borders& b) {
        // %1 stays in the text as a placeholder. It is replaced by the ID only once the ID is
        // known.
        QString xml = QStringLiteral("<Style ss:ID=\"%1\">");
        if (memo) {
            // Both tables are indexed by the alignment's integer value. Horizontal Block is
            // written as Justify.
            static const char* const h[] = {"Left", "Right", "Center", "Justify"};
            static const char* const v[] = {"Top", "Bottom", "Center"};
            xml +=
                QStringLiteral("<Alignment ss:Horizontal=\"%1\" ss:Vertical=\"%2\"%3/>")
                    .arg(QLatin1String(h[int(memo->hAlign)]), QLatin1String(v[int(memo->vAlign)]),
                         memo->wordWrap ? QStringLiteral(" ss:WrapText=\"1\"") : QString());
        }
        QString borders;
        const std::pair<const char*, const GridLine*> sides[] = {
            {"Top", &b.top}, {"Bottom", &b.bottom}, {"Left", &b.left}, {"Right", &b.right}};
        for (const auto& [name, line] : sides) {
            if (line->present)
                borders += QStringLiteral("<Border ss:Position=\"%1\" ss:LineStyle=\"Continuous\" "
                                          "ss:Weight=\"%2\" ss:Color=\"%3\"/>")
                               .arg(QLatin1String(name))
                               .arg(std::clamp(int(line->width + 0.5), 1, 3))
                               .arg(colour(line->color));
        }
        if (!borders.isEmpty())
            xml += QStringLiteral("<Borders>") + borders + QStringLiteral("</Borders>");
        if (memo) {
            const ObjectFont& f = memo->font;
            xml += QStringLiteral("<Font ss:FontName=\"%1\" ss:Size=\"%2\" ss:Color=\"%3\"%4%5%6/>")
                       .arg(f.family.toHtmlEscaped())
                       .arg(f.pointSize)
                       .arg(colour(f.color))
                       .arg(f.bold ? QStringLiteral(" ss:Bold=\"1\"") : QString())
                       .arg(f.italic ? QStringLiteral(" ss:Italic=\"1\"") : QString())
                       .arg(f.underline ? QStringLiteral(" ss:Underline=\"Single\"") : QString());
            if (background_ && memo->fill.isValid() && memo->fill.alpha() > 0)
                xml += QStringLiteral("<Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>")
                           .arg(colour(memo->fill));
        }
        xml += QStringLiteral("</Style>");
        // The same XML already stored returns its ID. A new one gets "s" followed by its count, so
        // the first is s1 and the second s2. Its text, with the ID filled in, is kept in order of
        // first use.
        auto it = ids_.constFind(xml);
        if (it != ids_.constEnd())
            return *it;
        const QString styleId = QStringLiteral("s%1").arg(ids_.size() + 1);
        ids_.insert(xml, styleId);
        styles_ << xml.arg(styleId);
        return styleId;
    }

    bool background_;
    LookKey key_;
    std::unordered_map<std::string, std::string> idsByLook_;
    QHash<QString, QString> ids_;
    QStringList styles_;
};

// Writes worksheets into the spool, opening a new one when a limit is met.
class SheetWriter {
public:
    // columns_ is held by reference, so the EdgeSet must outlive the writer. xml_ writes to the
    // same device that flushRows() writes to.
    SheetWriter(QIODevice& device, QString fileName, const EdgeSet& columns, QString baseName)
        : device_(device), fileName_(std::move(fileName)), xml_(&device), columns_(columns),
          baseName_(std::move(baseName)) {}

    // Each open starts a worksheet with no rows and no covered columns. The first sheet takes the
    // base name, later ones "name (2)", "name (3)" and so on.
    void open() {
        ++sheets_;
        rows_ = 0;
        rowsStarted_ = false;
        covered_.assign(std::size_t(std::max(columns_.count() - 1, 0)), 0);
        xml_.writeStartElement(QStringLiteral("Worksheet"));
        xml_.writeAttribute(QStringLiteral("ss:Name"),
                            sheets_ == 1 ? baseName_
                                         : QStringLiteral("%1 (%2)").arg(baseName_).arg(sheets_));
        xml_.writeStartElement(QStringLiteral("Table"));
        for (int c = 0; c + 1 < columns_.count(); ++c) {
            xml_.writeEmptyElement(QStringLiteral("Column"));
            xml_.writeAttribute(QStringLiteral("ss:Width"),
                                points(columns_.at(c + 1) - columns_.at(c)));
        }
    }
    void close() {
        // The spooled rows are written before the stream writer closes Table, so they land inside
        // it.
        flushRows();
        xml_.writeEndElement(); // Table
        xml_.writeStartElement(QStringLiteral("WorksheetOptions"));
        xml_.writeDefaultNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"));
        xml_.writeStartElement(QStringLiteral("PageSetup"));
        xml_.writeEmptyElement(QStringLiteral("Layout"));
        xml_.writeAttribute(QStringLiteral("x:Orientation"), QStringLiteral("Portrait"));
        xml_.writeEndElement();
        xml_.writeEndElement();
        xml_.writeEndElement(); // Worksheet
    }
    int rowsInSheet() const { return rows_; }
    QXmlStreamWriter& xml() { return xml_; }
    // Where the sheet's rows go, as bytes: the stream writer cost more than
    // the rest of the export. It still writes the sheet around them, so the
    // start tag it left open is closed first.
    std::string& rowBytes() {
        // Done once per sheet, since open() resets the flag.
        if (!rowsStarted_) {
            xml_.writeCharacters(QString());
            rowsStarted_ = true;
        }
        return rowBytes_;
    }
    // Throws qir::FileWriteError.
    void flushRows() {
        // Throws if the write fails. The buffer is cleared only after a whole write.
        writeWhole(device_, QByteArrayView(rowBytes_.data(), qsizetype(rowBytes_.size())),
                   fileName_);
        rowBytes_.clear();
    }
    // A write failed or a text held a character XML cannot carry.
    bool failed() const { return failed_ || xml_.hasError(); }
    void setFailed() { failed_ = true; }
    // Row r of the sheet: which columns an earlier row's cell still covers.
    std::vector<int>& coveredUntil() { return covered_; }
    // Returns the row's index in the sheet, then counts it.
    int nextRow() { return rows_++; }

private:
    QIODevice& device_;
    QString fileName_; // the export's target, named in write errors
    QXmlStreamWriter xml_;
    std::string rowBytes_;
    bool rowsStarted_ = false;
    bool failed_ = false;
    const EdgeSet& columns_;
    QString baseName_;
    int sheets_ = 0;
    int rows_ = 0;
    std::vector<int> covered_;
};

// Spans of several rows or columns take their top and left lines at the first row and column only.
// The bottom is the top line of the row after the span and the right is the left line of the
// column after it. So a 2 × 2 cell at (3, 1) reads topLine(3,1), topLine(5,1), leftLine(3,1) and
// leftLine(3,3).
Borders bordersOf(const PageMatrix& m, int row, int column, int rowSpan, int columnSpan) {
    return {m.topLine(row, column), m.topLine(row + rowSpan, column), m.leftLine(row, column),
            m.leftLine(row, column + columnSpan)};
}

} // namespace

XmlSpreadsheetExportFilter::XmlSpreadsheetExportFilter() {
    ExportSettings& s = settings();
    s.declare(QStringLiteral("Background"), true);
    s.declare(QStringLiteral("EmptyLines"), true);
    s.declare(QStringLiteral("SuppressPageHeadersFooters"), false);
    s.declare(QStringLiteral("RowsCount"), 0);
    s.declare(QStringLiteral("Split"), QStringLiteral("ssNotSplit"));
    // An empty Creator falls back to the document's creator, then to defaultCreator().
    s.declare(QStringLiteral("Creator"), QString()); // empty: the program's own text
}

bool XmlSpreadsheetExportFilter::suppressHeadersFooters() const {
    return settings().boolValue(QStringLiteral("SuppressPageHeadersFooters"));
}

void XmlSpreadsheetExportFilter::write(const ExportDocument& document,
                                       const std::vector<int>& pages, const QString& fileName) {
    const ExportSettings& s = settings();
    const Split split = splitMode(s.textValue(QStringLiteral("Split")));
    const int rowsCount = s.intValue(QStringLiteral("RowsCount"));
    // Splitting by rows needs a positive RowsCount, and a value of 0 or less throws before
    // anything is written.
    if (split == Split::ByRowsCount && rowsCount <= 0)
        throw Error(
            QStringLiteral("Invalid value \"%1\" for export setting \"RowsCount\"").arg(rowsCount));
    // Every mode is capped at kSpreadsheetMlMaxRows rows per sheet. With RowsCount 500, sheets
    // hold 500 rows.
    const int rowLimit = split == Split::ByRowsCount ? std::min(rowsCount, kSpreadsheetMlMaxRows)
                                                     : kSpreadsheetMlMaxRows;
    const bool emptyLines = s.boolValue(QStringLiteral("EmptyLines"));
    const DocumentInfo info = document.info();
    const EdgeSet columns = documentColumns(document, pages);

    StyleTable styles(s.boolValue(QStringLiteral("Background")));
    // The sheets are spooled because the Styles element comes before them in the file, yet it is
    // complete only after every cell has been styled.
    SpoolBuffer spool(s.boolValue(QStringLiteral("UseFileCache")), fileName);
    QString sheetName = info.title;
    for (const QChar ch : QStringLiteral("[]:*?/\\"))
        sheetName.replace(ch, QLatin1Char(' '));
    // Cut to 24 characters, so that even a suffix of seven, such as " (9999)", keeps the name
    // within 31.
    sheetName = sheetName.trimmed().left(24);
    SheetWriter sheet(spool.device(), fileName, columns,
                      sheetName.isEmpty() ? QStringLiteral("Sheet") : sheetName);
    sheet.open();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m = pageMatrix(document, pages, p, columns);
        if (p > 0 && split == Split::ByPages) {
            sheet.close();
            sheet.open();
        }
        // Cells are consumed in row, then column order, alongside the grid scan. A cell is taken
        // only when the scan reaches its row and column.
        auto cell = m.cells().begin();
        for (int r = 0; r < m.rowCount(); ++r) {
            if (!emptyLines && m.rowIsEmpty(r))
                continue;
            // The limit is checked before each written row. A new sheet clears the covered
            // columns.
            if (sheet.rowsInSheet() >= rowLimit) {
                sheet.close();
                sheet.open();
            }
            const int sheetRow = sheet.nextRow();
            // Merges down are cut at the sheet's end. For example, with a limit of 100 and
            // sheetRow 98, rowsLeft is 2, and a cell spanning 5 rows merges down only 1 row.
            const int rowsLeft = rowLimit - sheetRow;
            std::vector<int>& covered = sheet.coveredUntil();
            std::string& xml = sheet.rowBytes();
            // The Row start tag is left open: the first cell closes it with ">", or the row ends
            // as "/>" when it has no cells.
            xml += "<Row ss:Height=\"";
            appendFixed(xml, m.rowHeight(r) * 0.75, 2);
            xml += '"';
            bool rowHasCells = false;
            int expected = 0; // the column a cell without ss:Index would take
            for (int c = 0; c < m.columnCount(); ++c) {
                // This column lies under a cell from an earlier row that merges down into this
                // one.
                if (covered[std::size_t(c)] > sheetRow)
                    continue;
                const bool starts = cell != m.cells().end() && cell->row == r && cell->column == c;
                const int rowSpan = starts ? std::min(cell->rowSpan, rowsLeft) : 1;
                const int columnSpan = starts ? cell->columnSpan : 1;
                const Borders b = bordersOf(m, r, c, rowSpan, columnSpan);
                // A grid cell with no memo and no border is left out. The next cell's ss:Index
                // skips over it.
                if (!starts && !b.top.present && !b.bottom.present && !b.left.present &&
                    !b.right.present)
                    continue;
                xml += rowHasCells ? "<Cell" : "><Cell";
                rowHasCells = true;
                // ss:Index is 1-based and written only when a cell does not directly follow the
                // last one. For example, after a cell at column 0 spanning 2, expected is 2, and a
                // cell at column 4 writes ss:Index="5".
                if (c != expected) {
                    xml += " ss:Index=\"";
                    appendNumber(xml, c + 1);
                    xml += '"';
                }
                if (columnSpan > 1) {
                    xml += " ss:MergeAcross=\"";
                    appendNumber(xml, columnSpan - 1);
                    xml += '"';
                }
                if (rowSpan > 1) {
                    xml += " ss:MergeDown=\"";
                    appendNumber(xml, rowSpan - 1);
                    xml += '"';
                }
                xml += " ss:StyleID=\"";
                xml += styles.id(starts ? &cell->object : nullptr, b);
                // Text is always written as String data. A cell without text is closed at once.
                if (starts && !cell->object.text.isEmpty()) {
                    xml += "\"><Data ss:Type=\"String\">";
                    // The export goes on, and the failure is raised only after the last sheet.
                    if (!appendCellText(xml, cell->object.text))
                        sheet.setFailed();
                    xml += "</Data></Cell>";
                } else {
                    xml += "\"/>";
                }
                // Marks every column of the span as covered up to the row after its merge. A
                // single-row cell marks sheetRow + 1, which hides nothing in later rows.
                for (int k = c; k < c + columnSpan; ++k)
                    covered[std::size_t(k)] = sheetRow + rowSpan;
                expected = c + columnSpan;
                if (starts)
                    ++cell;
                // Together with the loop's ++c, this moves c to the first column after the span.
                c += columnSpan - 1;
            }
            // Cells that start in a row given no column (outside the grid) are skipped.
            while (cell != m.cells().end() && cell->row == r)
                ++cell;
            xml += rowHasCells ? "</Row>" : "/>";
        }
        // Rows are flushed per page, so the byte buffer holds at most one page of rows.
        sheet.flushRows();
        pageWritten();
    }
    sheet.close();
    // Errors of the stream writer, of a cell text, or a failure flag are all reported here with
    // the spool device's error text.
    if (sheet.failed())
        throwCannotCreate(fileName, spool.device().errorString());

    AtomicFile out(fileName);
    QByteArray head;
    {
        // The head is formatted by its own stream writer into a byte array. It leaves Workbook and
        // Styles open, to be closed by the literal text appended after it.
        QXmlStreamWriter h(&head);
        h.setAutoFormatting(true);
        h.writeStartDocument();
        h.writeProcessingInstruction(QStringLiteral("mso-application"),
                                     QStringLiteral("progid=\"Excel.Sheet\""));
        h.writeStartElement(QStringLiteral("Workbook"));
        h.writeDefaultNamespace(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
        h.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"),
                         QStringLiteral("o"));
        h.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"),
                         QStringLiteral("x"));
        h.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"),
                         QStringLiteral("ss"));
        h.writeNamespace(QStringLiteral("http://www.w3.org/TR/REC-html40"), QStringLiteral("html"));
        h.writeStartElement(QStringLiteral("DocumentProperties"));
        h.writeDefaultNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"));
        if (!info.title.isEmpty())
            h.writeTextElement(QStringLiteral("Title"), xmlText(info.title));
        if (!info.subject.isEmpty())
            h.writeTextElement(QStringLiteral("Subject"), xmlText(info.subject));
        if (!info.author.isEmpty())
            h.writeTextElement(QStringLiteral("Author"), xmlText(info.author));
        // Precedence: the Creator setting, then the document's creator, then defaultCreator().
        QString creator = s.textValue(QStringLiteral("Creator"));
        if (creator.isEmpty())
            creator = info.creator.isEmpty() ? defaultCreator() : info.creator;
        h.writeTextElement(QStringLiteral("Description"), xmlText(creator));
        // The creation time comes from qir::clock(), in UTC and ISO format.
        h.writeTextElement(QStringLiteral("Created"),
                           qir::clock().now().toUTC().toString(Qt::ISODate));
        h.writeEndElement();
        h.writeStartElement(QStringLiteral("Styles"));
        h.writeCharacters(QString()); // closes the start tag before the raw styles
    }
    head += '\n';
    // Styles go out in order of first use, one per line, s1 first.
    for (const QString& style : styles.styles())
        head += style.toUtf8() + '\n';
    head += "</Styles>\n";
    out.write(head);
    // The spooled worksheets fall between the Styles and the closing Workbook tag.
    spool.copyTo(out);
    out.write("\n</Workbook>\n");
    out.commit();
}

} // namespace qir::exports
