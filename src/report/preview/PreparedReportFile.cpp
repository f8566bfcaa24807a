/*
 * Saves and loads prepared report pages as XML. The root element holds the styles the pages use,
 * renumbered from 0 in order of first use, followed by pages, bands and objects. Every attribute
 * value goes through escapeText when written and through unescapeText when read. Loading parses
 * the bytes twice. A checking pass with no target throws on any fault, and only after it succeeds
 * are the pages cleared and filled by a second pass, so a bad file leaves the pages as they were.
 */
#include "report/preview/PreparedReportFile.h"

#include "core/AtomicFile.h"
#include "core/Error.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/template/TemplateXmlNames.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>

namespace qir::preview {
namespace {

using namespace qir::report;
namespace names = qir::report::xmlnames;

// The reader refuses any root whose format attribute differs from this value.
constexpr int kFormat = 1;
// Coordinates beyond this many pixels (about 26 m) are not a report's.
constexpr double kMaxCoordinate = 100000.0;

// Texts may hold any character a log entry holds; XML cannot carry control
// characters, so they (and lone surrogates) travel as \uXXXX, and the
// backslash as \\.
QString escapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate is kept only as one half of a valid high-low pair; a lone half is escaped.
        const bool pairedHigh =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool pairedLow = c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate();
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0xfffe ||
                   c.unicode() == 0xffff || (c.isSurrogate() && !pairedHigh && !pairedLow)) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QString> unescapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // "\\" yields one backslash; the extra ++i skips the second one.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            out += c;
            ++i;
        } else if (i + 5 < text.size() && text.at(i + 1) == QLatin1Char('u')) {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (!ok || !text.at(i + 2).isLetterOrNumber())
                return std::nullopt;
            out += QChar(static_cast<char16_t>(code));
            i += 5;
        } else {
            // A lone backslash at the end, or one followed by anything else, makes the whole text
            // invalid; text() reports this as a bad escape.
            return std::nullopt;
        }
    }
    return out;
}

QString boolText(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Must stay in step with readStyle, which requires every one of these attributes and exactly one
// font and one frame child.
void writeStyle(QXmlStreamWriter& w, int id, const MemoTextStyle& s) {
    w.writeStartElement(QStringLiteral("style"));
    w.writeAttribute(QStringLiteral("id"), QString::number(id));
    w.writeAttribute(QStringLiteral("gapX"), names::numberText(s.gapX));
    w.writeAttribute(QStringLiteral("gapY"), names::numberText(s.gapY));
    w.writeAttribute(QStringLiteral("lineSpacing"), names::numberText(s.lineSpacing));
    w.writeAttribute(QStringLiteral("charSpacing"), names::numberText(s.charSpacing));
    w.writeAttribute(QStringLiteral("paragraphGap"), names::numberText(s.paragraphGap));
    w.writeAttribute(QStringLiteral("wordWrap"), boolText(s.wordWrap));
    w.writeAttribute(QStringLiteral("clipped"), boolText(s.clipped));
    w.writeAttribute(QStringLiteral("allowExpressions"), boolText(s.allowExpressions));
    w.writeAttribute(QStringLiteral("hAlign"), names::hAlignName(s.hAlign));
    w.writeAttribute(QStringLiteral("vAlign"), names::vAlignName(s.vAlign));
    // Colours and font names are escaped like any text, because the reader unescapes every
    // attribute it reads.
    w.writeAttribute(QStringLiteral("fillColor"), escapeText(s.fillColor));
    w.writeStartElement(QStringLiteral("font"));
    w.writeAttribute(QStringLiteral("name"), escapeText(s.font.name));
    w.writeAttribute(QStringLiteral("height"), QString::number(s.font.height));
    w.writeAttribute(QStringLiteral("bold"), boolText(s.font.bold));
    w.writeAttribute(QStringLiteral("italic"), boolText(s.font.italic));
    w.writeAttribute(QStringLiteral("underline"), boolText(s.font.underline));
    w.writeAttribute(QStringLiteral("strikeOut"), boolText(s.font.strikeOut));
    w.writeAttribute(QStringLiteral("color"), escapeText(s.font.color));
    w.writeAttribute(QStringLiteral("charset"), QString::number(s.font.charset));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("frame"));
    w.writeAttribute(QStringLiteral("typ"), names::frameTypText(s.frame.typ));
    w.writeAttribute(QStringLiteral("width"), names::numberText(s.frame.width));
    w.writeAttribute(QStringLiteral("color"), escapeText(s.frame.color));
    w.writeEndElement();
    w.writeEndElement();
}

void writeGeometry(QXmlStreamWriter& w, double left, double top, double width, double height) {
    w.writeAttribute(QStringLiteral("left"), names::numberText(left));
    w.writeAttribute(QStringLiteral("top"), names::numberText(top));
    w.writeAttribute(QStringLiteral("width"), names::numberText(width));
    w.writeAttribute(QStringLiteral("height"), names::numberText(height));
}

// Reads a file element by element. With `target` null it only checks.
class Reader {
public:
    // With target null, every rule is still checked, but nothing is stored.
    Reader(const QByteArray& bytes, const QString& origin, TbndPreviewPages* target)
        : xml_(bytes), origin_(origin), target_(target) {}

    void read() {
        // The "pages" attribute that the writer adds is not read; the page count comes from the
        // page elements themselves.
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("preparedReport"))
            fail(QStringLiteral("not a prepared report"));
        if (xml_.attributes().value(QLatin1String("format")) != QString::number(kFormat))
            fail(QStringLiteral("unknown format (expected %1)").arg(kFormat));
        // Styles and pages may come in any order at the top level, but an object can refer only to
        // a style read before it.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("style"))
                readStyle();
            else if (xml_.name() == QLatin1String("page"))
                readPage();
            else
                unexpected();
        }
        if (xml_.hasError())
            fail(xml_.errorString());
        // After the root closes, only non-element content may follow, such as comments or
        // whitespace; a second element fails.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                fail(QStringLiteral("content after the report"));
        }
        if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(xml_.errorString());
        // A file whose root holds no page at all is refused.
        if (pages_ == 0)
            fail(QStringLiteral("the report has no pages"));
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw Error(QStringLiteral("Cannot open the prepared report %1: line %2: %3")
                        .arg(origin_)
                        .arg(xml_.lineNumber())
                        .arg(what));
    }
    [[noreturn]] void unexpected() const {
        fail(QStringLiteral("unexpected element <%1>").arg(xml_.name().toString()));
    }

    // A missing optional attribute yields an empty string. A present value is unescaped, even when
    // it is a number.
    QString text(const QString& name, bool required = true) const {
        const auto attrs = xml_.attributes();
        if (!attrs.hasAttribute(name)) {
            if (required)
                fail(QStringLiteral("attribute %1 missing").arg(name));
            return {};
        }
        const auto value = unescapeText(attrs.value(name).toString());
        if (!value)
            fail(QStringLiteral("bad escape in %1").arg(name));
        return *value;
    }
    // The default bounds are ±kMaxCoordinate. NaN and infinity are refused, as are texts that are
    // not numbers.
    double number(const QString& name, double min = -kMaxCoordinate,
                  double max = kMaxCoordinate) const {
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fail(QStringLiteral("bad number in %1").arg(name));
        return v;
    }
    int integer(const QString& name, int min, int max) const {
        bool ok = false;
        const int v = text(name).toInt(&ok);
        if (!ok || v < min || v > max)
            fail(QStringLiteral("bad number in %1").arg(name));
        return v;
    }
    bool flag(const QString& name) const {
        const QString v = text(name);
        if (v == QLatin1String("true"))
            return true;
        if (v != QLatin1String("false"))
            fail(QStringLiteral("bad switch in %1").arg(name));
        return false;
    }
    template <class T>
    T named(const QString& name, std::optional<T> (*from)(const QString&)) const {
        const auto v = from(text(name));
        if (!v)
            fail(QStringLiteral("bad value in %1").arg(name));
        return *v;
    }
    // Consumes the rest of the current element; any child element fails.
    void noChildren() {
        while (xml_.readNextStartElement())
            unexpected();
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    void readStyle() {
        // Ids must run 0, 1, 2, … in file order, as the writer numbers them, so the second style
        // must carry id 1.
        if (integer(QStringLiteral("id"), 0, 1 << 30) != static_cast<int>(styleIds_.size()))
            fail(QStringLiteral("styles out of order"));
        MemoTextStyle s;
        s.gapX = number(QStringLiteral("gapX"));
        s.gapY = number(QStringLiteral("gapY"));
        s.lineSpacing = number(QStringLiteral("lineSpacing"));
        s.charSpacing = number(QStringLiteral("charSpacing"));
        s.paragraphGap = number(QStringLiteral("paragraphGap"));
        s.wordWrap = flag(QStringLiteral("wordWrap"));
        s.clipped = flag(QStringLiteral("clipped"));
        s.allowExpressions = flag(QStringLiteral("allowExpressions"));
        s.hAlign = named<HAlign>(QStringLiteral("hAlign"), &names::hAlignFrom);
        s.vAlign = named<VAlign>(QStringLiteral("vAlign"), &names::vAlignFrom);
        s.fillColor = text(QStringLiteral("fillColor"));
        bool font = false;
        bool frame = false;
        while (xml_.readNextStartElement()) {
            // A second font or frame element falls through to unexpected().
            if (xml_.name() == QLatin1String("font") && !font) {
                font = true;
                s.font.name = text(QStringLiteral("name"));
                s.font.height = integer(QStringLiteral("height"), -1000, 1000);
                s.font.bold = flag(QStringLiteral("bold"));
                s.font.italic = flag(QStringLiteral("italic"));
                s.font.underline = flag(QStringLiteral("underline"));
                s.font.strikeOut = flag(QStringLiteral("strikeOut"));
                s.font.color = text(QStringLiteral("color"));
                s.font.charset = integer(QStringLiteral("charset"), 0, 255);
                // Negative heights up to −1000 are accepted; only zero and an empty name are
                // refused.
                if (s.font.name.isEmpty() || s.font.height == 0)
                    fail(QStringLiteral("bad font"));
                noChildren();
            } else if (xml_.name() == QLatin1String("frame") && !frame) {
                frame = true;
                s.frame.typ = named<unsigned>(QStringLiteral("typ"), &names::frameTypFrom);
                s.frame.width = number(QStringLiteral("width"), 0, 1000);
                s.frame.color = text(QStringLiteral("color"));
                noChildren();
            } else {
                unexpected();
            }
        }
        if (xml_.hasError())
            fail(xml_.errorString());
        if (!font || !frame)
            fail(QStringLiteral("style without font or frame"));
        // The checking pass stores 0 for each style, so later style references are still counted
        // against the number of styles read. The filling pass stores the index that internStyle
        // returns.
        styleIds_.push_back(target_ ? target_->internStyle(s) : 0);
    }

    void readPage() {
        PreparedPage page;
        page.sourcePage = integer(QStringLiteral("sourcePage"), 0, 1 << 20);
        page.paperWidth = number(QStringLiteral("paperWidth"), 1, 10000);
        page.paperHeight = number(QStringLiteral("paperHeight"), 1, 10000);
        page.leftMargin = number(QStringLiteral("leftMargin"), 0, 10000);
        page.topMargin = number(QStringLiteral("topMargin"), 0, 10000);
        // addBand takes no page index; the page is added before its bands are read.
        if (target_)
            target_->addPage(page);
        ++pages_;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("band"))
                unexpected();
            readBand();
        }
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    // Name, class and rectangle: what bands and objects both carry.
    template <class Item> void readPlacement(Item& item) {
        item.name = text(QStringLiteral("name"));
        item.className = text(QStringLiteral("class"));
        item.left = number(QStringLiteral("left"));
        item.top = number(QStringLiteral("top"));
        // Positions may be negative; widths and heights may not.
        item.width = number(QStringLiteral("width"), 0);
        item.height = number(QStringLiteral("height"), 0);
    }

    void readBand() {
        PreparedBand band;
        readPlacement(band);
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("object"))
                unexpected();
            PreparedObject o;
            readPlacement(o);
            // The style attribute decides the kind of object, as the writer does: with a style it
            // is text, without one it has a line width and colour.
            if (xml_.attributes().hasAttribute(QLatin1String("style"))) {
                const int id = integer(QStringLiteral("style"), 0, 1 << 30);
                if (id >= static_cast<int>(styleIds_.size()))
                    fail(QStringLiteral("unknown style %1").arg(id));
                // File style ids are mapped to the store's style indices through styleIds_.
                o.style = styleIds_[static_cast<std::size_t>(id)];
                o.text = text(QStringLiteral("text"));
            } else {
                o.lineWidth = number(QStringLiteral("lineWidth"), 0, 1000);
                o.lineColor = text(QStringLiteral("lineColor"));
            }
            noChildren();
            band.objects.push_back(std::move(o));
        }
        if (xml_.hasError())
            fail(xml_.errorString());
        // A band is stored only after all its objects have been read and checked.
        if (target_)
            target_->addBand(std::move(band));
    }

    QXmlStreamReader xml_;
    QString origin_;
    TbndPreviewPages* target_;
    std::vector<int> styleIds_; // file ids to the store's style indices
    int pages_ = 0;
};

} // namespace

void writePreparedReport(const TbndPreviewPages& pages, QIODevice& device) {
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("preparedReport"));
    w.writeAttribute(QStringLiteral("format"), QString::number(kFormat));
    w.writeAttribute(QStringLiteral("pages"), QString::number(pages.count()));
    // Only the styles the pages use, renumbered in order of first use.
    std::vector<int> fileIds;
    std::vector<int> used;
    for (int i = 0; i < pages.count(); ++i) {
        const auto page = pages.page(i);
        for (const auto& band : page->bands) {
            for (const auto& o : band.objects) {
                if (o.style < 0)
                    continue;
                if (static_cast<std::size_t>(o.style) >= fileIds.size())
                    fileIds.resize(static_cast<std::size_t>(o.style) + 1, -1);
                if (fileIds[static_cast<std::size_t>(o.style)] < 0) {
                    fileIds[static_cast<std::size_t>(o.style)] = static_cast<int>(used.size());
                    used.push_back(o.style);
                }
            }
        }
    }
    // Styles are written before any page, so the reader knows each one before an object refers to
    // it.
    for (std::size_t id = 0; id < used.size(); ++id)
        writeStyle(w, static_cast<int>(id), pages.style(used[id]));
    for (int i = 0; i < pages.count(); ++i) {
        const auto page = pages.page(i);
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("sourcePage"), QString::number(page->sourcePage));
        w.writeAttribute(QStringLiteral("paperWidth"), names::numberText(page->paperWidth));
        w.writeAttribute(QStringLiteral("paperHeight"), names::numberText(page->paperHeight));
        w.writeAttribute(QStringLiteral("leftMargin"), names::numberText(page->leftMargin));
        w.writeAttribute(QStringLiteral("topMargin"), names::numberText(page->topMargin));
        for (const auto& band : page->bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("name"), escapeText(band.name));
            w.writeAttribute(QStringLiteral("class"), escapeText(band.className));
            writeGeometry(w, band.left, band.top, band.width, band.height);
            for (const auto& o : band.objects) {
                w.writeStartElement(QStringLiteral("object"));
                w.writeAttribute(QStringLiteral("name"), escapeText(o.name));
                w.writeAttribute(QStringLiteral("class"), escapeText(o.className));
                writeGeometry(w, o.left, o.top, o.width, o.height);
                if (o.style >= 0) {
                    w.writeAttribute(QStringLiteral("style"),
                                     QString::number(fileIds[static_cast<std::size_t>(o.style)]));
                    w.writeAttribute(QStringLiteral("text"), escapeText(o.text));
                } else {
                    w.writeAttribute(QStringLiteral("lineWidth"), names::numberText(o.lineWidth));
                    w.writeAttribute(QStringLiteral("lineColor"), escapeText(o.lineColor));
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
}

void savePreparedReport(const TbndPreviewPages& pages, const QString& fileName) {
    // commit() is reached only if writing returned without throwing.
    AtomicFile file(fileName);
    writePreparedReport(pages, file.device());
    file.commit();
}

void readPreparedReport(TbndPreviewPages& pages, const QByteArray& bytes, const QString& origin) {
    // The whole file is parsed twice, first to check it and then to fill the pages.
    Reader(bytes, origin, nullptr).read(); // throws before anything changes
    pages.clear();
    Reader(bytes, origin, &pages).read();
}

void loadPreparedReport(TbndPreviewPages& pages, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Cannot open the prepared report %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    // The native-separator file name serves as the origin in every reader message.
    readPreparedReport(pages, file.readAll(), QDir::toNativeSeparators(fileName));
}

} // namespace qir::preview
