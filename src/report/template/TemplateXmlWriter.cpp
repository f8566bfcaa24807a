/*
 * Serialises a TbndReport into an indented XML document: report attributes, option groups, data
 * sets, script and handlers, then each page with its bands and each band with its objects. Every
 * writer follows the order QXmlStreamWriter demands: all attributes of an element come before any
 * child element or text. That is why attribute calls always come before writeFrame, writeHandlers
 * and the nested writers. Attrs leaves out attributes that equal a default, and whole option,
 * frame, font and display-format elements are skipped when they equal a default-constructed value.
 * saveTemplateFile builds the whole document in memory before handing it to AtomicFile.
 */
#include "core/AtomicFile.h"
#include "report/engine/TbndReport.h"
#include "report/template/TemplateXml.h"
#include "report/template/TemplateXmlNames.h"

#include <QXmlStreamWriter>

namespace qir::report {
namespace {

using namespace xmlnames;

// Writes attributes that differ from a default value.
class Attrs {
public:
    // Holds a reference to the writer, not a copy. Its calls are valid only while the writer's
    // current start element has no children yet.
    explicit Attrs(QXmlStreamWriter& w) : w_(w) {}

    // Omitted when v equals def. With no def given, an empty text is omitted.
    void text(const char* key, const QString& v, const QString& def = {}) {
        if (v != def)
            w_.writeAttribute(QLatin1String(key), v);
    }
    // Compared exactly as doubles: left 0 against default 0 writes nothing, while left 10.5 writes
    // the attribute through numberText.
    void number(const char* key, double v, double def) {
        if (v != def)
            w_.writeAttribute(QLatin1String(key), numberText(v));
    }
    void integer(const char* key, int v, int def) {
        if (v != def)
            w_.writeAttribute(QLatin1String(key), QString::number(v));
    }
    // Writes "true" or "false" only when v differs from def, e.g. visible="false" when the default
    // is true.
    void flag(const char* key, bool v, bool def) {
        if (v != def)
            w_.writeAttribute(QLatin1String(key),
                              v ? QStringLiteral("true") : QStringLiteral("false"));
    }

private:
    QXmlStreamWriter& w_;
};

// Shared by pages, bands and objects, and must run before any child element of the current
// element. Position and size default to 0 and visible to true, so a component at the origin with
// no size writes only its name here.
void writeGeometry(Attrs& a, const TbndComponent& c) {
    a.text("name", c.name);
    a.number("left", c.left, 0);
    a.number("top", c.top, 0);
    a.number("width", c.width, 0);
    a.number("height", c.height, 0);
    a.flag("visible", c.visible, true);
}

void writeFrame(QXmlStreamWriter& w, const TbndFrame& f) {
    // A frame equal to the default-constructed one writes no element at all, not even an empty
    // frame element.
    const TbndFrame def;
    if (f == def)
        return;
    w.writeStartElement(QStringLiteral("frame"));
    Attrs a(w);
    a.text("typ", frameTypText(f.typ), frameTypText(def.typ));
    a.number("width", f.width, def.width);
    a.text("color", f.color, def.color);
    w.writeEndElement();
}

// A reader turns a line break's CR LF into LF; written as a character
// reference, a CR reads back as itself, so code keeps its bytes.
void writeCode(QXmlStreamWriter& w, const QString& code) {
    // Splitting on CR turns "a\r\nb" into "a" and "\nb", written as a, the #13 reference, then
    // \nb. An empty part writes nothing, so a lone CR still yields its reference.
    const QStringList parts = code.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            w.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            w.writeCharacters(parts[i]);
    }
}

void writeHandler(QXmlStreamWriter& w, const char* event, const QString& code) {
    // An empty script writes no handler element, so events without code leave nothing in the file.
    if (code.isEmpty())
        return;
    w.writeStartElement(QStringLiteral("handler"));
    w.writeAttribute(QStringLiteral("event"), QLatin1String(event));
    writeCode(w, code);
    w.writeEndElement();
}

void writeHandlers(QXmlStreamWriter& w, const EventScripts& scripts) {
    // Fixed order: beforePrint is always written before afterPrint.
    writeHandler(w, "beforePrint", scripts.beforePrint);
    writeHandler(w, "afterPrint", scripts.afterPrint);
}

// Runs inside the object element that is already open. It writes attributes first, then font,
// displayFormat and one line element per memo line, in that order.
void writeMemo(QXmlStreamWriter& w, const TbndMemoView& m) {
    const TbndMemoView def;
    Attrs a(w);
    a.text("dataSet", m.dataSet);
    a.text("dataField", m.dataField);
    a.flag("allowExpressions", m.allowExpressions, def.allowExpressions);
    a.text("expressionDelimiters", m.expressionDelimiters, def.expressionDelimiters);
    a.flag("wordWrap", m.wordWrap, def.wordWrap);
    a.flag("clipped", m.clipped, def.clipped);
    a.flag("wysiwyg", m.wysiwyg, def.wysiwyg);
    a.number("gapX", m.gapX, def.gapX);
    a.number("gapY", m.gapY, def.gapY);
    a.number("lineSpacing", m.lineSpacing, def.lineSpacing);
    a.number("charSpacing", m.charSpacing, def.charSpacing);
    a.number("paragraphGap", m.paragraphGap, def.paragraphGap);
    a.text("hAlign", hAlignName(m.hAlign), hAlignName(def.hAlign));
    a.text("vAlign", vAlignName(m.vAlign), vAlignName(def.vAlign));
    a.text("fillColor", m.fillColor, def.fillColor);
    a.flag("hideZeros", m.hideZeros, def.hideZeros);
    a.flag("suppressRepeated", m.suppressRepeated, def.suppressRepeated);

    // The font element appears only when some font field differs from the default font. Inside it,
    // bold, italic, underline and strikeOut are compared with false.
    if (!(m.font == def.font)) {
        w.writeStartElement(QStringLiteral("font"));
        Attrs f(w);
        f.text("name", m.font.name, def.font.name);
        f.integer("height", m.font.height, def.font.height);
        f.flag("bold", m.font.bold, false);
        f.flag("italic", m.font.italic, false);
        f.flag("underline", m.font.underline, false);
        f.flag("strikeOut", m.font.strikeOut, false);
        f.text("color", m.font.color, def.font.color);
        f.integer("charset", m.font.charset, def.font.charset);
        w.writeEndElement();
    }
    // Same rule as for the font: skipped entirely when equal to the default, and otherwise each
    // field is written only when it differs.
    if (!(m.displayFormat == def.displayFormat)) {
        w.writeStartElement(QStringLiteral("displayFormat"));
        Attrs f(w);
        f.text("kind", displayKindName(m.displayFormat.kind), displayKindName(DisplayKind::Text));
        f.text("formatStr", m.displayFormat.formatStr);
        f.text("decimalSeparator", m.displayFormat.decimalSeparator);
        f.text("thousandSeparator", m.displayFormat.thousandSeparator);
        w.writeEndElement();
    }
    // Each memo line becomes its own element, so an empty memo writes none.
    for (const QString& line : m.memo)
        w.writeTextElement(QStringLiteral("line"), line);
}

void writeObject(QXmlStreamWriter& w, const TbndView& v) {
    // Class, geometry and mode attributes are written first, because every branch below ends by
    // writing child elements.
    w.writeStartElement(QStringLiteral("object"));
    Attrs a(w);
    a.text("class", v.className());
    writeGeometry(a, v);
    a.text("stretchMode", stretchModeName(v.stretchMode),
           stretchModeName(StretchMode::DontStretch));
    a.text("shiftMode", shiftModeName(v.shiftMode), shiftModeName(ShiftMode::Always));
    if (const auto* memo = dynamic_cast<const TbndMemoView*>(&v)) {
        // Attributes first, child elements after: writeMemo keeps that order
        // only when the frame follows it.
        writeMemo(w, *memo);
        writeFrame(w, v.frame);
    } else if (const auto* picture = dynamic_cast<const TbndPictureView*>(&v)) {
        // scale is an attribute, so it has to come before writeFrame opens the first child
        // element.
        a.text("scale", pictureScaleName(picture->scale),
               pictureScaleName(PictureScale::KeepAspect));
        writeFrame(w, v.frame);
        // Picture bytes are stored as Base64 text, which is plain ASCII and so converts without
        // loss through fromLatin1.
        w.writeTextElement(QStringLiteral("picture"),
                           QString::fromLatin1(picture->picture.toBase64()));
    } else {
        writeFrame(w, v.frame);
    }
    // Handlers follow the frame and any memo or picture children.
    writeHandlers(w, v.scripts);
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter& w, const TbndBand& b) {
    w.writeStartElement(QStringLiteral("band"));
    Attrs a(w);
    a.text("class", b.className());
    writeGeometry(a, b);
    a.flag("stretched", b.stretched, false);
    a.flag("allowSplit", b.allowSplit, false);
    a.flag("startNewPage", b.startNewPage, false);
    a.flag("keepTogether", b.keepTogether, false);
    // These type checks are independent ifs, not an else-if chain. A band whose class derives from
    // several of these types gets the attributes of each.
    if (const auto* h = dynamic_cast<const TbndPageHeader*>(&b))
        a.flag("printOnFirstPage", h->printOnFirstPage, true);
    if (const auto* f = dynamic_cast<const TbndPageFooter*>(&b)) {
        a.flag("printOnFirstPage", f->printOnFirstPage, true);
        a.flag("printOnLastPage", f->printOnLastPage, true);
    }
    if (const auto* h = dynamic_cast<const TbndHeader*>(&b))
        a.flag("reprintOnNewPage", h->reprintOnNewPage, false);
    if (const auto* m = dynamic_cast<const TbndMasterData*>(&b)) {
        a.text("dataSet", m->dataSet);
        a.integer("rowCount", m->rowCount, 0);
        a.flag("footerAfterEach", m->footerAfterEach, false);
        a.flag("printIfDetailEmpty", m->printIfDetailEmpty, false);
    }
    if (const auto* g = dynamic_cast<const TbndGroupHeader*>(&b)) {
        a.text("condition", g->condition);
        a.flag("reprintOnNewPage", g->reprintOnNewPage, false);
        a.flag("resetPageNumbers", g->resetPageNumbers, false);
    }
    if (const auto* g = dynamic_cast<const TbndGroupFooter*>(&b))
        a.flag("hideIfSingleDataRecord", g->hideIfSingleDataRecord, false);
    // Handlers come first, then each object in list order. All band attributes must already be
    // written at this point.
    writeHandlers(w, b.scripts);
    for (const auto& object : b.objects)
        writeObject(w, *object);
    w.writeEndElement();
}

void writePage(QXmlStreamWriter& w, const TbndPage& p) {
    w.writeStartElement(QStringLiteral("page"));
    Attrs a(w);
    a.text("class", p.className());
    writeGeometry(a, p);
    // Only a TbndReportPage writes paper settings and bands. Any other page class gets just its
    // class and geometry.
    if (const auto* r = dynamic_cast<const TbndReportPage*>(&p)) {
        // Defaults come from a freshly constructed report page, so changing its initialisers
        // changes which values are left out.
        const TbndReportPage def;
        a.integer("paperSize", r->paperSize, def.paperSize);
        a.number("paperWidth", r->paperWidth, def.paperWidth);
        a.number("paperHeight", r->paperHeight, def.paperHeight);
        a.text("orientation", orientationName(r->orientation), orientationName(def.orientation));
        a.number("leftMargin", r->leftMargin, def.leftMargin);
        a.number("rightMargin", r->rightMargin, def.rightMargin);
        a.number("topMargin", r->topMargin, def.topMargin);
        a.number("bottomMargin", r->bottomMargin, def.bottomMargin);
        a.integer("columns", r->columns, def.columns);
        a.flag("titleBeforeHeader", r->titleBeforeHeader, def.titleBeforeHeader);
        a.integer("pageCount", r->pageCount, def.pageCount);
        a.flag("endlessHeight", r->endlessHeight, def.endlessHeight);
        a.flag("resetPageNumbers", r->resetPageNumbers, def.resetPageNumbers);
        a.flag("printOnPreviousPage", r->printOnPreviousPage, def.printOnPreviousPage);
        for (const auto& band : r->bands)
            writeBand(w, *band);
    }
    w.writeEndElement();
}

void writeOptions(QXmlStreamWriter& w, const TbndReport& r) {
    // Each option group is written only when it differs from a default-constructed value, and then
    // only with its differing attributes.
    const EngineOptions e;
    if (!(r.engineOptions == e)) {
        w.writeStartElement(QStringLiteral("engineOptions"));
        Attrs a(w);
        const EngineOptions& o = r.engineOptions;
        a.flag("doublePass", o.doublePass, e.doublePass);
        a.flag("printIfEmpty", o.printIfEmpty, e.printIfEmpty);
        a.flag("convertNulls", o.convertNulls, e.convertNulls);
        a.flag("ignoreDevByZero", o.ignoreDevByZero, e.ignoreDevByZero);
        a.text("silentMode", silentModeName(o.silentMode), silentModeName(e.silentMode));
        a.integer("maxMemSize", o.maxMemSize, e.maxMemSize);
        a.flag("useFileCache", o.useFileCache, e.useFileCache);
        a.text("tempDir", o.tempDir);
        a.flag("destroyForms", o.destroyForms, e.destroyForms);
        a.flag("enableThreadSafe", o.enableThreadSafe, e.enableThreadSafe);
        a.flag("useGlobalDataSetList", o.useGlobalDataSetList, e.useGlobalDataSetList);
        w.writeEndElement();
    }
    const PreviewOptions p;
    if (!(r.previewOptions == p)) {
        w.writeStartElement(QStringLiteral("previewOptions"));
        Attrs a(w);
        const PreviewOptions& o = r.previewOptions;
        a.flag("allowEdit", o.allowEdit, p.allowEdit);
        a.text("buttons", buttonsText(o.buttons), buttonsText(p.buttons));
        a.flag("doubleBuffered", o.doubleBuffered, p.doubleBuffered);
        a.flag("maximized", o.maximized, p.maximized);
        a.flag("mdiChild", o.mdiChild, p.mdiChild);
        a.flag("modal", o.modal, p.modal);
        a.flag("outlineExpand", o.outlineExpand, p.outlineExpand);
        a.flag("outlineVisible", o.outlineVisible, p.outlineVisible);
        a.integer("outlineWidth", o.outlineWidth, p.outlineWidth);
        a.integer("pagesInCache", o.pagesInCache, p.pagesInCache);
        a.flag("showCaptions", o.showCaptions, p.showCaptions);
        a.flag("thumbnailVisible", o.thumbnailVisible, p.thumbnailVisible);
        a.number("zoom", o.zoom, p.zoom);
        a.text("zoomMode", zoomModeName(o.zoomMode), zoomModeName(p.zoomMode));
        a.flag("pictureCacheInFile", o.pictureCacheInFile, p.pictureCacheInFile);
        w.writeEndElement();
    }
    const PrintOptions pr;
    if (!(r.printOptions == pr)) {
        w.writeStartElement(QStringLiteral("printOptions"));
        Attrs a(w);
        const PrintOptions& o = r.printOptions;
        a.integer("copies", o.copies, pr.copies);
        a.flag("collate", o.collate, pr.collate);
        a.text("pageNumbers", o.pageNumbers);
        a.integer("pagesOnSheet", o.pagesOnSheet, pr.pagesOnSheet);
        a.text("printer", o.printer, pr.printer);
        a.text("printMode", printModeName(o.printMode), printModeName(pr.printMode));
        a.integer("printOnSheet", o.printOnSheet, pr.printOnSheet);
        a.text("printPages", printPagesName(o.printPages), printPagesName(pr.printPages));
        a.flag("reverse", o.reverse, pr.reverse);
        a.flag("showDialog", o.showDialog, pr.showDialog);
        a.integer("splicingLine", o.splicingLine, pr.splicingLine);
        a.text("duplex", duplexName(o.duplex), duplexName(pr.duplex));
        w.writeEndElement();
    }
    // Report options are compared against an empty ReportOptions. Author and name are written only
    // when they are non-empty.
    if (!(r.reportOptions == ReportOptions{})) {
        w.writeStartElement(QStringLiteral("reportOptions"));
        Attrs a(w);
        a.text("author", r.reportOptions.author);
        a.text("name", r.reportOptions.name);
        w.writeEndElement();
    }
}

} // namespace

QByteArray saveTemplate(const TbndReport& report) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    // Each nesting level is indented by one space.
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // The format version is written unconditionally, unlike the attributes that follow.
    w.writeAttribute(QStringLiteral("format"), QString::number(kFormatVersion));
    Attrs a(w);
    a.text("name", report.name);
    a.flag("oldStyleProgress", report.oldStyleProgress, false);
    a.flag("dotMatrixReport", report.dotMatrixReport, false);
    // Must follow the report attributes, because writeOptions opens the first child elements.
    writeOptions(w, report);
    for (const QString& ds : report.reportDataSets)
        w.writeTextElement(QStringLiteral("reportDataSet"), ds);
    for (const auto& ds : report.datasets) {
        w.writeStartElement(QStringLiteral("dataset"));
        Attrs d(w);
        d.text("name", ds->name);
        d.text("userName", ds->userName);
        d.text("dataSource", ds->dataSource);
        d.flag("closeDataSource", ds->closeDataSource, false);
        d.flag("bcdToCurrency", ds->bcdToCurrency, false);
        for (const QString& alias : ds->fieldAliases)
            w.writeTextElement(QStringLiteral("alias"), alias);
        w.writeEndElement();
    }
    // The main script goes through writeCode so that its CR characters survive as character
    // references.
    if (!report.script.isEmpty()) {
        w.writeStartElement(QStringLiteral("script"));
        writeCode(w, report.script);
        w.writeEndElement();
    }
    writeHandler(w, "start", report.startScript);
    writeHandler(w, "end", report.endScript);
    for (const auto& page : report.pages)
        writePage(w, *page);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void saveTemplateFile(const TbndReport& report, const QString& path) {
    // The whole document is built in memory first. Only then is the target handled through
    // AtomicFile, written in one call and committed.
    const QByteArray xml = saveTemplate(report);
    AtomicFile file(path);
    file.write(xml);
    file.commit();
}

} // namespace qir::report
