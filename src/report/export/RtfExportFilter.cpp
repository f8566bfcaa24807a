#include "report/export/RtfExportFilter.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "core/Windows1252.h"
#include "report/export/SpoolBuffer.h"

#include <QHash>

#include <cmath>

namespace qir::exports {
namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 per inch / 96 px per inch

QByteArray twips(double pixels) { return QByteArray::number(std::lround(pixels * kTwipsPerPixel)); }

class Tables {
public:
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
        const QRgb key = c.rgb() & 0xFFFFFF;
        auto it = colours_.constFind(key);
        if (it != colours_.constEnd())
            return *it;
        const int index = static_cast<int>(colours_.size()) + 1; // 0 is "auto"
        colours_.insert(key, index);
        colourOrder_.push_back(c);
        return index;
    }
    QByteArray fontTable() const {
        QByteArray t = "{\\fonttbl";
        for (int i = 0; i < fontOrder_.size(); ++i)
            t += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + rtfText(fontOrder_[i]) + ";}";
        return t + "}\n";
    }
    QByteArray colourTable() const {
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

QByteArray border(const char* side, const GridLine& line, Tables& tables) {
    if (!line.present)
        return {};
    return QByteArray("\\clbrdr") + side + "\\brdrs\\brdrw" +
           QByteArray::number(std::clamp(std::lround(line.width * kTwipsPerPixel), 1L, 75L)) +
           "\\brdrcf" + QByteArray::number(tables.colour(line.color));
}

QByteArray paragraph(const ExportObject& memo, Tables& tables) {
    static const char* const h[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
    const ObjectFont& f = memo.font;
    QByteArray p = "\\pard\\intbl";
    p += h[int(memo.hAlign)];
    p += "{\\f" + QByteArray::number(tables.font(f.family)) + "\\fs" +
         QByteArray::number(f.pointSize * 2) + "\\cf" + QByteArray::number(tables.colour(f.color));
    if (f.bold)
        p += "\\b";
    if (f.italic)
        p += "\\i";
    if (f.underline)
        p += "\\ul";
    p += ' ';
    return p + rtfText(memo.text) + "}";
}

QByteArray headerFooterMode(const QString& mode) {
    if (mode == QLatin1String("hfText") || mode == QLatin1String("hfNone"))
        return mode.toLatin1();
    throw Error(QStringLiteral("Invalid value \"%1\" for export setting \"HeaderFooterMode\"").arg(mode));
}

} // namespace

QByteArray rtfText(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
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
            const QByteArray ansi = cp1252::fromUnicode(QString(ch));
            if (ansi != "?") {
                out += "\\'" + QByteArray::number(uchar(ansi[0]), 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
    }
    return out;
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
    const bool dropHeadersFooters =
        headerFooterMode(s.textValue(QStringLiteral("HeaderFooterMode"))) == "hfNone";
    const bool exactHeights = s.boolValue(QStringLiteral("Wysiwyg")) && !s.boolValue(QStringLiteral("AutoSize"));
    const DocumentInfo info = document.info();
    EdgeSet columns;
    auto objectsOf = [&](std::size_t p) {
        std::vector<ExportObject> objects = pageObjects(document, pages, p);
        if (dropHeadersFooters)
            std::erase_if(objects, [](const ExportObject& o) {
                return o.band == BandKind::PageHeader || o.band == BandKind::PageFooter;
            });
        return objects;
    };
    for (std::size_t p = 0; p < pages.size(); ++p)
        addColumnEdges(columns, objectsOf(p));
    columns.finish();

    Tables tables;
    tables.font(QStringLiteral("Arial"));
    tables.colour(Qt::black);
    SpoolBuffer spool(s.boolValue(QStringLiteral("UseFileCache")), fileName);
    QIODevice& body = spool.device();
    const double left = columns.count() > 0 ? columns.at(0) : 0.0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageMatrix m(objectsOf(p), columns);
        QByteArray rtf;
        if (p > 0)
            rtf += "\\pard\\fs2\\page\\par\n"; // a 1-point paragraph carries the break
        for (int r = 0; r < m.rowCount(); ++r) {
            QByteArray definition = "\\trowd\\trgaph0\\trleft" + twips(left) + "\\trrh" +
                                    (exactHeights ? "-" : "") + twips(m.rowHeight(r));
            QByteArray cells;
            for (const PageMatrix::Slot& slot : m.rowSlots(r)) {
                const int rowSpan = slot.cell ? slot.cell->rowSpan : 1;
                const int firstRow = slot.cell ? slot.cell->row : r;
                if (slot.cell && rowSpan > 1)
                    definition += slot.continued ? "\\clvmrg" : "\\clvmgf";
                definition += border("t", m.topLine(firstRow, slot.column), tables);
                definition += border("b", m.topLine(firstRow + rowSpan, slot.column), tables);
                definition += border("l", m.leftLine(r, slot.column), tables);
                definition += border("r", m.leftLine(r, slot.column + slot.columnSpan), tables);
                if (slot.cell) {
                    static const char* const v[] = {"\\clvertalt", "\\clvertalb", "\\clvertalc"};
                    definition += v[int(slot.cell->object.vAlign)];
                    const QColor& fill = slot.cell->object.fill;
                    if (fill.isValid() && fill.alpha() > 0)
                        definition += "\\clcbpat" + QByteArray::number(tables.colour(fill));
                }
                definition += "\\cellx" + twips(columns.at(slot.column + slot.columnSpan));
                if (slot.cell && !slot.continued)
                    cells += paragraph(slot.cell->object, tables) + "\\cell\n";
                else
                    cells += "\\pard\\intbl\\cell\n";
            }
            rtf += definition + '\n' + cells + "\\row\n";
        }
        if (body.write(rtf) != rtf.size())
            throwCannotCreate(fileName, body.errorString());
        pageWritten();
    }

    const QSizeF paper = document.pageSize(pages.front());
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n";
    head += tables.fontTable();
    head += tables.colourTable();
    QString creator = s.textValue(QStringLiteral("Creator"));
    if (creator.isEmpty())
        creator = info.creator.isEmpty() ? defaultCreator() : info.creator;
    head += "{\\info{\\title " + rtfText(info.title) + "}{\\author " + rtfText(info.author) +
            "}{\\subject " + rtfText(info.subject) + "}{\\doccomm " + rtfText(creator) + "}}\n";
    // The page's own layout: no left margin (rows carry their left edge),
    // 10 mm at the top and 5 mm at the bottom.
    head += "\\paperw" + twips(paper.width()) + "\\paperh" + twips(paper.height()) +
            "\\margl0\\margr0\\margt567\\margb283\\sectd\\pgwsxn" + twips(paper.width()) +
            "\\pghsxn" + twips(paper.height()) + "\\marglsxn0\\margrsxn0\\margtsxn567\\margbsxn283\n";
    AtomicFile out(fileName);
    out.write(head);
    spool.copyTo(out);
    out.write("\\pard\n}\n");
    out.commit();
}

} // namespace qir::exports
