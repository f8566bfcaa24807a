#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"
#include "report/template/TemplateXmlNames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QXmlStreamReader>
#include <optional>

namespace qir::report {
namespace {

using namespace xmlnames;

// Reads the attributes of one element; any attribute left unread is a fault
// (a misspelt property must not silently fall back to its default).
class AttrReader {
public:
    AttrReader(QXmlStreamReader& r) : r_(r), attrs_(r.attributes()) {}

    QString text(const char* key, const QString& def = {}) {
        used_.insert(QLatin1String(key));
        return attrs_.hasAttribute(QLatin1String(key)) ? attrs_.value(QLatin1String(key)).toString()
                                                       : def;
    }
    bool has(const char* key) const { return attrs_.hasAttribute(QLatin1String(key)); }
    double number(const char* key, double def) {
        if (!has(key)) {
            used_.insert(QLatin1String(key));
            return def;
        }
        bool ok = false;
        const double v = text(key).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("attribute %1 is not a number").arg(QLatin1String(key)));
        return v;
    }
    int integer(const char* key, int def) {
        if (!has(key)) {
            used_.insert(QLatin1String(key));
            return def;
        }
        bool ok = false;
        const int v = text(key).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("attribute %1 is not a whole number").arg(QLatin1String(key)));
        return v;
    }
    bool flag(const char* key, bool def) {
        const QString v = text(key, def ? QStringLiteral("true") : QStringLiteral("false"));
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("attribute %1 must be true or false").arg(QLatin1String(key)));
    }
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
    void finish() {
        for (const auto& a : attrs_) {
            if (!used_.contains(a.name().toString()))
                fail(QStringLiteral("unknown attribute %1 of <%2>")
                         .arg(a.name().toString(), r_.name().toString()));
        }
    }
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("Template line %1: %2").arg(r_.lineNumber()).arg(what));
    }

private:
    QXmlStreamReader& r_;
    QXmlStreamAttributes attrs_;
    QSet<QString> used_;
};

class Reader {
public:
    explicit Reader(const QByteArray& xml) : r_(xml) {}

    void read(TbndReport& report) {
        if (!r_.readNextStartElement() || r_.name() != QLatin1String("report"))
            fail(QStringLiteral("the document is not a report template"));
        AttrReader a(r_);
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
                AttrReader o(r_);
                report.reportOptions.author = o.text("author");
                report.reportOptions.name = o.text("name");
                o.finish();
                r_.skipCurrentElement();
            } else if (n == QLatin1String("reportDataSet"))
                report.reportDataSets.append(elementText());
            else if (n == QLatin1String("dataset"))
                report.datasets.push_back(readDataset());
            else if (n == QLatin1String("script"))
                report.script = elementText();
            else if (n == QLatin1String("page"))
                report.pages.push_back(readPage());
            else
                unknownElement();
        }
        if (r_.hasError())
            fail(r_.errorString());
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("Template line %1: %2").arg(r_.lineNumber()).arg(what));
    }
    [[noreturn]] void unknownElement() const {
        fail(QStringLiteral("unknown element <%1>").arg(r_.name().toString()));
    }
    QString elementText() {
        AttrReader a(r_);
        a.finish();
        QString text = r_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r_.hasError())
            fail(r_.errorString());
        return text;
    }

    void readEngineOptions(EngineOptions& o) {
        AttrReader a(r_);
        o.doublePass = a.flag("doublePass", o.doublePass);
        o.printIfEmpty = a.flag("printIfEmpty", o.printIfEmpty);
        o.convertNulls = a.flag("convertNulls", o.convertNulls);
        o.ignoreDevByZero = a.flag("ignoreDevByZero", o.ignoreDevByZero);
        o.silentMode = a.named("silentMode", o.silentMode, silentModeFrom);
        o.maxMemSize = a.integer("maxMemSize", o.maxMemSize);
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
        o.outlineWidth = a.integer("outlineWidth", o.outlineWidth);
        o.pagesInCache = a.integer("pagesInCache", o.pagesInCache);
        o.showCaptions = a.flag("showCaptions", o.showCaptions);
        o.thumbnailVisible = a.flag("thumbnailVisible", o.thumbnailVisible);
        o.zoom = a.number("zoom", o.zoom);
        o.zoomMode = a.named("zoomMode", o.zoomMode, zoomModeFrom);
        o.pictureCacheInFile = a.flag("pictureCacheInFile", o.pictureCacheInFile);
        a.finish();
        r_.skipCurrentElement();
    }

    void readPrintOptions(PrintOptions& o) {
        AttrReader a(r_);
        o.copies = a.integer("copies", o.copies);
        o.collate = a.flag("collate", o.collate);
        o.pageNumbers = a.text("pageNumbers");
        o.pagesOnSheet = a.integer("pagesOnSheet", o.pagesOnSheet);
        o.printer = a.text("printer", o.printer);
        o.printMode = a.named("printMode", o.printMode, printModeFrom);
        o.printOnSheet = a.integer("printOnSheet", o.printOnSheet);
        o.printPages = a.named("printPages", o.printPages, printPagesFrom);
        o.reverse = a.flag("reverse", o.reverse);
        o.showDialog = a.flag("showDialog", o.showDialog);
        o.splicingLine = a.integer("splicingLine", o.splicingLine);
        o.duplex = a.named("duplex", o.duplex, duplexFrom);
        a.finish();
        r_.skipCurrentElement();
    }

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

    void readGeometry(AttrReader& a, TbndComponent& c) {
        c.name = a.text("name");
        c.left = a.number("left", 0);
        c.top = a.number("top", 0);
        c.width = a.number("width", 0);
        c.height = a.number("height", 0);
        c.visible = a.flag("visible", true);
    }

    std::unique_ptr<TbndPage> readPage() {
        AttrReader a(r_);
        const QString cls = a.text("class");
        std::unique_ptr<TbndPage> page;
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
        p->paperSize = a.integer("paperSize", p->paperSize);
        p->paperWidth = a.number("paperWidth", p->paperWidth);
        p->paperHeight = a.number("paperHeight", p->paperHeight);
        p->orientation = a.named("orientation", p->orientation, orientationFrom);
        p->leftMargin = a.number("leftMargin", p->leftMargin);
        p->rightMargin = a.number("rightMargin", p->rightMargin);
        p->topMargin = a.number("topMargin", p->topMargin);
        p->bottomMargin = a.number("bottomMargin", p->bottomMargin);
        p->columns = a.integer("columns", p->columns);
        p->titleBeforeHeader = a.flag("titleBeforeHeader", p->titleBeforeHeader);
        p->pageCount = a.integer("pageCount", p->pageCount);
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
            m->rowCount = a.integer("rowCount", 0);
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
        while (r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("object"))
                band->objects.push_back(readObject());
            else
                unknownElement();
        }
        return band;
    }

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
                memo->memo.append(elementText());
            else
                unknownElement();
        }
        if (picture && picture->picture.isEmpty())
            fail(QStringLiteral("the picture %1 holds no image").arg(picture->name));
        return view;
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
        if (format.isEmpty())
            fail(QStringLiteral("the picture is neither PNG nor JPEG"));
        if (QImage::fromData(bytes, format.toLatin1().constData()).isNull())
            fail(QStringLiteral("the %1 picture cannot be read").arg(format.toUpper()));
        return bytes;
    }

    void readFrame(TbndFrame& f) {
        AttrReader a(r_);
        f.typ = a.named("typ", f.typ, frameTypFrom);
        f.width = a.number("width", f.width);
        f.color = a.text("color", f.color);
        a.finish();
        r_.skipCurrentElement();
    }

    void readFont(TbndFont& f) {
        AttrReader a(r_);
        f.name = a.text("name", f.name);
        f.height = a.integer("height", f.height);
        f.bold = a.flag("bold", false);
        f.italic = a.flag("italic", false);
        f.underline = a.flag("underline", false);
        f.strikeOut = a.flag("strikeOut", false);
        f.color = a.text("color", f.color);
        f.charset = a.integer("charset", f.charset);
        a.finish();
        r_.skipCurrentElement();
    }

    void readDisplayFormat(TbndDisplayFormat& d) {
        AttrReader a(r_);
        d.kind = a.named("kind", d.kind, displayKindFrom);
        d.formatStr = a.text("formatStr");
        d.decimalSeparator = a.text("decimalSeparator");
        d.thousandSeparator = a.text("thousandSeparator");
        a.finish();
        r_.skipCurrentElement();
    }

    QXmlStreamReader r_;
};

} // namespace

void loadTemplate(TbndReport& report, const QByteArray& xml) {
    TbndReport loaded;
    Reader(xml).read(loaded);
    report.takeTemplateFrom(loaded);
}

void loadTemplateFile(TbndReport& report, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot open %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    loadTemplate(report, file.readAll());
}

} // namespace qir::report
