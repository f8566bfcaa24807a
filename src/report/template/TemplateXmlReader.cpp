/*
 * Parses template XML in one recursive descent over a QXmlStreamReader. Reader::read checks the
 * root <report> and its format, then sends each child element to a readX method, which builds
 * pages, bands, objects and their parts. Each element's attributes pass through an AttrReader,
 * which supplies defaults and checks types and ranges. Once all expected attributes are asked for,
 * AttrReader refuses any attribute left over. Every fault throws ReportError with a "Template line
 * N" message. loadTemplate fills a fresh report and hands it over only when the whole document
 * parsed.
 */
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"
#include "report/template/TemplateXmlNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qir::report {
namespace {

using namespace xmlnames;

// Bounds of what a template may ask for. Coordinates and sizes are pixels at
// 96 dpi: a few metres of paper. Beyond these the engine would lay out,
// draw or cache without end.
constexpr double kMaxCoordinate = 100000;
// Upper bound for a report page's pageCount attribute.
constexpr int kMaxPageCount = 1000;
// Upper bound for a master data band's rowCount attribute.
constexpr int kMaxRowCount = 1000000;
constexpr int kMaxFontHeight = 400;
constexpr int kMaxCount = 10000; // copies, columns, cached pages and the like
// Parentheses a memo's line may open without closing; the expressions of
// a report nest a few levels.
constexpr int kMaxNesting = 64;
// A template is a few kilobytes; the built-in one about twenty.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Reads the attributes of one element; any attribute left unread is a fault
// (a misspelt property must not silently fall back to its default).
class AttrReader {
public:
    // Copies the attributes of the element the reader is on, so it must be built while the reader
    // sits on that element's start tag.
    AttrReader(QXmlStreamReader& r) : r_(r), attrs_(r.attributes()) {}

    // Marks `key` as expected even when it is absent. A present but empty attribute gives "", not
    // `def`.
    QString text(const char* key, const QString& def = {}) {
        used_.insert(QLatin1String(key));
        return attrs_.hasAttribute(QLatin1String(key)) ? attrs_.value(QLatin1String(key)).toString()
                                                       : def;
    }
    // Only tests presence and does not mark the key used, so finish() still reports it unless
    // another reader call asks for it.
    bool has(const char* key) const { return attrs_.hasAttribute(QLatin1String(key)); }
    // Default bounds are ±kMaxCoordinate. For example, width="-5" with min 0 fails with "out of
    // range (0 to 100000)".
    double number(const char* key, double def, double min = -kMaxCoordinate,
                  double max = kMaxCoordinate) {
        // The absent path skips text(), so the key is marked here to satisfy finish().
        if (!has(key)) {
            used_.insert(QLatin1String(key));
            return def;
        }
        bool ok = false;
        const double v = text(key).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("attribute %1 is not a number").arg(QLatin1String(key)));
        // NaN compares false against both bounds and would pass the range test below, so infinite
        // and NaN values are refused first.
        if (!std::isfinite(v))
            fail(QStringLiteral("attribute %1 is not a finite number").arg(QLatin1String(key)));
        if (v < min || v > max)
            fail(QStringLiteral("attribute %1 is out of range (%2 to %3)")
                     .arg(QLatin1String(key))
                     .arg(min)
                     .arg(max));
        return v;
    }
    // toInt refuses fractions such as "2.5" and values beyond int. Default bounds are ±kMaxCount.
    int integer(const char* key, int def, int min = -kMaxCount, int max = kMaxCount) {
        if (!has(key)) {
            used_.insert(QLatin1String(key));
            return def;
        }
        bool ok = false;
        const int v = text(key).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("attribute %1 is not a whole number").arg(QLatin1String(key)));
        if (v < min || v > max)
            fail(QStringLiteral("attribute %1 is out of range (%2 to %3)")
                     .arg(QLatin1String(key))
                     .arg(min)
                     .arg(max));
        return v;
    }
    // Only lowercase "true" and "false" are accepted; "1" or "True" fail. An absent key yields
    // `def` through the default string passed to text().
    bool flag(const char* key, bool def) {
        const QString v = text(key, def ? QStringLiteral("true") : QStringLiteral("false"));
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        // fail() never returns, so no value is needed after it.
        fail(QStringLiteral("attribute %1 must be true or false").arg(QLatin1String(key)));
    }
    // `from` is one of the xmlnames *From functions. An absent key gives `def`, and a text the
    // function rejects fails with the text quoted.
    template <typename T, typename F> T named(const char* key, T def, F from) {
        if (!has(key)) {
            used_.insert(QLatin1String(key));
            return def;
        }
        const QString v = text(key);
        const std::optional<T> parsed = from(v);
        if (!parsed)
            fail(QStringLiteral("attribute %1 has an unknown value \"%2\"")
                     .arg(QLatin1String(key), v));
        return *parsed;
    }
    // Must run while the reader is still on the element, because the message names r_.name().
    // Every attribute an element may carry must have been asked for before this call. For example,
    // printOnFirstPage on a band whose class is not a page header or footer is never asked for, so
    // it is refused here.
    void finish() {
        for (const auto& a : attrs_) {
            if (!used_.contains(a.name().toString()))
                fail(QStringLiteral("unknown attribute %1 of <%2>")
                         .arg(a.name().toString(), r_.name().toString()));
        }
    }
    // The line is the reader's current one, which is the element's start tag while attributes are
    // read.
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("Template line %1: %2").arg(r_.lineNumber()).arg(what));
    }

private:
    QXmlStreamReader& r_;
    QXmlStreamAttributes attrs_;
    // Keys asked for so far, whether or not present.
    QSet<QString> used_;
};

// Returns the greatest number of '(' open at once, e.g. "a((b)c)(d" gives 2. A ')' with none open
// is ignored. Parentheses inside quotes count like any other.
int deepestNesting(const QString& text) {
    int depth = 0, deepest = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            deepest = std::max(deepest, ++depth);
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
    }
    return deepest;
}

// Holds a reference to the XML bytes, which faultLine rescans, so the bytes must outlive the
// Reader.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml_(xml), r_(xml) {}

    // Child elements of <report> may come in any order. Pages, datasets and reportDataSets are
    // appended in document order; a repeated <script> keeps the last.
    void read(TbndReport& report) {
        if (!r_.readNextStartElement() || r_.name() != QLatin1String("report"))
            fail(QStringLiteral("the document is not a report template"));
        AttrReader a(r_);
        // A missing format attribute reads as 0 and so fails the version check.
        const int format = a.integer("format", 0);
        if (format != kFormatVersion)
            a.fail(QStringLiteral("unsupported template format %1").arg(format));
        report.name = a.text("name");
        report.oldStyleProgress = a.flag("oldStyleProgress", false);
        report.dotMatrixReport = a.flag("dotMatrixReport", false);
        a.finish();
        while (r_.readNextStartElement()) {
            const auto n = r_.name();
            if (n == QLatin1String("engineOptions"))
                readEngineOptions(report.engineOptions);
            else if (n == QLatin1String("previewOptions"))
                readPreviewOptions(report.previewOptions);
            else if (n == QLatin1String("printOptions"))
                readPrintOptions(report.printOptions);
            else if (n == QLatin1String("reportOptions")) {
                // Read inline because it has just two text attributes.
                AttrReader o(r_);
                report.reportOptions.author = o.text("author");
                report.reportOptions.name = o.text("name");
                o.finish();
                // Skips the element's content unread, so nothing inside an options element is
                // checked.
                r_.skipCurrentElement();
            } else if (n == QLatin1String("reportDataSet"))
                report.reportDataSets.append(elementText());
            else if (n == QLatin1String("dataset"))
                report.datasets.push_back(readDataset());
            else if (n == QLatin1String("script"))
                report.script = elementText();
            else if (n == QLatin1String("handler"))
                readReportHandler(report);
            else if (n == QLatin1String("page"))
                report.pages.push_back(readPage());
            else
                unknownElement();
        }
        // readNextStartElement returns false both at the closing </report> and on a parse error,
        // so the error has to be tested separately.
        if (r_.hasError())
            fail(r_.errorString());
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("Template line %1: %2").arg(faultLine()).arg(what));
    }
    // A document that is not well formed is found out at the character
    // after the fault: a tag left open at the end of a line shows as the
    // next line's "<". The fault is on the line of the last character
    // written before that one.
    qint64 faultLine() const {
        const auto error = r_.error();
        if (error != QXmlStreamReader::NotWellFormedError &&
            error != QXmlStreamReader::PrematureEndOfDocumentError)
            return r_.lineNumber();
        const QString text = QString::fromUtf8(xml_);
        // The offset is just past the offending character; at the end of
        // the document there is none.
        qint64 i = std::min<qint64>(r_.characterOffset(), text.size()) -
                   (error == QXmlStreamReader::PrematureEndOfDocumentError ? 1 : 2);
        while (i > 0 && text.at(i).isSpace())
            --i;
        // left(i) holds the characters before index i, so its newline count plus one is the
        // 1-based line.
        return i < 0 ? r_.lineNumber() : text.left(i).count(QLatin1Char('\n')) + 1;
    }
    [[noreturn]] void unknownElement() const {
        fail(QStringLiteral("unknown element <%1>").arg(r_.name().toString()));
    }
    // For text-only elements: any attribute or child element is a fault, and the element's text is
    // returned as written.
    QString elementText() {
        AttrReader a(r_);
        a.finish();
        QString text = r_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r_.hasError())
            fail(r_.errorString());
        return text;
    }

    // A memo's line, whose expressions the engine evaluates.
    QString expressionText() {
        // Taken before reading, because readElementText moves to the end tag, which may be on a
        // later line for multi-line text.
        const qint64 line = r_.lineNumber();
        QString text = elementText();
        if (deepestNesting(text) > kMaxNesting)
            throw ReportError(
                QStringLiteral("Template line %1: an expression nested more than %2 deep")
                    .arg(line)
                    .arg(kMaxNesting));
        return text;
    }

    // The current members serve as defaults; loadTemplate reads into a fresh report, so these are
    // a new report's values.
    void readEngineOptions(EngineOptions& o) {
        AttrReader a(r_);
        o.doublePass = a.flag("doublePass", o.doublePass);
        o.printIfEmpty = a.flag("printIfEmpty", o.printIfEmpty);
        o.convertNulls = a.flag("convertNulls", o.convertNulls);
        o.ignoreDevByZero = a.flag("ignoreDevByZero", o.ignoreDevByZero);
        o.silentMode = a.named("silentMode", o.silentMode, silentModeFrom);
        // 1 << 20 is 1048576.
        o.maxMemSize = a.integer("maxMemSize", o.maxMemSize, 0, 1 << 20);
        o.useFileCache = a.flag("useFileCache", o.useFileCache);
        o.tempDir = a.text("tempDir");
        o.destroyForms = a.flag("destroyForms", o.destroyForms);
        o.enableThreadSafe = a.flag("enableThreadSafe", o.enableThreadSafe);
        o.useGlobalDataSetList = a.flag("useGlobalDataSetList", o.useGlobalDataSetList);
        a.finish();
        r_.skipCurrentElement();
    }

    void readPreviewOptions(PreviewOptions& o) {
        AttrReader a(r_);
        o.allowEdit = a.flag("allowEdit", o.allowEdit);
        o.buttons = a.named("buttons", o.buttons, buttonsFrom);
        o.doubleBuffered = a.flag("doubleBuffered", o.doubleBuffered);
        o.maximized = a.flag("maximized", o.maximized);
        o.mdiChild = a.flag("mdiChild", o.mdiChild);
        o.modal = a.flag("modal", o.modal);
        o.outlineExpand = a.flag("outlineExpand", o.outlineExpand);
        o.outlineVisible = a.flag("outlineVisible", o.outlineVisible);
        o.outlineWidth = a.integer("outlineWidth", o.outlineWidth, 0, kMaxCount);
        o.pagesInCache = a.integer("pagesInCache", o.pagesInCache, 0, kMaxCount);
        o.showCaptions = a.flag("showCaptions", o.showCaptions);
        o.thumbnailVisible = a.flag("thumbnailVisible", o.thumbnailVisible);
        // Bounded away from 0 so that a zoom factor of 0 cannot be loaded.
        o.zoom = a.number("zoom", o.zoom, 0.01, 100);
        o.zoomMode = a.named("zoomMode", o.zoomMode, zoomModeFrom);
        o.pictureCacheInFile = a.flag("pictureCacheInFile", o.pictureCacheInFile);
        a.finish();
        r_.skipCurrentElement();
    }

    void readPrintOptions(PrintOptions& o) {
        AttrReader a(r_);
        o.copies = a.integer("copies", o.copies, 1, kMaxCount);
        o.collate = a.flag("collate", o.collate);
        o.pageNumbers = a.text("pageNumbers");
        o.pagesOnSheet = a.integer("pagesOnSheet", o.pagesOnSheet, 0, 64);
        o.printer = a.text("printer", o.printer);
        o.printMode = a.named("printMode", o.printMode, printModeFrom);
        o.printOnSheet = a.integer("printOnSheet", o.printOnSheet, 0, kMaxCount);
        o.printPages = a.named("printPages", o.printPages, printPagesFrom);
        o.reverse = a.flag("reverse", o.reverse);
        o.showDialog = a.flag("showDialog", o.showDialog);
        o.splicingLine = a.integer("splicingLine", o.splicingLine, 0, kMaxCount);
        o.duplex = a.named("duplex", o.duplex, duplexFrom);
        a.finish();
        r_.skipCurrentElement();
    }

    // Accepts only <alias> children, each appended in document order as one field alias.
    std::unique_ptr<TbndDBDataset> readDataset() {
        auto ds = std::make_unique<TbndDBDataset>();
        AttrReader a(r_);
        ds->name = a.text("name");
        ds->userName = a.text("userName");
        ds->dataSource = a.text("dataSource");
        ds->closeDataSource = a.flag("closeDataSource", false);
        ds->bcdToCurrency = a.flag("bcdToCurrency", false);
        a.finish();
        while (r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("alias"))
                ds->fieldAliases.append(elementText());
            else
                unknownElement();
        }
        return ds;
    }

    // Shared by pages, bands and objects. Position may be negative down to -kMaxCoordinate; width
    // and height may not. visible defaults to true.
    void readGeometry(AttrReader& a, TbndComponent& c) {
        c.name = a.text("name");
        c.left = a.number("left", 0);
        c.top = a.number("top", 0);
        c.width = a.number("width", 0, 0, kMaxCoordinate);
        c.height = a.number("height", 0, 0, kMaxCoordinate);
        c.visible = a.flag("visible", true);
    }

    // The class attribute picks the page type. A missing class reads as "" and fails as an unknown
    // page class.
    std::unique_ptr<TbndPage> readPage() {
        AttrReader a(r_);
        const QString cls = a.text("class");
        std::unique_ptr<TbndPage> page;
        // A data page takes only geometry, and its content is skipped unread.
        if (cls == QLatin1String("TbndDataPage")) {
            page = std::make_unique<TbndDataPage>();
            readGeometry(a, *page);
            a.finish();
            r_.skipCurrentElement();
            return page;
        }
        if (cls != QLatin1String("TbndReportPage"))
            a.fail(QStringLiteral("unknown page class \"%1\"").arg(cls));
        auto p = std::make_unique<TbndReportPage>();
        readGeometry(a, *p);
        p->paperSize = a.integer("paperSize", p->paperSize, 0, 1000);
        p->paperWidth = a.number("paperWidth", p->paperWidth, 0, kMaxCoordinate);
        p->paperHeight = a.number("paperHeight", p->paperHeight, 0, kMaxCoordinate);
        p->orientation = a.named("orientation", p->orientation, orientationFrom);
        p->leftMargin = a.number("leftMargin", p->leftMargin);
        p->rightMargin = a.number("rightMargin", p->rightMargin);
        p->topMargin = a.number("topMargin", p->topMargin);
        p->bottomMargin = a.number("bottomMargin", p->bottomMargin);
        p->columns = a.integer("columns", p->columns, 0, 100);
        p->titleBeforeHeader = a.flag("titleBeforeHeader", p->titleBeforeHeader);
        p->pageCount = a.integer("pageCount", p->pageCount, 0, kMaxPageCount);
        p->endlessHeight = a.flag("endlessHeight", p->endlessHeight);
        p->resetPageNumbers = a.flag("resetPageNumbers", p->resetPageNumbers);
        p->printOnPreviousPage = a.flag("printOnPreviousPage", p->printOnPreviousPage);
        a.finish();
        while (r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("band"))
                p->bands.push_back(readBand());
            else
                unknownElement();
        }
        return p;
    }

    // createBand returns null for a class it does not know. Each dynamic_cast below asks for
    // attributes only for the band types the created object converts to, so one class's attributes
    // are refused on another.
    std::unique_ptr<TbndBand> readBand() {
        AttrReader a(r_);
        const QString cls = a.text("class");
        auto band = createBand(cls);
        if (!band)
            a.fail(QStringLiteral("unknown band class \"%1\"").arg(cls));
        readGeometry(a, *band);
        band->stretched = a.flag("stretched", false);
        band->allowSplit = a.flag("allowSplit", false);
        band->startNewPage = a.flag("startNewPage", false);
        band->keepTogether = a.flag("keepTogether", false);
        if (auto* h = dynamic_cast<TbndPageHeader*>(band.get()))
            h->printOnFirstPage = a.flag("printOnFirstPage", true);
        if (auto* f = dynamic_cast<TbndPageFooter*>(band.get())) {
            f->printOnFirstPage = a.flag("printOnFirstPage", true);
            f->printOnLastPage = a.flag("printOnLastPage", true);
        }
        if (auto* h = dynamic_cast<TbndHeader*>(band.get()))
            h->reprintOnNewPage = a.flag("reprintOnNewPage", false);
        if (auto* m = dynamic_cast<TbndMasterData*>(band.get())) {
            m->dataSet = a.text("dataSet");
            m->rowCount = a.integer("rowCount", 0, 0, kMaxRowCount);
            m->footerAfterEach = a.flag("footerAfterEach", false);
            m->printIfDetailEmpty = a.flag("printIfDetailEmpty", false);
        }
        if (auto* g = dynamic_cast<TbndGroupHeader*>(band.get())) {
            g->condition = a.text("condition");
            g->reprintOnNewPage = a.flag("reprintOnNewPage", false);
            g->resetPageNumbers = a.flag("resetPageNumbers", false);
        }
        if (auto* g = dynamic_cast<TbndGroupFooter*>(band.get()))
            g->hideIfSingleDataRecord = a.flag("hideIfSingleDataRecord", false);
        a.finish();
        // A band holds only <object> and <handler> children, each kept in document order.
        while (r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("object"))
                band->objects.push_back(readObject());
            else if (r_.name() == QLatin1String("handler"))
                readHandler(band->scripts);
            else
                unknownElement();
        }
        return band;
    }

    // Reads an object of any class. Only memo views take the memo attributes and <font>,
    // <displayFormat> and <line> children, and only picture views take scale and <picture>.
    std::unique_ptr<TbndView> readObject() {
        AttrReader a(r_);
        const QString cls = a.text("class");
        auto view = createView(cls);
        if (!view)
            a.fail(QStringLiteral("unknown object class \"%1\"").arg(cls));
        readGeometry(a, *view);
        view->stretchMode = a.named("stretchMode", StretchMode::DontStretch, stretchModeFrom);
        view->shiftMode = a.named("shiftMode", ShiftMode::Always, shiftModeFrom);
        auto* memo = dynamic_cast<TbndMemoView*>(view.get());
        if (memo) {
            // Missing memo attributes take a default-constructed memo's values, the same values
            // the writer leaves out.
            const TbndMemoView def;
            memo->dataSet = a.text("dataSet");
            memo->dataField = a.text("dataField");
            memo->allowExpressions = a.flag("allowExpressions", def.allowExpressions);
            memo->expressionDelimiters = a.text("expressionDelimiters", def.expressionDelimiters);
            memo->wordWrap = a.flag("wordWrap", def.wordWrap);
            memo->clipped = a.flag("clipped", def.clipped);
            memo->wysiwyg = a.flag("wysiwyg", def.wysiwyg);
            memo->gapX = a.number("gapX", def.gapX);
            memo->gapY = a.number("gapY", def.gapY);
            memo->lineSpacing = a.number("lineSpacing", def.lineSpacing);
            memo->charSpacing = a.number("charSpacing", def.charSpacing);
            memo->paragraphGap = a.number("paragraphGap", def.paragraphGap);
            memo->hAlign = a.named("hAlign", def.hAlign, hAlignFrom);
            memo->vAlign = a.named("vAlign", def.vAlign, vAlignFrom);
            memo->fillColor = a.text("fillColor", def.fillColor);
            memo->hideZeros = a.flag("hideZeros", def.hideZeros);
            memo->suppressRepeated = a.flag("suppressRepeated", def.suppressRepeated);
        }
        auto* picture = dynamic_cast<TbndPictureView*>(view.get());
        if (picture)
            picture->scale = a.named("scale", PictureScale::KeepAspect, pictureScaleFrom);
        a.finish();
        while (r_.readNextStartElement()) {
            const auto n = r_.name();
            if (n == QLatin1String("frame"))
                readFrame(view->frame);
            else if (picture && n == QLatin1String("picture"))
                picture->picture = readPicture();
            else if (memo && n == QLatin1String("font"))
                readFont(memo->font);
            else if (memo && n == QLatin1String("displayFormat"))
                readDisplayFormat(memo->displayFormat);
            else if (memo && n == QLatin1String("line"))
                memo->memo.append(expressionText());
            else if (n == QLatin1String("handler"))
                readHandler(view->scripts);
            else
                unknownElement();
        }
        // A picture view without a usable <picture> child fails after all its children are read,
        // naming the object.
        if (picture && picture->picture.isEmpty())
            fail(QStringLiteral("the picture %1 holds no image").arg(picture->name));
        return view;
    }

    // <handler event="...">code</handler>: one per event, the code kept as
    // it is written.
    QString handlerCode(QString& slot) {
        AttrReader a(r_);
        const QString event = a.text("event");
        a.finish();
        if (!slot.isEmpty())
            a.fail(QStringLiteral("handler %1 given twice").arg(event));
        QString code = r_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r_.hasError())
            fail(r_.errorString());
        return code;
    }
    // Maps `event` to the first or second slot by exact name; any other event fails.
    QString& handlerSlot(const QString& event, QString* beforeOrStart, QString* afterOrEnd,
                         const char* first, const char* second) {
        if (event == QLatin1String(first))
            return *beforeOrStart;
        if (event == QLatin1String(second))
            return *afterOrEnd;
        fail(QStringLiteral("unknown event \"%1\" of <handler>").arg(event));
    }
    void readHandler(EventScripts& scripts) {
        // The event is read straight from the attributes because the slot must be chosen first;
        // handlerCode's AttrReader then accepts the event attribute.
        const QString event = r_.attributes().value(QLatin1String("event")).toString();
        QString& slot = handlerSlot(event, &scripts.beforePrint, &scripts.afterPrint, "beforePrint",
                                    "afterPrint");
        slot = handlerCode(slot);
    }
    void readReportHandler(TbndReport& report) {
        const QString event = r_.attributes().value(QLatin1String("event")).toString();
        QString& slot = handlerSlot(event, &report.startScript, &report.endScript, "start", "end");
        slot = handlerCode(slot);
    }

    // Base64 of a PNG or JPEG file that decodes: a picture that cannot be
    // drawn is refused here rather than at every print.
    QByteArray readPicture() {
        const QString text = elementText();
        const auto decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(QStringLiteral("the picture is not base64"));
        const QByteArray bytes = *decoded;
        const QString format = pictureFormat(bytes);
        // An empty name from pictureFormat means the bytes are neither format.
        if (format.isEmpty())
            fail(QStringLiteral("the picture is neither PNG nor JPEG"));
        // A full decode ensures that data with a valid header but a broken body is also refused.
        if (QImage::fromData(bytes, format.toLatin1().constData()).isNull())
            fail(QStringLiteral("the %1 picture cannot be read").arg(format.toUpper()));
        return bytes;
    }

    void readFrame(TbndFrame& f) {
        AttrReader a(r_);
        // Comma-separated sides, e.g. typ="ftLeft,ftBottom" gives 9.
        f.typ = a.named("typ", f.typ, frameTypFrom);
        f.width = a.number("width", f.width, 0, 1000);
        f.color = a.text("color", f.color);
        a.finish();
        r_.skipCurrentElement();
    }

    void readFont(TbndFont& f) {
        AttrReader a(r_);
        f.name = a.text("name", f.name);
        f.height = a.integer("height", f.height, 1, kMaxFontHeight);
        // The style flags default to false, not to the font's current values, while name, height,
        // color and charset keep the current ones.
        f.bold = a.flag("bold", false);
        f.italic = a.flag("italic", false);
        f.underline = a.flag("underline", false);
        f.strikeOut = a.flag("strikeOut", false);
        f.color = a.text("color", f.color);
        f.charset = a.integer("charset", f.charset, 0, 255);
        a.finish();
        r_.skipCurrentElement();
    }

    void readDisplayFormat(TbndDisplayFormat& d) {
        AttrReader a(r_);
        d.kind = a.named("kind", d.kind, displayKindFrom);
        // Missing text attributes become empty strings.
        d.formatStr = a.text("formatStr");
        d.decimalSeparator = a.text("decimalSeparator");
        d.thousandSeparator = a.text("thousandSeparator");
        a.finish();
        r_.skipCurrentElement();
    }

    const QByteArray& xml_;
    QXmlStreamReader r_;
};

} // namespace

// Parsing into a separate report means a thrown ReportError leaves `report` untouched.
// takeTemplateFrom runs only after the whole document was read.
void loadTemplate(TbndReport& report, const QByteArray& xml) {
    TbndReport loaded;
    Reader(xml).read(loaded);
    report.takeTemplateFrom(loaded);
}

void loadTemplateFile(TbndReport& report, const QString& path) {
    // Only a regular file of a template's size is read: a FIFO would block
    // the print for ever and a device never end.
    const QFileInfo info(path);
    // A path that does not exist falls through to open(), which fails with "Cannot open".
    if (info.exists() && !info.isFile())
        throw ReportError(QStringLiteral("Template line 1: not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot open %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Asking for one byte more than the limit detects an oversized file without reading it whole.
    // kMaxFileBytes is 4194304, so a file of 4194305 bytes or more is refused.
    const QByteArray xml = file.read(kMaxFileBytes + 1);
    if (xml.size() > kMaxFileBytes)
        throw ReportError(
            QStringLiteral("Template line 1: the file is larger than %1 bytes").arg(kMaxFileBytes));
    loadTemplate(report, xml);
}

} // namespace qir::report
