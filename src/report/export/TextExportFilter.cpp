/*
 * Turns each page into plain text on a character grid whose cell size comes from the most used
 * memo font on the first page. textPageLines groups objects into blocks by their tops, places each
 * object's lines at its grid column, and pushes text right where it would overlap. write() then
 * outputs the lines with CR LF endings and a form feed between pages. With DeleteEmptyColumns on,
 * a first pass lays out and spools every page and records which columns ever hold a character, and
 * the second pass reads the pages back and drops the unused columns.
 */
#include "report/export/TextExportFilter.h"

#include "core/AtomicFile.h"
#include "formats/SpoolBuffer.h"
#include "formats/TextEncoding.h"

#include <QDataStream>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qir::exports {
namespace {

struct Placed {
    int column = 0;
    int width = 1;
    QStringList lines;
    HorizontalAlignment align = HorizontalAlignment::Left;
};

// The length of a line without its trailing blanks.
int usedLength(const QString& line) {
    qsizetype n = line.size();
    while (n > 0 && line.at(n - 1) == QLatin1Char(' '))
        --n;
    return int(n);
}

// Pads the line with spaces when it is too short, then overwrites, so put("ab", 4, "xy") makes "ab
// xy".
void put(QString& line, int column, const QString& text) {
    if (line.size() < column + text.size())
        line = line.leftJustified(column + text.size(), QLatin1Char(' '));
    line.replace(column, text.size(), text);
}

// A block holds objects whose tops fall within half a line of its first top, laid out side by
// side; height() is the line count of its tallest item.
struct Block {
    double top = 0;
    double bottom = 0;
    std::vector<Placed> items;
    int height() const {
        int h = 0;
        for (const Placed& p : items)
            h = std::max(h, int(p.lines.size()));
        return h;
    }
};

} // namespace

QStringList textPageLines(const std::vector<ExportObject>& objects, double cellWidth,
                          double lineHeight, bool frames, bool emptyLines) {
    std::vector<const ExportObject*> order;
    for (const ExportObject& o : objects) {
        // Only memos are placed unless frames is set, which admits every other kind of object as
        // well.
        if (o.kind == ObjectKind::Memo || frames)
            order.push_back(&o);
    }
    std::stable_sort(order.begin(), order.end(), [](const ExportObject* a, const ExportObject* b) {
        return a->rect.top() < b->rect.top();
    });
    // Gives the grid column of an x position, rounded and never below 0; with cellWidth 1.6, x = 8
    // gives column 5.
    auto column = [cellWidth](double x) { return std::max(0, int(std::lround(x / cellWidth))); };
    std::vector<Block> blocks;
    for (const ExportObject* o : order) {
        // The top is compared with the block's first top, not the last object's, so tops that
        // drift slowly still open a new block after half a line.
        if (blocks.empty() || o->rect.top() - blocks.back().top > lineHeight / 2.0)
            blocks.push_back({o->rect.top(), o->rect.top(), {}});
        Block& block = blocks.back();
        block.bottom = std::max(block.bottom, o->rect.bottom());
        const int first = column(o->rect.left());
        const int width = std::max(1, column(o->rect.right()) - first);
        Placed placed{first, width, {}, o->hAlign};
        if (o->kind == ObjectKind::Line) {
            // A horizontal line becomes dashes across its width, and any other line becomes a
            // single bar.
            placed.lines << (o->isHorizontalLine() ? QString(width, QLatin1Char('-'))
                                                   : QStringLiteral("|"));
        } else {
            // The lines break where they break on the page.
            placed.column = column(o->rect.left() + o->gapX);
            // Text starts after the inner gap, and its width is the inner width cut down to whole
            // cells.
            placed.width = std::max(1, int((o->rect.width() - 2 * o->gapX) / cellWidth));
            for (const TextLine& line : o->lines)
                placed.lines << (line.text == QLatin1String(" ") ? QString() : line.text);
        }
        block.items.push_back(std::move(placed));
    }
    QStringList out;
    double previousBottom = -1;
    for (const Block& block : blocks) {
        if (emptyLines && previousBottom >= 0) {
            // With EmptyLines, the vertical gap since the previous block becomes whole blank
            // lines: a 25 px gap at 10 px per line gives 2.
            const int gap = int(std::floor((block.top - previousBottom) / lineHeight));
            for (int i = 0; i < gap; ++i)
                out << QString();
        }
        const int height = block.height();
        // A block whose items have no lines writes nothing and leaves previousBottom unchanged.
        if (height == 0)
            continue;
        QStringList lines(height);
        std::vector<const Placed*> items;
        for (const Placed& p : block.items)
            items.push_back(&p);
        // Items are placed left to right, so each one sees the text to its left already in place.
        std::stable_sort(items.begin(), items.end(),
                         [](const Placed* a, const Placed* b) { return a->column < b->column; });
        for (const Placed* p : items) {
            // Text wider on the grid than on the page pushes its right-hand
            // neighbours along rather than being overwritten.
            int start = p->column;
            int widest = 0;
            // The start moves one space past the rightmost text already on any row this item
            // fills, even when its own column lies further left.
            for (int i = 0; i < p->lines.size(); ++i) {
                const int used = usedLength(lines[i]);
                if (used > 0)
                    start = std::max(start, used + 1);
                widest = std::max(widest, int(p->lines[i].size()));
            }
            const int width = std::max(p->width, widest);
            for (int i = 0; i < p->lines.size(); ++i) {
                const QString& text = p->lines[i];
                int at = start;
                // Text is aligned within the width: with a width of 10, a 4-character text starts
                // 6 cells in when right-aligned and 3 when centred.
                if (p->align == HorizontalAlignment::Right)
                    at += width - int(text.size());
                else if (p->align == HorizontalAlignment::Center)
                    at += (width - int(text.size())) / 2;
                put(lines[i], at, text);
            }
        }
        out << lines;
        // The next gap is measured from whichever lies lower: the block's bottom on the page or
        // the end of its lines on the grid.
        previousBottom = std::max(block.bottom, block.top + height * lineHeight);
    }
    return out;
}

TextExportFilter::TextExportFilter() {
    ExportSettings& s = settings();
    s.declare(QStringLiteral("Frames"), false);
    s.declare(QStringLiteral("EmptyLines"), false);
    s.declare(QStringLiteral("OEMCodepage"), false);
    s.declare(QStringLiteral("DeleteEmptyColumns"), true);
    s.declare(QStringLiteral("PageBreaks"), true);
}

namespace {

// The most used memo font of the first exported page decides the grid.
std::pair<double, double> gridCell(const std::vector<ExportObject>& objects) {
    QHash<QString, int> uses;
    ObjectFont best;
    int bestUses = 0;
    double lineSpacing = 2.0;
    for (const ExportObject& o : objects) {
        if (o.kind != ObjectKind::Memo)
            continue;
        const QString key = o.font.family + QString::number(o.font.pointSize);
        // A font is counted by family and size; on a tie the first to reach the count wins, and
        // its line spacing is the one kept.
        const int n = ++uses[key];
        if (n > bestUses) {
            bestUses = n;
            best = o.font;
            lineSpacing = o.lineSpacing;
        }
    }
    best.bold = false;
    QFont font(best.family);
    // The font is sized at 600 pixels per inch and its measures are divided by 6.25 (600/96) to
    // get page pixels, so a 10 pt font is 83 px here and 13.28 page pixels.
    font.setPixelSize(int(std::lround(best.pointSize * 600.0 / 72.0)));
    const QFontMetricsF metrics(font);
    const double cell = metrics.averageCharWidth() / 6.25;
    const double line = font.pixelSize() / 6.25 + lineSpacing;
    return {std::max(cell, 1.0), std::max(line, 1.0)};
}

} // namespace

void TextExportFilter::write(const ExportDocument& document, const std::vector<int>& pages,
                             const QString& fileName) {
    const ExportSettings& s = settings();
    const bool frames = s.boolValue(QStringLiteral("Frames"));
    const bool emptyLines = s.boolValue(QStringLiteral("EmptyLines"));
    const bool oem = s.boolValue(QStringLiteral("OEMCodepage"));
    const bool deleteEmptyColumns = s.boolValue(QStringLiteral("DeleteEmptyColumns"));
    const bool pageBreaks = s.boolValue(QStringLiteral("PageBreaks"));
    auto objectsOf = [&](std::size_t p) {
        return exportedObjects(document.page(pages[p]), p == 0, p + 1 == pages.size());
    };
    // The first page's grid is used for every page.
    const auto [cellWidth, lineHeight] = gridCell(objectsOf(0));

    // First pass: which columns hold a character on some line. The pages'
    // lines wait in a spool for the second, which would otherwise build and
    // lay out every page again.
    std::vector<int> keep; // new column of each old column, -1: removed
    std::optional<SpoolBuffer> spool;
    if (deleteEmptyColumns) {
        // Each page's lines are serialised with QDataStream into the spool one QStringList after
        // another, so the second pass reads them back in page order.
        spool.emplace(s.boolValue(QStringLiteral("UseFileCache")), fileName);
        std::vector<bool> used;
        QByteArray spooled;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const QStringList page =
                textPageLines(objectsOf(p), cellWidth, lineHeight, frames, emptyLines);
            for (const QString& line : page) {
                // used grows to the longest line on any page, so keep covers every column of every
                // line.
                if (used.size() < std::size_t(line.size()))
                    used.resize(std::size_t(line.size()), false);
                for (qsizetype i = 0; i < line.size(); ++i) {
                    if (line.at(i) != QLatin1Char(' '))
                        used[std::size_t(i)] = true;
                }
            }
            spooled.resize(0);
            QDataStream into(&spooled, QIODevice::WriteOnly);
            into << page;
            writeWhole(spool->device(), spooled, fileName);
        }
        spool->rewind();
        // Leading blank columns go; a run of blank columns between texts
        // becomes one.
        keep.assign(used.size(), -1);
        int next = 0;
        bool seenText = false;
        bool blankKept = false;
        for (std::size_t i = 0; i < used.size(); ++i) {
            if (used[i]) {
                keep[i] = next++;
                seenText = true;
                blankKept = false;
            } else if (seenText && !blankKept) {
                keep[i] = next++;
                blankKept = true;
            }
        }
    }
    // With the spool, each call reads the next stored page, so it must be called once per page and
    // in order; a failed read throws against the target file.
    const auto pageLines = [&](std::size_t p) {
        if (!spool)
            return textPageLines(objectsOf(p), cellWidth, lineHeight, frames, emptyLines);
        QStringList page;
        QDataStream lines(&spool->device());
        lines >> page;
        if (lines.status() != QDataStream::Ok)
            throwCannotCreate(fileName, spool->device().errorString());
        return page;
    };

    AtomicFile out(fileName);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        QString text;
        // When PageBreaks is on, a form feed starts each page after the first.
        if (p > 0 && pageBreaks)
            text += QLatin1Char('\f');
        for (QString line : pageLines(p)) {
            if (deleteEmptyColumns) {
                QString squeezed;
                for (qsizetype i = 0; i < line.size(); ++i) {
                    if (keep[std::size_t(i)] >= 0)
                        squeezed += line.at(i);
                }
                line = squeezed;
            }
            // Trailing blanks are trimmed from every line, and each line ends with CR LF.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            text += line + QStringLiteral("\r\n");
        }
        // Each page is encoded on its own by encodeText, using the OEMCodepage setting, and
        // written before the next page is laid out.
        out.write(encodeText(text, oem));
        pageWritten();
    }
    out.commit();
}

} // namespace qir::exports
