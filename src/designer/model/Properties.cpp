/*
 * Reads and writes the properties that the designer shows for objects, bands and the page. Each
 * setter checks the value first: checked() does so for objects, and inline tests do so for bands
 * and the page. A bad value throws EditRefused carrying the field's display name before the
 * template changes; a good one is applied inside one edit(). hasProperty decides which properties
 * each kind of view offers. propertyValue and setObjectProperty both consult it, so a property a
 * view lacks reads as an invalid QVariant and is skipped when set. Display names come from tables
 * indexed by enumerator value.
 */
#include "designer/model/Properties.h"

#include "designer/model/EditRefused.h"
#include "designer/model/FieldChoices.h"
#include "report/template/ReportError.h"
#include "report/template/ReportUnits.h"
#include "report/text/ExpressionEvaluator.h"
#include "report/text/TextMeasurer.h"

#include <QRegularExpression>
#include <cmath>

namespace qir::designer {
namespace {

using report::TbndMemoView;
using report::TbndPictureView;
using report::TbndView;

// Upper bounds past which a value is a slip of the keyboard rather than a
// report: a font of 400 px is a page high.
constexpr int kMaxFontHeight = 400;
// Frame thickness in pixels.
constexpr double kMaxFrameWidth = 50;
// The least room, in millimetres each way, that margins may leave for the bands.
constexpr double kMinDataAreaMm = 10;

// Marked noreturn so that callers can go on using a value after calling it without a return path.
[[noreturn]] void refuse(const QString& field, const QString& message) {
    throw EditRefused(field, message);
}

// Only the five listed names, or "#" followed by exactly six hex digits, are accepted. "#fff" and
// "#ff00ff80" are refused.
bool isColourName(const QString& name) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    static const QStringList named{QStringLiteral("clBlack"), QStringLiteral("clWindowText"),
                                   QStringLiteral("clWhite"), QStringLiteral("clWindow"),
                                   QStringLiteral("clNone")};
    return named.contains(name) || hex.match(name).hasMatch();
}

// A value that does not convert, such as "abc", or one that converts to NaN or infinity, is
// refused.
double finiteNumber(const QString& field, const QVariant& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        refuse(field, QStringLiteral("%1: informe um número").arg(field));
    return v;
}

// Accepts 0 to count − 1. With count 3, "2" passes and "3" or "-1" is refused.
int enumValue(const QString& field, const QVariant& value, int count) {
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < 0 || v >= count)
        refuse(field, QStringLiteral("%1: valor desconhecido").arg(field));
    return v;
}

// Checks `value` for property `p` against the engine and returns it in the
// form the template keeps.
QVariant checked(DesignDocument& document, ObjectProperty p, const QVariant& value) {
    // The display name is used both as the EditRefused field and in the message.
    const QString field = fieldName(p);
    switch (p) {
    case ObjectProperty::Text:
    case ObjectProperty::FormatText:
        return value.toString();
    // The family is tried by loading it through the report's text measurer. A FontError becomes a
    // refusal with that message, and the trimmed name is what gets stored.
    case ObjectProperty::FontName: {
        const QString family = value.toString().trimmed();
        if (family.isEmpty())
            refuse(field, QStringLiteral("Fonte: informe o nome da fonte"));
        report::TbndFont font;
        font.name = family;
        try {
            document.report().measurer().font(font);
        } catch (const report::FontError& e) {
            refuse(field, e.message());
        }
        return family;
    }
    case ObjectProperty::FontHeight: {
        bool ok = false;
        const int height = value.toInt(&ok);
        if (!ok || height < 1 || height > kMaxFontHeight)
            refuse(field, QStringLiteral("Tamanho da fonte: de 1 a %1 pixels").arg(kMaxFontHeight));
        return height;
    }
    case ObjectProperty::Bold:
    case ObjectProperty::Italic:
    case ObjectProperty::Underline:
    case ObjectProperty::WordWrap:
        // Any value is accepted here and converted to a bool.
        return value.toBool();
    case ObjectProperty::FontColor:
    case ObjectProperty::FillColor:
    case ObjectProperty::FrameColor:
        if (!isColourName(value.toString()))
            refuse(field, QStringLiteral("%1: use clBlack, clWhite, clNone ou #rrggbb").arg(field));
        return value.toString();
    case ObjectProperty::FrameLines:
        // Any of 16 values, 0 to 15.
        return enumValue(field, value, 16);
    case ObjectProperty::FrameWidth: {
        const double width = finiteNumber(field, value);
        if (width < 0 || width > kMaxFrameWidth)
            refuse(field, QStringLiteral("Espessura: de 0 a %1 pixels").arg(kMaxFrameWidth));
        return width;
    }
    case ObjectProperty::HAlign:
        return enumValue(field, value, 4);
    case ObjectProperty::VAlign:
    case ObjectProperty::Stretch:
    case ObjectProperty::PictureScale:
        return enumValue(field, value, 3);
    case ObjectProperty::FormatKind:
        return enumValue(field, value, 4);
    }
    // A value outside the listed enumerators is returned as given.
    return value;
}

// REQUIRES hasProperty(view, p). Memo fields are reached only for memos, the frame fields for any
// view, and the scale only for pictures.
void apply(TbndView& view, ObjectProperty p, const QVariant& v) {
    auto* memo = dynamic_cast<TbndMemoView*>(&view);
    switch (p) {
    case ObjectProperty::Text:
        // "a\nb" becomes two lines. An empty text would split into one empty line, so it is
        // cleared to none.
        memo->memo = v.toString().split(QLatin1Char('\n'));
        if (v.toString().isEmpty())
            memo->memo.clear();
        break;
    case ObjectProperty::FontName:
        memo->font.name = v.toString();
        break;
    case ObjectProperty::FontHeight:
        memo->font.height = v.toInt();
        break;
    case ObjectProperty::Bold:
        memo->font.bold = v.toBool();
        break;
    case ObjectProperty::Italic:
        memo->font.italic = v.toBool();
        break;
    case ObjectProperty::Underline:
        memo->font.underline = v.toBool();
        break;
    case ObjectProperty::FontColor:
        memo->font.color = v.toString();
        break;
    case ObjectProperty::FillColor:
        memo->fillColor = v.toString();
        break;
    case ObjectProperty::FrameLines:
        view.frame.typ = static_cast<unsigned>(v.toInt());
        break;
    case ObjectProperty::FrameWidth:
        view.frame.width = v.toDouble();
        break;
    case ObjectProperty::FrameColor:
        view.frame.color = v.toString();
        break;
    case ObjectProperty::HAlign:
        memo->hAlign = static_cast<report::HAlign>(v.toInt());
        break;
    case ObjectProperty::VAlign:
        memo->vAlign = static_cast<report::VAlign>(v.toInt());
        break;
    case ObjectProperty::WordWrap:
        memo->wordWrap = v.toBool();
        break;
    case ObjectProperty::Stretch:
        view.stretchMode = static_cast<report::StretchMode>(v.toInt());
        break;
    case ObjectProperty::FormatKind:
        memo->displayFormat.kind = static_cast<report::DisplayKind>(v.toInt());
        break;
    case ObjectProperty::FormatText:
        memo->displayFormat.formatStr = v.toString();
        break;
    case ObjectProperty::PictureScale:
        // The static_cast holds because hasProperty admits PictureScale only for picture views.
        static_cast<TbndPictureView&>(view).scale = static_cast<report::PictureScale>(v.toInt());
        break;
    }
}

// A group condition the engine can evaluate: the expression reads, and its
// names and fields are ones a run knows.
void checkCondition(const report::TbndReport& report, const QString& condition) {
    const QString field = fieldName(BandProperty::Condition);
    // A blank condition is refused before it is evaluated.
    if (condition.trimmed().isEmpty())
        refuse(field, QStringLiteral("Condição: informe uma expressão, como DBLog.\"USUARIO\""));
    static const QStringList system{
        QStringLiteral("date"),  QStringLiteral("time"),       QStringLiteral("page"),
        QStringLiteral("page#"), QStringLiteral("totalpages"), QStringLiteral("totalpages#"),
        QStringLiteral("line"),  QStringLiteral("line#"),      QStringLiteral("copyname#")};
    // Known system names evaluate to 1 and known fields to an empty string. The result is not
    // used: only whether evaluation throws matters.
    report::ExpressionScope scope;
    scope.name = [](const QString& name) -> std::optional<QVariant> {
        // Names match case-insensitively, so "PAGE#" and "page#" are both known. Any other name
        // returns nullopt and stays unknown to the evaluator.
        if (system.contains(name.toLower()))
            return QVariant(1);
        return std::nullopt;
    };
    scope.field = [&](const QString& dataSet, const QString& fieldName) -> std::optional<QVariant> {
        const report::TbndDBDataset* ds = report.findDataSet(dataSet);
        // A dataset the report does not have leaves the field unknown.
        if (!ds)
            return std::nullopt;
        const QStringList fields = datasetFields(*ds);
        // A dataset with no aliases accepts any field name. Otherwise the name must be one of its
        // listed names: with DATA and USUARIO listed, DBLog."HORA" throws.
        if (!fields.isEmpty() && !fields.contains(fieldName))
            throw report::EvaluationError{
                QStringLiteral("o campo %1.\"%2\" não existe").arg(dataSet, fieldName)};
        return QVariant(QString());
    };
    try {
        report::evaluateExpression(condition, scope);
    } catch (const report::EvaluationError& e) {
        // The evaluator's own errors and the missing-field error above both become a refusal that
        // quotes the message.
        refuse(field, QStringLiteral("Condição: %1").arg(e.message));
    }
}

} // namespace

QString fieldName(ObjectProperty p) {
    // Indexed by enumerator value, so the 18 entries must stay in ObjectProperty's order.
    static const char* const names[] = {"Texto",
                                        "Fonte",
                                        "Tamanho da fonte",
                                        "Negrito",
                                        "Itálico",
                                        "Sublinhado",
                                        "Cor da fonte",
                                        "Cor de fundo",
                                        "Bordas",
                                        "Espessura",
                                        "Cor da borda",
                                        "Alinhamento horizontal",
                                        "Alinhamento vertical",
                                        "Quebra de linha",
                                        "Esticar",
                                        "Formato",
                                        "Máscara",
                                        "Escala"};
    // fromUtf8 because several entries have accented letters.
    return QString::fromUtf8(names[static_cast<int>(p)]);
}

QString fieldName(BandProperty p) {
    static const char* const names[] = {"Altura", "Condição", "Esticar", "Nova página"};
    // Four entries in BandProperty's order.
    return QString::fromUtf8(names[static_cast<int>(p)]);
}

QString fieldName(PageProperty p) {
    static const char* const names[] = {"Largura do papel", "Altura do papel", "Orientação",
                                        "Margem esquerda",  "Margem direita",  "Margem superior",
                                        "Margem inferior"};
    // Seven entries in PageProperty's order; the third is for Orientation.
    return QString::fromUtf8(names[static_cast<int>(p)]);
}

// Memos offer everything but the picture scale, and pictures offer only the scale. Any other view,
// a line, offers only frame width and colour.
bool hasProperty(const TbndView& view, ObjectProperty p) {
    if (dynamic_cast<const TbndMemoView*>(&view))
        return p != ObjectProperty::PictureScale;
    if (dynamic_cast<const TbndPictureView*>(&view))
        return p == ObjectProperty::PictureScale;
    return p == ObjectProperty::FrameWidth || p == ObjectProperty::FrameColor; // a line
}

QVariant propertyValue(const TbndView& view, ObjectProperty p) {
    if (!hasProperty(view, p))
        return {};
    // memo is null for pictures and lines; those only reach the frame and scale cases, which do
    // not use it.
    const auto* memo = dynamic_cast<const TbndMemoView*>(&view);
    switch (p) {
    case ObjectProperty::Text:
        return memo->memo.join(QLatin1Char('\n'));
    case ObjectProperty::FontName:
        return memo->font.name;
    case ObjectProperty::FontHeight:
        return memo->font.height;
    case ObjectProperty::Bold:
        return memo->font.bold;
    case ObjectProperty::Italic:
        return memo->font.italic;
    case ObjectProperty::Underline:
        return memo->font.underline;
    case ObjectProperty::FontColor:
        return memo->font.color;
    case ObjectProperty::FillColor:
        return memo->fillColor;
    case ObjectProperty::FrameLines:
        return static_cast<int>(view.frame.typ);
    case ObjectProperty::FrameWidth:
        return view.frame.width;
    case ObjectProperty::FrameColor:
        return view.frame.color;
    case ObjectProperty::HAlign:
        return static_cast<int>(memo->hAlign);
    case ObjectProperty::VAlign:
        return static_cast<int>(memo->vAlign);
    case ObjectProperty::WordWrap:
        return memo->wordWrap;
    case ObjectProperty::Stretch:
        return static_cast<int>(view.stretchMode);
    case ObjectProperty::FormatKind:
        return static_cast<int>(memo->displayFormat.kind);
    case ObjectProperty::FormatText:
        return memo->displayFormat.formatStr;
    case ObjectProperty::PictureScale:
        return static_cast<int>(static_cast<const TbndPictureView&>(view).scale);
    }
    return {};
}

QVariant propertyValue(const report::TbndBand& band, BandProperty p) {
    switch (p) {
    case BandProperty::Height:
        return band.height;
    case BandProperty::Condition: {
        // Only group headers have a condition; any other band reads as an invalid QVariant.
        const auto* group = dynamic_cast<const report::TbndGroupHeader*>(&band);
        return group ? QVariant(group->condition) : QVariant();
    }
    case BandProperty::Stretched:
        return band.stretched;
    case BandProperty::StartNewPage:
        return band.startNewPage;
    }
    return {};
}

QVariant propertyValue(const report::TbndReportPage& page, PageProperty p) {
    switch (p) {
    case PageProperty::PaperWidth:
        return page.paperWidth;
    case PageProperty::PaperHeight:
        return page.paperHeight;
    case PageProperty::Orientation:
        return static_cast<int>(page.orientation);
    case PageProperty::LeftMargin:
        return page.leftMargin;
    case PageProperty::RightMargin:
        return page.rightMargin;
    case PageProperty::TopMargin:
        return page.topMargin;
    case PageProperty::BottomMargin:
        return page.bottomMargin;
    }
    return {};
}

void setObjectProperty(DesignDocument& document, const std::vector<ObjectRef>& refs,
                       ObjectProperty p, const QVariant& value) {
    // Checked once for all refs, before the edit, so a bad value changes nothing and pushes no
    // command.
    const QVariant v = checked(document, p, value);
    document.edit(fieldName(p), [&](report::TbndReport&) {
        for (const ObjectRef& ref : refs) {
            // Objects without the property are skipped. If none has it, edit() sees no change and
            // pushes nothing.
            if (TbndView* view = document.object(ref); view && hasProperty(*view, p))
                apply(*view, p, v);
        }
    });
}

// The lowest object bottom: objects ending at 20 and 35 give 35, and an empty band gives 0.
double minimumBandHeight(const report::TbndBand& band) {
    double bottom = 0;
    for (const auto& o : band.objects)
        bottom = std::max(bottom, o->bottom());
    return bottom;
}

// A band cannot be taller than the page's data area.
double maximumBandHeight(const DesignDocument& document) {
    return document.page().dataAreaHeight();
}

void setBandProperty(DesignDocument& document, const QString& bandName, BandProperty p,
                     const QVariant& value) {
    report::TbndBand* band = document.band(bandName);
    // A band that is gone is ignored without a refusal.
    if (!band)
        return;
    const QString field = fieldName(p);
    switch (p) {
    case BandProperty::Height: {
        const double height = finiteNumber(field, value);
        const double low = minimumBandHeight(*band);
        const double high = maximumBandHeight(document);
        // The 1e-9 margin lets a height equal to a bound pass after floating-point rounding. With
        // objects down to 35, a height of 34.99 is refused with the message "35.00".
        if (height < low - 1e-9)
            refuse(field, QStringLiteral("Altura: os objetos da banda vão até %1 pixels")
                              .arg(low, 0, 'f', 2));
        // Zero or below is refused even for an empty band, whose lower bound is 0; the message
        // then gives 1.00 as the least.
        if (height > high + 1e-9 || height <= 0)
            refuse(field, QStringLiteral("Altura: de %1 a %2 pixels")
                              .arg(std::max(low, 1.0), 0, 'f', 2)
                              .arg(high, 0, 'f', 2));
        document.edit(field, [&](report::TbndReport&) { band->height = height; });
        return;
    }
    case BandProperty::Condition: {
        auto* group = dynamic_cast<report::TbndGroupHeader*>(band);
        if (!group)
            refuse(field, QStringLiteral("Condição: só grupos têm condição"));
        // The condition is trimmed once, and the same string is both checked and stored.
        const QString condition = value.toString().trimmed();
        checkCondition(document.report(), condition);
        document.edit(field, [&](report::TbndReport&) { group->condition = condition; });
        return;
    }
    case BandProperty::Stretched:
        // Stretched and StartNewPage take any value as a bool, without checks.
        document.edit(field, [&](report::TbndReport&) { band->stretched = value.toBool(); });
        return;
    case BandProperty::StartNewPage:
        document.edit(field, [&](report::TbndReport&) { band->startNewPage = value.toBool(); });
        return;
    }
}

void setPageProperty(DesignDocument& document, PageProperty p, const QVariant& value) {
    const QString field = fieldName(p);
    // The new value is tried on a copy of the page's paper fields, so a refused value leaves the
    // template untouched.
    report::TbndReportPage probe;
    const report::TbndReportPage& page = document.page();
    probe.paperWidth = page.paperWidth;
    probe.paperHeight = page.paperHeight;
    probe.orientation = page.orientation;
    probe.leftMargin = page.leftMargin;
    probe.rightMargin = page.rightMargin;
    probe.topMargin = page.topMargin;
    probe.bottomMargin = page.bottomMargin;
    if (p == PageProperty::Orientation) {
        // Only 0 and 1 are accepted.
        probe.orientation = static_cast<report::Orientation>(enumValue(field, value, 2));
    } else {
        const double mm = finiteNumber(field, value);
        if (mm < 0)
            refuse(field, QStringLiteral("%1: não pode ser negativa").arg(field));
        // Indexed by PageProperty value. The Orientation slot is never used, because that property
        // takes the branch above.
        double* target[] = {&probe.paperWidth,  &probe.paperHeight, nullptr,
                            &probe.leftMargin,  &probe.rightMargin, &probe.topMargin,
                            &probe.bottomMargin};
        *target[static_cast<int>(p)] = mm;
    }
    // What is left for the bands must hold at least the page header and
    // footer and be a usable width.
    const double minimumMm = kMinDataAreaMm;
    // At least 10 mm each way, converted to screen pixels, must remain between the margins.
    if (probe.dataAreaWidth() < minimumMm * report::kScreenPixelsPerMm ||
        probe.dataAreaHeight() < minimumMm * report::kScreenPixelsPerMm)
        refuse(field,
               QStringLiteral("%1: as margens não deixam espaço para o relatório").arg(field));
    // The page header and footer print on every page, so the data area must hold both. A header of
    // 40 and a footer of 30 need a data area at least 70 high.
    double fixed = 0;
    for (const auto& band : page.bands) {
        if (band->kind() == report::BandKind::PageHeader ||
            band->kind() == report::BandKind::PageFooter)
            fixed += band->height;
    }
    if (probe.dataAreaHeight() < fixed)
        refuse(field, QStringLiteral("%1: o cabeçalho e o rodapé não cabem na página").arg(field));
    document.edit(field, [&](report::TbndReport&) {
        // The page is fetched again inside the change, as edit() applies it to the live report.
        report::TbndReportPage& target = document.page();
        target.paperWidth = probe.paperWidth;
        target.paperHeight = probe.paperHeight;
        target.orientation = probe.orientation;
        target.leftMargin = probe.leftMargin;
        target.rightMargin = probe.rightMargin;
        target.topMargin = probe.topMargin;
        target.bottomMargin = probe.bottomMargin;
        // Every band takes the new data-area width, so band widths follow paper size and margins;
        // objects keep their positions.
        for (const auto& band : target.bands)
            band->width = target.dataAreaWidth();
    });
}

} // namespace qir::designer
